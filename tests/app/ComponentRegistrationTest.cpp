// Every component class that declares a scene-file name can be created from a scene file:
// a class added without its registration fails here, by name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "app/App.h"
#include "platform/engine/Component.h"
#include "platform/engine/ComponentRegistry.h"

namespace {

namespace fs = std::filesystem;

TEST(ComponentRegistration, EveryDeclaredComponentIsRegistered) {
  brim::RegisterGameComponents();
  const fs::path src = fs::path(BRIM_TEST_DIR) / ".." / "src";
  const std::regex declared(R"(BRIM_COMPONENT\((\w+)\))");
  std::set<std::string> names;
  for (auto& e : fs::recursive_directory_iterator(src)) {
    if (!e.is_regular_file() || (e.path().extension() != ".h" && e.path().extension() != ".cpp")) continue;
    if (e.path().filename() == "Component.h") continue;  // the macro itself
    std::ifstream in(e.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    for (std::sregex_iterator it(s.begin(), s.end(), declared), end; it != end; ++it) names.insert((*it)[1]);
  }
  ASSERT_GT(names.size(), 50u);
  std::string missing;
  for (const std::string& n : names) {
    auto c = brim::ComponentRegistry::Create(n);
    if (!c) missing += " " + n;
    else EXPECT_EQ(std::string(c->TypeName()), n);
  }
  EXPECT_TRUE(missing.empty()) << "declared with BRIM_COMPONENT but not registered (add them in src/app/App.cpp):"
                               << missing;
}

}  // namespace
