#pragma once
// Runs the game's executable the way a shell would, for the tests that drive it end to end.
#include <string>

namespace brim::test {

struct GameRun {
  int code = -1;  // exit code, -1 if the process did not exit normally or could not start
  std::string out;
  std::string err;
};

enum class Stderr { Merged, Separate, Discarded };

// `args` follow the executable on its command line. Standard output goes to `out`; standard
// error goes into `out` too (Merged), into `err` (Separate) or nowhere (Discarded).
GameRun RunGame(const std::string& args, Stderr stderrTo);

// The end of a run's output, enough to show why it failed.
std::string Tail(const std::string& s);

}  // namespace brim::test
