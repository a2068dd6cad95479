#pragma once
// Where the player's data (profile, screenshots) lives on this machine.
#include <memory>
#include <string>

namespace brim {

// The data directory: `cliValue` (from --data-dir) when given, else $BRIMVOLT_DATA_DIR, else
// $XDG_DATA_HOME/brimvolt (when absolute), else $HOME/.local/share/brimvolt, else
// "brimvolt-data" in the working folder, made absolute and named in a warning.
// Empty variables count as unset.
std::string ResolveDataDir(const std::string& cliValue);

// The preference database inside a data directory.
std::string PrefsPathIn(const std::string& dataDir);

}  // namespace brim

namespace brim {

// An exclusive hold on a data directory for as long as it lives, so that two game processes
// never write one profile: each would overwrite the other's payouts and purchases. The lock
// is the operating system's (flock on "<dir>/brimvolt.lock"); it goes when the process does,
// even when killed, so a crash never leaves the directory locked.
class DataDirLock {
 public:
  enum class Outcome { Held, InUse, Failed };
  // Creates the directory if needed. InUse when another process holds it; Failed (with
  // `why`) when the lock file cannot be made, in which case the caller may go on unlocked.
  static Outcome Acquire(const std::string& dataDir, std::unique_ptr<DataDirLock>& out, std::string& why);
  ~DataDirLock();
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;
  static constexpr const char* kFileName = "brimvolt.lock";

 private:
  explicit DataDirLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace brim
