/*
 * Loads content text and rejects it before parsing when its brackets nest too deep. The check is
 * one flat scan keeping only a depth, a line count and string state, so deep input cannot exhaust
 * the stack here; it does not otherwise validate the JSON.
 */
#include "platform/engine/ContentJson.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace brim {

bool JsonNestingWithin(std::string_view text, std::string& why, int limit) {
  int depth = 0;
  int line = 1;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (c == '\n') ++line;
    if (inString) {
      // The character after a backslash is skipped, so an escaped quote does not end the string.
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) {
        why = "values nest more than " + std::to_string(limit) + " arrays or objects deep (line " +
              std::to_string(line) + ")";
        return false;
      }
    } else if (c == ']' || c == '}') {
      // A stray closer must not push the depth below zero, or later text could nest past the
      // limit.
      if (depth > 0) --depth;
    }
  }
  return true;
}

bool ReadContentText(const std::string& path, std::string& out, std::string& why) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    if (std::filesystem::is_directory(path, ec)) why = "names a folder, not a file";
    else why = "cannot open the file";
    return false;
  }
  try {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      why = "cannot open the file";
      return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    out = text.str();
  } catch (const std::exception& e) {
    why = std::string("cannot read the file (") + e.what() + ")";
    return false;
  }
  // `out` is already filled when this check fails, so callers must go by the result.
  return JsonNestingWithin(out, why);
}

}  // namespace brim
