#pragma once
// Where the player's data (profile, screenshots) lives on this machine.
#include <string>

namespace brim {

// The data directory: `cliValue` (from --data-dir) when given, else $BRIMVOLT_DATA_DIR, else
// $XDG_DATA_HOME/brimvolt, else $HOME/.local/share/brimvolt, else "./brimvolt-data".
// Empty variables count as unset.
std::string ResolveDataDir(const std::string& cliValue);

// The preference database inside a data directory.
std::string PrefsPathIn(const std::string& dataDir);

}  // namespace brim
