// The headless game as a whole process, start to exit, the way the balance tool and scripted
// runs use it: each run starts the brimvolt executable on a fresh data directory and reads
// the simulated seconds from its JSON report.
//  - BM_HeadlessRaceProcess: `--headless --race 3 --autopilot --seed 1 --report json`.
//  - BM_HeadlessCareerProcess: `--headless --career 10 --seed 1 --report json`.
// Figures (medians of the runs): x_real_time (simulated seconds per wall second of the whole
// process), wall_ms, cpu_ms (user and system time of the child) and peak_rss_mb.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "ChildProcess.h"

namespace brim {
namespace {

using bench::Percentile;

void RunAndReport(benchmark::State& state, const std::vector<std::string>& what) {
  const auto root = std::filesystem::temp_directory_path() / ("brimvolt-headless-" + std::to_string(getpid()));
  const std::regex simulated("\"simulated_s\":([0-9.]+)");
  std::vector<double> ratio, wall, cpu, peak;
  int i = 0;
  for (auto _ : state) {
    const auto dir = root / std::to_string(i++);  // a fresh profile every run
    std::filesystem::create_directories(dir);
    std::vector<std::string> args{"--headless", "--report", "json", "--log-level", "off", "--data-dir", dir.string()};
    args.insert(args.end(), what.begin(), what.end());
    const bench::ChildRun r = bench::RunChild(BRIM_BINARY, args, /*withErrors=*/false);
    // The last figure is the whole run's (a career lists each race's before its total).
    double seconds = -1.0;
    for (std::sregex_iterator it(r.output.begin(), r.output.end(), simulated), end; it != end; ++it)
      seconds = std::stod((*it)[1]);
    if (r.exitCode != 0 || seconds < 0.0) {
      state.SkipWithError(("the headless run failed: " + r.output.substr(0, 400)).c_str());
      break;
    }
    ratio.push_back(seconds / (r.wallMs / 1e3));
    wall.push_back(r.wallMs);
    cpu.push_back(r.cpuMs);
    peak.push_back(r.peakRssMb);
  }
  std::filesystem::remove_all(root);
  state.counters["x_real_time"] = Percentile(ratio, 0.5);
  state.counters["wall_ms"] = Percentile(wall, 0.5);
  state.counters["cpu_ms"] = Percentile(cpu, 0.5);
  state.counters["peak_rss_mb"] = Percentile(peak, 0.5);
}

void BM_HeadlessRaceProcess(benchmark::State& state) {
  RunAndReport(state, {"--race", "3", "--autopilot", "--seed", "1"});
}
BENCHMARK(BM_HeadlessRaceProcess)->Iterations(9)->Unit(benchmark::kMillisecond);

void BM_HeadlessCareerProcess(benchmark::State& state) {
  RunAndReport(state, {"--career", "10", "--seed", "1"});
}
BENCHMARK(BM_HeadlessCareerProcess)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brim

BENCHMARK_MAIN();
