// The headless game as a whole process, start to exit, the way the balance tool and scripted
// runs use it: each run starts the brimvolt executable on a fresh data directory and reads
// the simulated seconds from its JSON report.
//  - BM_HeadlessRaceProcess: `--headless --race 3 --autopilot --seed 1 --report json`.
//  - BM_HeadlessCareerProcess: `--headless --career 10 --seed 1 --report json`.
// Figures (medians of the runs): x_real_time (simulated seconds per wall second of the whole
// process), wall_ms, cpu_ms (user and system time of the child) and peak_rss_mb.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "BenchSupport.h"

namespace brim {
namespace {

using bench::Percentile;

struct ProcessRun {
  int exitCode = -1;
  std::string output;
  double wallMs = 0.0, cpuMs = 0.0, peakRssMb = 0.0;
};

ProcessRun RunHeadless(std::vector<std::string> args) {
  ProcessRun r;
  int pipeFd[2];
  if (pipe(pipeFd) != 0) return r;
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFd[1], STDOUT_FILENO);
    close(pipeFd[0]);
    std::string bin = BRIM_BINARY;
    std::vector<char*> argv{bin.data()};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(bin.c_str(), argv.data());
    _exit(127);
  }
  close(pipeFd[1]);
  char buf[4096];
  ssize_t n;
  while ((n = read(pipeFd[0], buf, sizeof buf)) > 0) r.output.append(buf, static_cast<size_t>(n));
  close(pipeFd[0]);
  int status = 0;
  rusage u{};
  wait4(pid, &status, 0, &u);
  r.wallMs = bench::Ms(std::chrono::steady_clock::now() - t0);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
  r.cpuMs = ms(u.ru_utime) + ms(u.ru_stime);
  r.peakRssMb = static_cast<double>(u.ru_maxrss) / 1024.0;
  return r;
}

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
    const ProcessRun r = RunHeadless(args);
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
