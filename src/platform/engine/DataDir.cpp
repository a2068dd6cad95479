#include "platform/engine/DataDir.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/engine/Log.h"

namespace brim {
namespace {
const char* NonEmptyEnv(const char* name) {
  const char* v = std::getenv(name);
  // Returning null for an empty value lets the caller's if fall through to the next source.
  return v && *v ? v : nullptr;
}
}  // namespace

std::string ResolveDataDir(const std::string& cliValue) {
  if (!cliValue.empty()) return cliValue;
  if (const char* dir = NonEmptyEnv("BRIMVOLT_DATA_DIR")) return dir;
  if (const char* xdg = NonEmptyEnv("XDG_DATA_HOME")) {
    // The base-directory rule: a relative path is invalid and is to be ignored.
    if (std::filesystem::path(xdg).is_absolute()) return std::string(xdg) + "/brimvolt";
    Log::Warning("XDG_DATA_HOME is not an absolute path ('{}'); it is ignored", xdg);
  }
  if (const char* home = NonEmptyEnv("HOME")) return std::string(home) + "/.local/share/brimvolt";
  std::error_code ec;
  std::filesystem::path fallback = std::filesystem::absolute("brimvolt-data", ec);
  const std::string where = ec ? std::string("./brimvolt-data") : fallback.string();
  // Without HOME the profile lands beside wherever the game was started; say so, or the
  // player finds an empty career next time they start it from somewhere else.
  Log::Warning("HOME is not set; the profile is kept in {}", where);
  return where;
}

std::string PrefsPathIn(const std::string& dataDir) { return dataDir + "/profile.sqlite3"; }

}  // namespace brim

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace brim {

DataDirLock::Outcome DataDirLock::Acquire(const std::string& dataDir, std::unique_ptr<DataDirLock>& out,
                                          std::string& why) {
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  const std::string path = (std::filesystem::path(dataDir) / kFileName).string();
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    why = path + ": " + std::strerror(errno);
    return Outcome::Failed;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) return Outcome::InUse;
    why = path + ": " + std::strerror(err);
    return Outcome::Failed;
  }
  out.reset(new DataDirLock(fd));
  return Outcome::Held;
}

DataDirLock::~DataDirLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace brim
