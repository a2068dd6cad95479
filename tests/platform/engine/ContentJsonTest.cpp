// Reading content JSON: the nesting limit and files that are not files.
#include "platform/engine/ContentJson.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace brim {
namespace {

// The depth is the number of brackets and braces open at once: `[[1]]` reaches 2 and fits a limit
// of 2, `[[[1]]]` reaches 3 and does not. Brackets inside strings do not count, even after an
// escaped quote, and siblings such as `[] []` stay at depth 1.
TEST(ContentJson, NestingIsCountedOutsideStringsOnly) {
  struct Case {
    std::string text;
    int limit;
    bool within;
  };
  // These brackets are never closed, so the check has to refuse by depth and cannot rely on the
  // text being well formed.
  const std::string deep(100000, '[');
  for (const Case& c : {Case{"[[1]]", 2, true}, Case{"[[[1]]]", 2, false}, Case{R"({"a": {"b": []}})", 3, true},
                        Case{R"({"a": {"b": [{}]}})", 3, false}, Case{R"(["[[[[", "\"[[[["])", 1, true},
                        Case{"[] [] [] []", 1, true}, Case{deep, 256, false}, Case{"", 1, true}}) {
    std::string why;
    EXPECT_EQ(JsonNestingWithin(c.text, why, c.limit), c.within) << c.text.substr(0, 40);
    if (!c.within) {
      EXPECT_NE(why.find("nest more than " + std::to_string(c.limit)), std::string::npos) << why;
    }
  }
}

TEST(ContentJson, OnlyRegularFilesAreRead) {
  // mkdtemp replaces the six X in place, so it needs a writable buffer.
  std::string tmpl = (std::filesystem::temp_directory_path() / "brim-content-XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  const std::filesystem::path dir = tmpl;
  std::ofstream(dir / "ok.json") << R"({"a": [1, 2]})";
  // Balanced brackets, so the depth of 300 is the only reason to refuse this file.
  std::ofstream(dir / "deep.json") << std::string(300, '[') << std::string(300, ']');
  struct Case {
    std::string path;
    bool ok;
    const char* why;
  };
  for (const Case& c : {Case{(dir / "ok.json").string(), true, ""}, Case{dir.string(), false, "names a folder"},
                        Case{dir.string() + "/", false, "names a folder"},
                        Case{(dir / "missing.json").string(), false, "cannot open the file"},
                        Case{(dir / "deep.json").string(), false, "nest more than 256"}}) {
    std::string text, why;
    EXPECT_EQ(ReadContentText(c.path, text, why), c.ok) << c.path;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.path << ": " << why;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace brim
