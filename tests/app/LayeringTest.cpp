// The include rules of the architecture notes, checked over the sources: a lower layer never
// includes a higher one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Rule {
  const char* folder;     // sources under src/<folder>
  const char* forbidden;  // include paths they must not use (regex on the quoted path)
};

TEST(Layering, NoSourceIncludesAHigherLayer) {
  const Rule rules[] = {
      {"platform", "^(app|profile|garage|presentation|services|race|menu)/"},
      {"platform/engine", "^platform/(?!engine/)"},
      // The kits stand on one another in the order their libraries link.
      {"platform/tween", "^platform/(?!engine/|tween/)"},
      {"platform/ui", "^platform/(?!engine/|tween/|ui/)"},
      {"platform/audio", "^platform/(?!engine/|audio/)"},
      {"platform/physics", "^platform/(?!engine/|physics/)"},
      {"platform/vehicle", "^platform/(?!engine/|tween/|ui/|physics/|vehicle/)"},
      {"platform/services", "^platform/(?!engine/|tween/|ui/|services/)"},
      {"platform/render", "^platform/(?!engine/|tween/|ui/|physics/|vehicle/|render/)"},
      // The game folders stand on one another: profile, presentation, services, garage,
      // race, menu; each reaches only the folders before it.
      {"profile", "^(app|presentation|services|garage|race|menu)/"},
      {"presentation", "^(app|services|garage|race|menu)/"},
      {"services", "^(app|garage|race|menu)/"},
      {"garage", "^(app|race|menu)/"},
      {"race", "^(app|menu)/"},
      {"menu", "^app/"},
  };
  const fs::path src = fs::path(BRIM_TEST_DIR) / ".." / "src";
  const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
  const std::regex systemHeader(R"re(^\s*#\s*include\s*<(SDL|epoxy|GL)[^>]*>)re");
  std::vector<std::string> found;
  for (const Rule& r : rules) {
    const std::regex bad(r.forbidden);
    for (auto& e : fs::recursive_directory_iterator(src / r.folder)) {
      if (!e.is_regular_file()) continue;
      std::ifstream in(e.path());
      std::string line;
      for (int n = 1; std::getline(in, line); ++n) {
        std::smatch m;
        const std::string where = fs::relative(e.path(), src).generic_string() + ":" + std::to_string(n) + ": ";
        if (std::regex_search(line, m, include) && std::regex_search(m[1].str(), bad))
          found.push_back(where + line);
        if (std::string(r.folder) == "platform/engine" && std::regex_search(line, systemHeader))
          found.push_back(where + line + " (the engine has no window, GL or audio)");
      }
    }
  }
  std::string all;
  for (auto& f : found) all += f + "\n";
  EXPECT_TRUE(found.empty()) << all;
}

// The game reaches its engine through its components (engine()) or an Engine& it is handed;
// a static accessor that asked for "the running engine" would hide which engine it reads.
TEST(Layering, GameCodeNeverAsksForTheRunningEngine) {
  const fs::path src = fs::path(BRIM_TEST_DIR) / ".." / "src";
  std::vector<std::string> found;
  for (const char* folder : {"profile", "presentation", "services", "garage", "race", "menu", "app",
                             "platform/tween", "platform/ui", "platform/audio", "platform/physics",
                             "platform/vehicle", "platform/services", "platform/render"}) {
    for (auto& e : fs::recursive_directory_iterator(src / folder)) {
      if (!e.is_regular_file()) continue;
      std::ifstream in(e.path());
      std::string line;
      for (int n = 1; std::getline(in, line); ++n)
        if (line.find("Engine::Current()") != std::string::npos)
          found.push_back(fs::relative(e.path(), src).generic_string() + ":" + std::to_string(n) + ": " + line);
    }
  }
  std::string all;
  for (auto& f : found) all += f + "\n";
  EXPECT_TRUE(found.empty()) << all;
}

}  // namespace
