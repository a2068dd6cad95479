/*
 * Builds the data paths as plain strings, taking the first non-empty source; nothing here creates
 * a directory or checks that one exists.
 */
#include "platform/engine/DataDir.h"

#include <cstdlib>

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
  if (const char* xdg = NonEmptyEnv("XDG_DATA_HOME")) return std::string(xdg) + "/brimvolt";
  if (const char* home = NonEmptyEnv("HOME")) return std::string(home) + "/.local/share/brimvolt";
  return "./brimvolt-data";
}

std::string PrefsPathIn(const std::string& dataDir) { return dataDir + "/profile.sqlite3"; }

}  // namespace brim
