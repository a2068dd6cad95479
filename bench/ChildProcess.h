#pragma once
// The game started as a child process by the benchmarks that time or measure a whole run.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace brim::bench {

struct ChildRun {
  int exitCode = -1;
  std::string output;
  double wallMs = 0.0, cpuMs = 0.0, peakRssMb = 0.0;  // cpu: the child's user and system time
};

// Runs `bin args...` with these environment variables set, reading its standard output (and
// its errors too, with `withErrors`) to the end; exit code -1 when it could not run or was killed.
inline ChildRun RunChild(std::string bin, std::vector<std::string> args, bool withErrors,
                         const std::vector<std::pair<std::string, std::string>>& env = {}) {
  ChildRun r;
  int pipeFd[2];
  if (pipe(pipeFd) != 0) return r;
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFd[1], STDOUT_FILENO);
    if (withErrors) dup2(pipeFd[1], STDERR_FILENO);
    close(pipeFd[0]);
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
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
  r.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
  r.cpuMs = ms(u.ru_utime) + ms(u.ru_stime);
  r.peakRssMb = static_cast<double>(u.ru_maxrss) / 1024.0;  // Linux reports KiB
  return r;
}

}  // namespace brim::bench
