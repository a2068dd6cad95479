#include "app/ContentCheck.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace brim {
namespace fs = std::filesystem;
namespace {
std::map<std::string, ContentChecker>& Checkers() {
  static std::map<std::string, ContentChecker> m;
  return m;
}
}  // namespace

void RegisterContentChecker(const std::string& folder, ContentChecker checker) {
  Checkers()[folder] = std::move(checker);
}

std::vector<LoadError> CheckContent(Engine& engine, bool verbose, int* filesChecked) {
  std::vector<LoadError> all;
  const fs::path root = engine.contentDir();
  if (!fs::is_directory(root)) {
    all.push_back({root.string(), "", "content folder not found"});
    return all;
  }
  std::vector<fs::path> files;
  for (auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  int n = 0;
  for (const fs::path& f : files) {
    std::string rel = fs::relative(f, root).generic_string();
    std::string folder = rel.substr(0, rel.find('/'));
    std::vector<LoadError> errs;
    auto it = Checkers().find(folder);
    if (it != Checkers().end()) errs = it->second(engine, rel);
    else if (folder == "scenes" || folder == "prefabs" || folder == "resources") errs = SceneFile::Validate(engine, rel);
    else continue;  // data read by code that checks it at use
    ++n;
    if (verbose) Log::Info("{} {}", errs.empty() ? "ok  " : "FAIL", rel);
    all.insert(all.end(), errs.begin(), errs.end());
  }
  // The scene table names files the game loads by index or name; a missing one is an error
  // even though no file is there to be checked.
  for (const SceneEntry& e : engine.sceneTable()) {
    if (e.file.empty()) continue;
    std::error_code ec;
    if (!fs::is_regular_file(root / e.file, ec))
      all.push_back({e.file, "", fmt::format("missing file for scene '{}' (build index {})", e.name, e.buildIndex)});
  }
  if (filesChecked) *filesChecked = n;
  return all;
}

}  // namespace brim
