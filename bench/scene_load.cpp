// Cost of loading a 2,000-object scene file: each object has a transform and two small
// components, one of which refers to a neighbour by path.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneFile.h"

namespace brim {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Writes a generated scene to a temporary folder in two forms, full and prefab-based, then times
// SceneFile::LoadScene on one of them. Run is the shared body: it registers the components,
// creates the Content files, points the engine at them and loads into a new scene on each
// iteration. The three benchmarks differ in the file they load and in whether the parse cache is
// emptied every time.
constexpr int kGroups = 40;
constexpr int kPerGroup = 50;  // 40 roots of 50 children: 2,000 objects under 40 roots

class BenchSpinner : public Component {
  BRIM_COMPONENT(BenchSpinner)
 public:
  float speed = 0;
  glm::vec3 axis{0, 1, 0};
  bool on = true;
  void Describe(Fields& f) override {
    f.Field("speed", speed);
    f.Field("axis", axis);
    f.Field("on", on);
  }
};

class BenchTagger : public Component {
  BRIM_COMPONENT(BenchTagger)
 public:
  std::string label;
  int index = 0;
  Ref<GameObject> next;
  void Describe(Fields& f) override {
    f.Field("label", label);
    f.Field("index", index);
    f.Field("next", next);
  }
};

// next points to the same-numbered object one group on, wrapping at the end: (3, 7) gives
// Group4/Obj7 and (39, 7) gives Group0/Obj7. Apart from that wrap, the target comes later in the
// file than the object referring to it.
json Components(int g, int i) {
  return json::array({
      {{"type", "BenchSpinner"}, {"speed", 10.0 + i}, {"axis", {0, 1, 0}}, {"on", i % 2 == 0}},
      {{"type", "BenchTagger"},
       {"label", "item " + std::to_string(i)},
       {"index", i},
       {"next", {{"ref", "Group" + std::to_string((g + 1) % kGroups) + "/Obj" + std::to_string(i)}}}},
  });
}

json Transform(int i) {
  return {{"position", {i * 1.5, 0.0, -i * 0.5}}, {"rotation", {0, i % 360, 0}}, {"scale", 1.0}};
}

// Content folder with the scene written out in full and the same scene built from a prefab.
class Content {
 public:
  Content() {
    // The process id keeps two runs at once from sharing a folder.
    dir_ = fs::temp_directory_path() / ("brim-bench-scene-" + std::to_string(getpid()));
    fs::create_directories(dir_ / "prefabs");
    json full = json::array(), included = json::array();
    for (int g = 0; g < kGroups; ++g) {
      json kids = json::array(), incKids = json::array();
      for (int i = 0; i < kPerGroup; ++i) {
        std::string name = "Obj" + std::to_string(i);
        kids.push_back({{"name", name}, {"transform", Transform(i)}, {"components", Components(g, i)}});
        // Only the tagger is overridden, with element 1 of the same array; the spinner keeps the
        // prefab's values.
        incKids.push_back({{"include", "prefabs/item.json"},
                           {"name", name},
                           {"transform", Transform(i)},
                           {"overrides", {{"#BenchTagger", Components(g, i)[1]}}}});
        // The override's key already names the component, so its type entry is dropped.
        incKids.back()["overrides"]["#BenchTagger"].erase("type");
      }
      std::string group = "Group" + std::to_string(g);
      full.push_back({{"name", group}, {"children", kids}});
      included.push_back({{"name", group}, {"children", incKids}});
    }
    json item = {{"name", "Item"}, {"components", Components(0, 0)}};
    // The prefab names no neighbour of its own; each include supplies one.
    item["components"][1]["next"] = nullptr;
    // Each temporary stream is closed at the end of its statement, so the files are complete
    // before a load.
    std::ofstream(dir_ / "scene.json") << json{{"objects", full}}.dump(1);
    std::ofstream(dir_ / "included.json") << json{{"objects", included}}.dump(1);
    std::ofstream(dir_ / "prefabs/item.json") << item.dump(1);
  }
  ~Content() { fs::remove_all(dir_); }
  std::string dir() const { return dir_.string(); }

 private:
  fs::path dir_;
};

void Run(benchmark::State& state, const char* file, bool parseEachTime) {
  ComponentRegistry::Register<BenchSpinner>();
  ComponentRegistry::Register<BenchTagger>();
  Log::SetConsoleLevel(LogLevel::Error);
  Content content;
  Engine engine;
  engine.SetContentDir(content.dir());
  // Runs in one process use the same folder name, so a parse left by an earlier benchmark must go.
  // The cached runs therefore still parse in their first iteration.
  SceneFile::ClearCache();
  for (auto _ : state) {
    if (parseEachTime) SceneFile::ClearCache();
    auto scene = std::make_unique<Scene>(engine, "bench", -1);
    std::vector<LoadError> errors;
    bool ok = SceneFile::LoadScene(engine, *scene, file, &errors);
    if (!ok) {
      state.SkipWithError(errors.empty() ? "load failed" : errors.front().message().c_str());
      break;
    }
    benchmark::DoNotOptimize(scene->objects().size());
    // Tearing the scene down is kept out of the load time.
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
  // 40 * 51 = 2,040: the group roots are counted along with their children.
  state.SetItemsProcessed(state.iterations() * (kGroups * (kPerGroup + 1)));
  state.counters["objects"] = kGroups * (kPerGroup + 1);
}

// Parsing the JSON text and building the objects.
void BM_SceneLoad_Parse(benchmark::State& state) { Run(state, "scene.json", true); }
// Building from the cached parse, as a second load of the same scene does.
void BM_SceneLoad_Cached(benchmark::State& state) { Run(state, "scene.json", false); }
// The same objects, each an include of one prefab with an override.
void BM_SceneLoad_FromPrefab(benchmark::State& state) { Run(state, "included.json", false); }

BENCHMARK(BM_SceneLoad_Parse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneLoad_Cached)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneLoad_FromPrefab)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brim

BENCHMARK_MAIN();
