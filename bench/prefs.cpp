// Preference store: a large batch of writes committed by one Save(), and reads from memory.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Prefs.h"

namespace {

namespace fs = std::filesystem;

// Times the preference store in two ways over the same 10,000 generated keys: inserting them into
// a new file on disk and committing once, and reading them back from a store built without a path.
// Keys are made before timing starts, so string building is not measured. The file benchmark works
// in a temporary folder that is removed when the function returns.
constexpr int kKeys = 10000;

std::vector<std::string> MakeKeys() {
  std::vector<std::string> keys;
  keys.reserve(kKeys);
  for (int i = 0; i < kKeys; ++i) keys.push_back("level" + std::to_string(i) + "_best");
  return keys;
}

struct TempDir {
  TempDir() {
    // mkdtemp replaces the six X's in place, so it needs a writable buffer, and tmpl holds the
    // real name afterwards.
    std::string tmpl = (fs::temp_directory_path() / "brim-bench-prefs-XXXXXX").string();
    if (mkdtemp(tmpl.data())) path = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
  std::string path;
};

// Each iteration writes into a fresh file, so every set is an insert.
void BM_TenThousandSetsThenSave(benchmark::State& state) {
  const auto keys = MakeKeys();
  TempDir dir;
  const std::string file = dir.path + "/profile.sqlite3";
  for (auto _ : state) {
    state.PauseTiming();
    std::error_code ec;
    fs::remove(file, ec);
    auto prefs = std::make_unique<brim::Prefs>(file);
    state.ResumeTiming();
    for (int i = 0; i < kKeys; ++i) prefs->SetInt(keys[i], i);
    if (!prefs->Save()) state.SkipWithError("Save failed");
    // Closing the store is untimed, and it must happen before the next round removes the file.
    state.PauseTiming();
    prefs.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_TenThousandSetsThenSave)->Unit(benchmark::kMillisecond);

void BM_TenThousandGetInt(benchmark::State& state) {
  const auto keys = MakeKeys();
  brim::Prefs prefs;
  for (int i = 0; i < kKeys; ++i) prefs.SetInt(keys[i], i);
  prefs.Save();
  for (auto _ : state) {
    long sum = 0;
    for (const auto& k : keys) sum += prefs.GetInt(k);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_TenThousandGetInt)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
