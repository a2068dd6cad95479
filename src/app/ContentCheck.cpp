/*
 * Walks the content folder, hands each JSON file to the checker for its top-level folder, and
 * gathers all errors into one list instead of stopping at the first. Files that were checked are
 * then scanned for the names of other content files. Last come the scene table and the required
 * files, which can be missing without any file on disk to show it. Checkers and required files
 * have to be registered before CheckContent runs.
 */
#include "app/ContentCheck.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace brim {
namespace fs = std::filesystem;
namespace {
// A function-local static is built on first use, so registration works however early it is called.
std::map<std::string, ContentChecker>& Checkers() {
  static std::map<std::string, ContentChecker> m;
  return m;
}
std::map<std::string, std::string>& Required() {
  static std::map<std::string, std::string> m;
  return m;
}

// Every string value ending in ".json" names a content file (includes, templates, tracks).
void CheckNamedFiles(const fs::path& root, const std::string& file, const nlohmann::json& v, const std::string& ptr,
                     std::vector<LoadError>& out) {
  // The pointer grows with each level, so an error names the exact value inside the document.
  if (v.is_object()) {
    for (auto it = v.begin(); it != v.end(); ++it) CheckNamedFiles(root, file, it.value(), SceneFile::ChildPointer(ptr, it.key()), out);
  } else if (v.is_array()) {
    for (size_t i = 0; i < v.size(); ++i) CheckNamedFiles(root, file, v[i], SceneFile::ChildPointer(ptr, i), out);
  } else if (v.is_string()) {
    const std::string& s = v.get_ref<const std::string&>();
    // The length test comes first because size() - 5 would wrap around on a shorter string.
    // "a.json" passes; a bare ".json" is ignored.
    if (s.size() <= 5 || s.compare(s.size() - 5, 5, ".json") != 0) return;
    std::error_code ec;
    // Names are resolved from the content root, not from the folder of the file that holds them.
    // With the error_code overload, a path that cannot be examined is reported as missing instead
    // of throwing.
    if (!fs::is_regular_file(root / s, ec)) out.push_back({file, ptr, "names missing file '" + s + "'"});
  }
}
}  // namespace

void RegisterRequiredContent(const std::string& relPath, const std::string& what) { Required()[relPath] = what; }

// A second registration for the same folder replaces the first.
void RegisterContentChecker(const std::string& folder, ContentChecker checker) {
  Checkers()[folder] = std::move(checker);
}

std::vector<LoadError> CheckContent(Engine& engine, bool verbose, int* filesChecked) {
  std::vector<LoadError> all;
  const fs::path root = engine.contentDir();
  if (!fs::is_directory(root)) {
    // This early return leaves *filesChecked untouched, so the caller should initialise it.
    all.push_back({root.string(), "", "content folder not found"});
    return all;
  }
  std::vector<fs::path> files;
  for (auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
  // Directory iteration has no fixed order; sorting keeps the output the same from run to run.
  std::sort(files.begin(), files.end());
  int n = 0;
  for (const fs::path& f : files) {
    std::string rel = fs::relative(f, root).generic_string();
    // "tracks/a/b.json" gives "tracks". A file directly in the root has no slash, so its whole
    // name is used as the folder.
    std::string folder = rel.substr(0, rel.find('/'));
    std::vector<LoadError> errs;
    auto it = Checkers().find(folder);
    // A registered checker takes precedence over the built-in scene validation.
    if (it != Checkers().end()) errs = it->second(engine, rel);
    else if (folder == "scenes" || folder == "prefabs" || folder == "resources") errs = SceneFile::Validate(engine, rel);
    else continue;  // data read by code that checks it at use
    {
      std::vector<LoadError> readErrors;
      if (PrefabRef doc = SceneFile::LoadPrefab(root.string(), rel, &readErrors)) CheckNamedFiles(root, rel, doc->doc, "", errs);
    }
    // Files skipped above are not counted.
    ++n;
    if (verbose) Log::Info("{} {}", errs.empty() ? "ok  " : "FAIL", rel);
    all.insert(all.end(), errs.begin(), errs.end());
  }
  // The scene table names files the game loads by index or name; a missing one is an error
  // even though no file is there to be checked.
  for (const SceneEntry& e : engine.sceneTable()) {
    // An entry without a file has nothing to look for on disk.
    if (e.file.empty()) continue;
    std::error_code ec;
    if (!fs::is_regular_file(root / e.file, ec))
      all.push_back({e.file, "", fmt::format("missing file for scene '{}' (build index {})", e.name, e.buildIndex)});
  }
  for (const auto& [rel, what] : Required()) {
    std::error_code ec;
    if (!fs::is_regular_file(root / rel, ec)) all.push_back({rel, "", "missing file (" + what + ")"});
  }
  if (filesChecked) *filesChecked = n;
  return all;
}

}  // namespace brim
