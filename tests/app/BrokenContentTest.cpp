// The executable on a damaged copy of the content folder: every fault is reported with the
// file it concerns and a failing exit code, never an abort and never a silent success.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The exit code, or -1 if there was none, with standard output and standard error in one text.
struct RunResult {
  int code;
  std::string output;
};

// Works on a private copy of the content in a temporary folder, so damage never reaches the real
// files. The game's data folder and captured output lie in the same place and go with it.
class BrokenContent : public ::testing::Test {
 public:
  void SetUp() override {
    char tmpl[] = "/tmp/brim_content_XXXXXX";
    // mkdtemp writes the unique name over the X's in place, which is why tmpl is a writable array.
    ASSERT_TRUE(mkdtemp(tmpl));
    dir_ = tmpl;
    fs::copy(fs::path(BRIM_TEST_DIR) / ".." / "content", dir_ / "content", fs::copy_options::recursive);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path content() const { return dir_ / "content"; }
  // Replaces the first occurrence of `from` in a content file.
  void Edit(const std::string& rel, const std::string& from, const std::string& to) {
    std::ifstream in(content() / rel);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    size_t at = text.find(from);
    // An ASSERT in a helper leaves only the helper. The test is still marked failed, so a case
    // whose text has vanished from the content cannot pass as undamaged.
    ASSERT_NE(at, std::string::npos) << rel << " has no " << from;
    text.replace(at, from.size(), to);
    // The temporary stream is closed at the end of this statement, so the edit is in the file
    // before the game starts.
    std::ofstream(content() / rel) << text;
  }
  RunResult Brimvolt(const std::string& args) {
    const fs::path out = dir_ / "out.txt";
    // The order of the redirections matters: standard error follows standard output into the file
    // only because it comes second.
    std::string cmd = "BRIMVOLT_CONTENT_DIR=" + content().string() + " " + BRIM_BINARY + " " + args +
                      " --data-dir " + (dir_ / "data").string() + " >" + out.string() + " 2>&1";
    int rc = std::system(cmd.c_str());
    std::ifstream in(out);
    std::stringstream ss;
    ss << in.rdbuf();
    // system() returns a wait status, not the exit code. A crash gives -1, or a code above 128
    // when the shell reports the signal, and neither equals an expected 0 or 1.
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, ss.str()};
  }
  fs::path dir_;
};

// Nested(3) is "[[[]]]": well-formed JSON, so only its depth can be refused.
std::string Nested(int depth) { return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']'); }

// One kind of damage, the arguments to run with, and the exit code and piece of output that must
// follow.
struct Case {
  const char* name;
  std::function<void(BrokenContent&)> damage;
  const char* args;
  int code;
  const char* says;
};

TEST_F(BrokenContent, EachDamageFailsWithAMessage) {
  // Several faults appear twice, because --check-content and actually playing reach the same file
  // by different ways. In messages with "::" the place between the colons is empty, as the fault
  // concerns the whole document. 1e999 is correct JSON grammar but beyond a double's largest
  // value, about 1.8e308. The folder named as a track and then raced is the one case that expects
  // 0: the run ends normally, and only the message tells of the fault.
  const Case cases[] = {
      {"scene file of the table missing, checked",
       [](BrokenContent& b) { fs::remove(b.content() / "scenes/menu_garage.json"); }, "--check-content", 1,
       "missing file for scene 'UI Garage Only'"},
      {"scene file missing, played",
       [](BrokenContent& b) { fs::remove(b.content() / "scenes/menu.json"); },
       "--headless --scene 1 --frames 30", 1, "missing file 'scenes/menu.json'"},
      {"store product without a price",
       [](BrokenContent& b) { b.Edit("services/sandbox_store.json", "\"price\": \"$0.99\"", "\"cost\": 1"); },
       "--check-content", 1, "services/sandbox_store.json:/products/0: needs string"},
      {"house ads not JSON", [](BrokenContent& b) { std::ofstream(b.content() / "services/house_ads.json") << "{"; },
       "--check-content", 1, "services/house_ads.json:: expected an object"},
      {"race scene missing, checked", [](BrokenContent& b) { fs::remove(b.content() / "scenes/race.json"); },
       "--check-content", 1, "missing file for scene 'Race'"},
      {"race scene missing, raced", [](BrokenContent& b) { fs::remove(b.content() / "scenes/race.json"); },
       "--headless --race 0", 1, "missing file 'scenes/race.json'"},
      {"car catalogue missing", [](BrokenContent& b) { fs::remove(b.content() / "cars/catalogue.json"); },
       "--check-content", 1, "cars/catalogue.json:: missing file (the car catalogue)"},
      {"a template the code loads by name missing",
       [](BrokenContent& b) { fs::remove(b.content() / "resources/SandboxStore.json"); }, "--check-content", 1,
       "resources/SandboxStore.json:: missing file (the store's purchase panel)"},
      {"a level's track missing",
       [](BrokenContent& b) { fs::remove(b.content() / "tracks/race0_harbor_sprint.json"); }, "--check-content", 1,
       "prefabs/levels/race0.json:/components/0/track: names missing file 'tracks/race0_harbor_sprint.json'"},
      {"number too large in an included template, checked",
       [](BrokenContent& b) { b.Edit("prefabs/ui/DriveButton.json", "0.5", "1e999"); }, "--check-content", 1,
       "prefabs/ui/DriveButton.json:: bad JSON: number overflow"},
      {"number too large in an included template, raced",
       [](BrokenContent& b) { b.Edit("prefabs/ui/DriveButton.json", "0.5", "1e999"); }, "--headless --race 0", 1,
       "prefabs/ui/DriveButton.json:: bad JSON: number overflow"},
      {"number too large in the catalogue", [](BrokenContent& b) { b.Edit("cars/catalogue.json", "2150", "1e999"); },
       "--check-content", 1, "cars/catalogue.json:: not valid JSON"},
      {"number too large in a track", [](BrokenContent& b) { b.Edit("tracks/race0_harbor_sprint.json", "0", "1e999"); },
       "--check-content", 1, "tracks/race0_harbor_sprint.json"},
      // The readers walk documents recursively: a value nested this deep would overflow the stack.
      {"a template nested 100,000 arrays deep",
       [](BrokenContent& b) { std::ofstream(b.content() / "prefabs/deep.json") << Nested(100000); }, "--check-content",
       1, "prefabs/deep.json:: bad JSON: values nest more than 256 arrays or objects deep"},
      {"a track nested 100,000 arrays deep",
       [](BrokenContent& b) { std::ofstream(b.content() / "tracks/deep.json") << Nested(100000); }, "--check-content",
       1, "values nest more than 256 arrays or objects deep"},
      {"a level's track names a folder, checked",
       [](BrokenContent& b) { b.Edit("prefabs/levels/race2.json", "tracks/race2_neon_district_circuit.json", "tracks"); },
       "--check-content", 1, "prefabs/levels/race2.json:/components/0/track: track 'tracks': "},
      {"a level's track is an empty name, checked",
       [](BrokenContent& b) { b.Edit("prefabs/levels/race2.json", "tracks/race2_neon_district_circuit.json", ""); },
       "--check-content", 1, "prefabs/levels/race2.json:/components/0/track: no track file is named"},
      {"a level's track names a folder, raced",
       [](BrokenContent& b) { b.Edit("prefabs/levels/race2.json", "tracks/race2_neon_district_circuit.json", "tracks"); },
       "--headless --race 2 --frames 120", 0, "Race 2 cannot start: the track 'tracks' could not be loaded"},
      {"a level with 1,000 opponents",
       [](BrokenContent& b) {
         std::string many;
         // Each entry ends with a comma, so the list stays valid in front of the level's own
         // opponents. The expected 1004 is these 1000 plus four already there, and the player
         // makes 1005.
         for (int i = 0; i < 1000; ++i) many += R"({"name": "Extra", "car": {"prefab": "prefabs/cars/IronMule.json"}},)";
         b.Edit("prefabs/levels/race2.json", "\"opponents\": [", "\"opponents\": [" + many);
       },
       "--check-content", 1, "prefabs/levels/race2.json:/components/0/track: 1004 opponents and the player need 1005 grid places"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework has already run SetUp once. Removing that copy first keeps it from being left
    // behind when SetUp replaces dir_, and each case starts from intact content, so damage does
    // not add up. The last copy is removed by the framework's own TearDown.
    TearDown();
    SetUp();
    c.damage(*this);
    RunResult r = Brimvolt(c.args);
    EXPECT_EQ(r.code, c.code) << r.output;
    // The code alone would not do: another fault could also end with 1, so the message must name
    // the expected one.
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
  }
}

// The counterpart to the cases above: with nothing damaged the check returns 0, so their failures
// come from the damage and not from the content itself.
TEST_F(BrokenContent, IntactCopyChecksClean) {
  RunResult r = Brimvolt("--check-content");
  EXPECT_EQ(r.code, 0) << r.output;
}

}  // namespace
