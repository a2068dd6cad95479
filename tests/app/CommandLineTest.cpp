// The executable end to end: exit codes of good and bad command lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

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
                 Case{"--help", 0}}) {
    EXPECT_EQ(RunBinary(c.args), c.code) << c.args;
  }
}

}  // namespace
