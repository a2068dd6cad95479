#pragma once
// Game log: info, warning and error. Messages go to the console, an optional file and any
// live captures (tests assert on those).
#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

namespace brim {

enum class LogLevel { Info = 0, Warning = 1, Error = 2, Off = 3 };

struct LogEntry {
  LogLevel level;
  std::string message;
};

class Log {
 public:
  static void Write(LogLevel level, std::string_view message);
  static void Info(std::string_view m) { Write(LogLevel::Info, m); }
  static void Warning(std::string_view m) { Write(LogLevel::Warning, m); }
  static void Error(std::string_view m) { Write(LogLevel::Error, m); }

  template <class... A>
  static void Info(fmt::format_string<A...> f, A&&... a) {
    Write(LogLevel::Info, fmt::format(f, std::forward<A>(a)...));
  }
  template <class... A>
  static void Warning(fmt::format_string<A...> f, A&&... a) {
    Write(LogLevel::Warning, fmt::format(f, std::forward<A>(a)...));
  }
  template <class... A>
  static void Error(fmt::format_string<A...> f, A&&... a) {
    Write(LogLevel::Error, fmt::format(f, std::forward<A>(a)...));
  }

  // Console output goes to standard error so that reports on standard output stay clean.
  static void SetConsoleLevel(LogLevel level);
  static LogLevel ConsoleLevel();
  // Appends to a file; returns false (and logs) when it cannot be opened.
  static bool OpenFile(const std::string& path);
  static void CloseFile();
  static bool ParseLevel(std::string_view name, LogLevel& out);
};

// Records every message written while it lives. Captures nest.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogEntry>& entries() const { return entries_; }
  bool Contains(std::string_view text) const;
  bool Contains(LogLevel level, std::string_view text) const;
  int Count(std::string_view text) const;
  void Clear() { entries_.clear(); }
  std::string Dump() const;

 private:
  friend class Log;
  std::vector<LogEntry> entries_;
};

}  // namespace brim
