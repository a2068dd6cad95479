/*
 * Sends each message to the registered captures, to stderr and to an optional file. All of them
 * hang off one shared state object, and only stderr is filtered by level. A LogCapture registers
 * itself for its lifetime and collects entries that can be searched afterwards.
 */
#include "platform/engine/Log.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <mutex>

namespace brim {
namespace {
// The capture pointers are not owned; each capture removes itself in its destructor.
struct LogState {
  LogLevel consoleLevel = LogLevel::Info;
  std::ofstream file;
  std::vector<LogCapture*> captures;
};
LogState& State() {
  // Built on first use, so logging already works while other static objects are being constructed.
  static LogState s;
  return s;
}
const char* Tag(LogLevel l) {
  switch (l) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    default: return "";
  }
}
}  // namespace

void Log::Write(LogLevel level, std::string_view message) {
  auto& s = State();
  // Runs before the level test, so captures receive messages that the console hides.
  for (LogCapture* c : s.captures) c->entries_.push_back({level, std::string(message)});
  if (level >= s.consoleLevel && s.consoleLevel != LogLevel::Off) {
    // A string_view need not end in a zero byte, so the length is passed along.
    std::fprintf(stderr, "[%s] %.*s\n", Tag(level), static_cast<int>(message.size()), message.data());
  }
  if (s.file.is_open()) {
    s.file << '[' << Tag(level) << "] " << message << '\n';
    // Flushing each line keeps it in the file even if the program crashes right after.
    s.file.flush();
  }
}

void Log::SetConsoleLevel(LogLevel level) { State().consoleLevel = level; }
LogLevel Log::ConsoleLevel() { return State().consoleLevel; }

bool Log::OpenFile(const std::string& path) {
  auto& s = State();
  // Opening a stream that is already open fails, so the previous file is closed first. Append mode
  // keeps existing lines.
  s.file.close();
  s.file.open(path, std::ios::app);
  if (!s.file.is_open()) {
    Error("Cannot open log file {}", path);
    return false;
  }
  return true;
}

void Log::CloseFile() { State().file.close(); }

// Accepts exact lower-case names only. On failure out keeps its old value, so a caller can preset
// a default.
bool Log::ParseLevel(std::string_view name, LogLevel& out) {
  if (name == "info") out = LogLevel::Info;
  else if (name == "warning") out = LogLevel::Warning;
  else if (name == "error") out = LogLevel::Error;
  else if (name == "off") out = LogLevel::Off;
  else return false;
  return true;
}

// Stores this object's address, so it has to stay in place while registered. Nested captures each
// get their own copy of a message.
LogCapture::LogCapture() { State().captures.push_back(this); }
LogCapture::~LogCapture() {
  auto& c = State().captures;
  c.erase(std::remove(c.begin(), c.end(), this), c.end());
}
bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }
bool LogCapture::Contains(LogLevel level, std::string_view text) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const LogEntry& e) {
    return e.level == level && e.message.find(text) != std::string::npos;
  });
}
// Counts matching entries, not occurrences: "a" in the single message "aa" gives 1.
int LogCapture::Count(std::string_view text) const {
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [&](const LogEntry& e) {
    return e.message.find(text) != std::string::npos;
  }));
}
std::string LogCapture::Dump() const {
  std::string out;
  for (auto& e : entries_) {
    out += '[';
    out += Tag(e.level);
    out += "] ";
    out += e.message;
    out += '\n';
  }
  return out;
}

}  // namespace brim
