// The executable end to end: exit codes of good and bad command lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/RunGame.h"

namespace brim {
namespace {

// Runs the game through the shell with its output discarded and returns the exit code, or -1 if
// the shell did not exit normally. The arguments are pasted in unquoted, so the shell splits them
// at spaces.
int RunBinary(const std::string& args) {
  std::string cmd = std::string(BRIM_BINARY) + " " + args + " >/dev/null 2>&1";
  int rc = std::system(cmd.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

TEST(CommandLine, ExitCodes) {
  struct Case {
    const char* args;
    int code;
  };
  // Exit code 0 stands for a completed run, check or help, and 2 for a refused command line. Many
  // rows sit on either side of a limit: races count from 0, so 49 is the last of 50 and 50 is
  // refused; upgrade level 5 passes and 6 does not. Upgrades take one level or five: "1,2,3" is
  // too short, and "1,,2,3,4" has five places but one is empty. Most accepted runs are cut to two
  // frames to keep the table quick.
  for (Case c : {Case{"--headless --frames 120 --data-dir :memory:", 0},
                 Case{"--headless --frames nope", 2},
                 Case{"--headless --dt 5", 2},
                 Case{"--headless --log-level loud", 2},
                 Case{"--headless --scene Nowhere --data-dir :memory:", 2},
                 Case{"--headless --no-such-flag", 2},
                 Case{"--check-content --data-dir :memory:", 0},
                 Case{"--headless --frames 2 --data-dir :memory: --services test", 0},
                 Case{"--headless --frames 2 --data-dir :memory: --services mock", 2},
                 Case{"--headless --frames 2 --data-dir :memory: --time-service https://time.example:8443", 0},
                 Case{"--headless --frames 2 --data-dir :memory: --time-service http://time.example", 2},
                 Case{"--headless --career 0", 2},
                 Case{"--headless --career 2 --race 1", 2},
                 Case{"--headless --frames 2 --data-dir :memory: --fps-limit 30", 0},
                 Case{"--headless --frames 2 --data-dir :memory: --fps-limit -5", 2},
                 Case{"--headless --frames 2 --data-dir :memory: --fps-limit fast", 2},
                 Case{"--headless --frames 2 --data-dir :memory: --race 49", 0},
                 Case{"--headless --frames 2 --data-dir :memory: --race 3:4", 0},
                 Case{"--headless --frames 2 --data-dir :memory: --race 50", 2},
                 Case{"--headless --frames 2 --data-dir :memory: --race 2:11", 2},
                 Case{"--headless --frames 2 --data-dir :memory: --difficulty Hard --car NeonPhantom --upgrades 1,2,3,4,5 --seed 9", 0},
                 Case{"--headless --frames 2 --data-dir :memory: --car 3 --upgrades 5", 0},
                 Case{"--headless --frames 2 --data-dir :memory: --difficulty Brutal", 2},
                 Case{"--headless --frames 2 --data-dir :memory: --car NoSuchCar", 2},
                 Case{"--headless --frames 2 --data-dir :memory: --car 99", 2},
                 Case{"--headless --frames 2 --data-dir :memory: --upgrades 6", 2},
                 Case{"--headless --frames 2 --data-dir :memory: --upgrades 1,2,3", 2},
                 Case{"--headless --frames 2 --data-dir :memory: --upgrades 1,,2,3,4", 2},
                 Case{"--headless --frames 2 --data-dir :memory: --seed -3", 2},
                 Case{"--help", 0}}) {
    EXPECT_EQ(RunBinary(c.args), c.code) << c.args;
  }
}

// NaN compares false with both ends of a range, so a plain range check lets it through.
TEST(CommandLine, NotANumberIsRefusedByEveryNumericOption) {
  // Nine options with four values each make 36 runs of the game.
  for (const char* option : {"--frames", "--dt", "--memory-mb", "--quality", "--race", "--career", "--width",
                             "--height", "--fps-limit"}) {
    // Infinity does compare normally, but it would pass a check that has only a lower bound, so it
    // is tried along with the NaN spellings.
    for (const char* value : {"nan", "NaN", "-nan", "inf"}) {
      // --frames bounds every other run, so it is left out where it is the option tried.
      const std::string frames = std::string(option) == "--frames" ? "" : "--frames 2 ";
      const std::string args = "--headless --data-dir :memory: " + frames + option + " " + value;
      EXPECT_EQ(RunBinary(args), 2) << args;
    }
  }
}

// Exit code 2 does not show which option was refused, so here the message is checked as well.
TEST(CommandLine, RefusedValuesSayWhy) {
  struct Case {
    const char* args;
    const char* says;
  };
  // The race numbers 50, 999 and 1000 differ in their number of digits but must all get the same
  // wording.
  for (Case c : {Case{"--headless --frames 2 --data-dir ''", "--data-dir: the folder must not be empty"},
                 Case{"--headless --frames 2 --data-dir :memory: --platform Bogus", "--platform"},
                 Case{"--headless --frames 2 --data-dir :memory: --dt nan", "not a finite number"},
                 // One rule for every race number past the career's last.
                 Case{"--headless --frames 2 --data-dir :memory: --race 50", "there is no race 50; the career has 50 races"},
                 Case{"--headless --frames 2 --data-dir :memory: --race 999", "there is no race 999; the career has 50 races"},
                 Case{"--headless --frames 2 --data-dir :memory: --race 1000", "there is no race 1000; the career has 50 races"}}) {
    // The streams are kept apart so that the reason has to appear on standard error; text on
    // standard output would not count.
    const test::GameRun run = test::RunGame(c.args, test::Stderr::Separate);
    EXPECT_EQ(run.code, 2) << c.args << "\n" << test::Tail(run.err);
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.args << "\n" << test::Tail(run.err);
  }
  // Accepted values for two of the same options show that the refusals above depend on the value
  // and not on the option being present.
  for (const char* ok : {"--headless --frames 2 --data-dir :memory: --platform Android",
                         "--headless --frames 2 --data-dir :memory: --race 9"}) {
    const test::GameRun run = test::RunGame(ok, test::Stderr::Separate);
    EXPECT_EQ(run.code, 0) << ok << "\n" << test::Tail(run.err);
  }
}

}  // namespace
}  // namespace brim
