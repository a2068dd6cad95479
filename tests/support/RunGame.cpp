/*
 * Runs the game through the shell with popen, drains its standard output to the end, then takes
 * the exit code, and last reads back and deletes the temporary file that holds separate errors.
 */
#include "support/RunGame.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace brim::test {

GameRun RunGame(const std::string& args, Stderr stderrTo) {
  namespace fs = std::filesystem;
  static int runs = 0;
  // The process id and the run counter keep error files apart, between test processes and between
  // runs in one.
  const std::string errFile =
      fs::temp_directory_path() / ("brim_run_" + std::to_string(::getpid()) + "_" + std::to_string(++runs) + ".err");
  std::string cmd = std::string(BRIM_BINARY) + " " + args;
  switch (stderrTo) {
    case Stderr::Merged: cmd += " 2>&1"; break;
    case Stderr::Separate: cmd += " 2>" + errFile; break;
    case Stderr::Discarded: cmd += " 2>/dev/null"; break;
  }
  GameRun r;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int rc = pclose(p);
    r.code = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
  if (stderrTo == Stderr::Separate) {
    std::ifstream in(errFile);
    r.err.assign(std::istreambuf_iterator<char>(in), {});
    fs::remove(errFile);
  }
  return r;
}

// A 5000-character string gives characters 2000 onward; a shorter one comes back whole.
std::string Tail(const std::string& s) { return s.substr(s.size() > 3000 ? s.size() - 3000 : 0); }

}  // namespace brim::test
