#pragma once
// Validates every shipped content file: scenes and templates through the scene loader,
// and the data files (tracks, car catalogue) through their own readers.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/SceneFile.h"

namespace brim {

class Engine;

// A checker for the files of one content folder ("tracks", "cars").
using ContentChecker = std::function<std::vector<LoadError>(Engine&, const std::string& relPath)>;
void RegisterContentChecker(const std::string& folder, ContentChecker checker);
// A file the game cannot run without ("cars/catalogue.json"); its absence is an error.
void RegisterRequiredContent(const std::string& relPath, const std::string& what);

// Returns every error found; prints a line per file checked when verbose. Besides each
// file's own errors: a registered scene or required file that is missing, and any ".json"
// path a content file names that does not exist.
std::vector<LoadError> CheckContent(Engine& engine, bool verbose, int* filesChecked = nullptr);

}  // namespace brim
