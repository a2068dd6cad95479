// Scene and prefab files: values landing in members, references, bindings, includes with
// overrides, the errors authors see, validation and the debug dump.
#include "platform/engine/SceneFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "support/TestWorld.h"

namespace brim {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Counts Awake calls of Kitchen and Clicker; the other components here do not count theirs.
// FreshContent resets it, and tests that must not run game code expect it to stay 0.
int g_awakes = 0;

enum class Mode { Slow, Fast, Turbo };
// Ties the names used in files to the numeric values of Mode, so both must change together. The
// order matters too: the error for an unknown name lists "Slow, Fast, Turbo".
const std::vector<EnumName> kModes{{"Slow", 0}, {"Fast", 1}, {"Turbo", 2}};

struct Style {
  float size = 1.0f;
  Color tint;
  Ref<GameObject> anchor;
  // Not an override: Style is a plain record nested inside Kitchen, read through the same field
  // list as a component. The order of the calls is the order in which an unknown-field error lists
  // the names, "size, tint, anchor".
  void Describe(Fields& f) {
    f.Field("size", size);
    f.Field("tint", tint);
    f.Field("anchor", anchor);
  }
};

class Target : public Component {
  BRIM_COMPONENT(Target)
 public:
  int hits = 0;
  int lastInt = -1;
  float lastFloat = -1.0f;
  std::string lastText;
  // Maps the method names that files use in bindings to lambdas, with one Add variant per argument
  // type. The lambdas capture this, so a table must not be used after its component is gone.
  void Methods(MethodTable& m) override {
    m.Add("Hit", [this] { ++hits; });
    m.AddInt("HitWith", [this](int v) {
      ++hits;
      lastInt = v;
    });
    m.AddFloat("SetLevel", [this](float v) { lastFloat = v; });
    m.AddString("Say", [this](const std::string& s) { lastText = s; });
  }
};

// Has the method "Hit" too, so a binding must be able to pick between them.
class OtherTarget : public Component {
  BRIM_COMPONENT(OtherTarget)
 public:
  int hits = 0;
  void Methods(MethodTable& m) override { m.Add("Hit", [this] { ++hits; }); }
};

// A table whose length is part of its type, like an upgrade ladder: resizing leaves it alone.
// at() makes a reader that reads past the end fail loudly.
template <size_t N>
void FixedInts(Fields& f, const char* name, std::array<int, N>& table) {
  ArrayAccess a;
  // size() goes on answering N whatever length resize was asked for. That is how a mismatch can be
  // noticed: four entries for a table of three must give "expected an array of 3 entries, got 4".
  a.size = [] { return N; };
  a.resize = [](size_t) {};
  // Elements have a position and no key, hence the empty name. The table is captured by reference,
  // so the access object is valid only while the member it describes exists.
  a.element = [&table](size_t i, Fields& g) { g.Field("", table.at(i)); };
  f.Array(name, a);
}

// One member of every kind the field list supports.
class Kitchen : public Component {
  BRIM_COMPONENT(Kitchen)
 public:
  int count = 0;
  float speed = 0.0f;
  bool flag = false;
  std::string label;
  glm::vec2 size2{0.0f};
  glm::vec3 offset{0.0f};
  Color color;
  Mode mode = Mode::Slow;
  std::vector<int> numbers;
  std::vector<bool> bits;
  std::vector<Mode> modes;
  std::vector<std::string> words;
  std::array<int, 3> table{};
  Style style;
  std::vector<Style> styles;
  Ref<GameObject> other;
  Ref<Target> target;
  std::vector<Ref<GameObject>> refs;
  PrefabRef spawn;
  Event onClick;
  EventOf<float> onValue;

  // Filled in by Awake, so a test can tell whether the references were already set at that moment
  // and not just after the load.
  bool awakeSawOther = false;
  bool awakeSawTarget = false;

  // This one list serves loading, dumping and the plain data reader. The strings are the JSON
  // keys, so renaming one changes the file format. Mode has no JSON form of its own and goes
  // through Enum and Enums with the name table.
  void Describe(Fields& f) override {
    f.Field("count", count);
    f.Field("speed", speed);
    f.Field("flag", flag);
    f.Field("label", label);
    f.Field("size2", size2);
    f.Field("offset", offset);
    f.Field("color", color);
    f.Enum("mode", mode, kModes);
    f.Field("numbers", numbers);
    f.Field("bits", bits);
    f.Enums("modes", modes, kModes);
    f.Field("words", words);
    FixedInts(f, "table", table);
    f.Field("style", style);
    f.Field("styles", styles);
    f.Field("other", other);
    f.Field("target", target);
    f.Field("refs", refs);
    f.Field("spawn", spawn);
    f.Field("onClick", onClick);
    f.Field("onValue", onValue);
  }
  // Nothing but recording happens here, because the tests compare the count and the two flags with
  // what the loader promised.
  void Awake() override {
    ++g_awakes;
    awakeSawOther = static_cast<bool>(other);
    awakeSawTarget = static_cast<bool>(target);
  }
};

class Label : public Component {
  BRIM_COMPONENT(Label)
 public:
  std::string text;
  Color color;
  void Describe(Fields& f) override {
    f.Field("text", text);
    f.Field("color", color);
  }
};

// Shares the field "text" with Label: an override of "text" on an object with both is ambiguous.
class Shadow : public Component {
  BRIM_COMPONENT(Shadow)
 public:
  std::string text;
  void Describe(Fields& f) override { f.Field("text", text); }
};

// The component on the root of the button prefab. Its three fields cover what an included copy
// must get right: a plain value, a reference within the prefab and a binding to an object outside
// it.
class Clicker : public Component {
  BRIM_COMPONENT(Clicker)
 public:
  int index = 0;
  Ref<Label> label;
  Event onClick;
  void Describe(Fields& f) override {
    f.Field("index", index);
    f.Field("label", label);
    f.Field("onClick", onClick);
  }
  void Awake() override { ++g_awakes; }
};

class SceneFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Files name components by type, so the types have to be registered before anything is loaded;
    // an unregistered name gives "unknown component type".
    ComponentRegistry::Register<Kitchen>();
    ComponentRegistry::Register<Target>();
    ComponentRegistry::Register<OtherTarget>();
    ComponentRegistry::Register<Label>();
    ComponentRegistry::Register<Shadow>();
    ComponentRegistry::Register<Clicker>();
    FreshContent();
  }
  void TearDown() override { fs::remove_all(dir); }

  // An empty content folder, an empty parse cache and no wake-ups counted.
  void FreshContent() {
    // The process id and test name go into the folder name, so tests running at the same time in
    // several processes do not share files. The folder is wiped first, so a test may call this
    // again between cases.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() /
          ("brim-scenefile-" + std::to_string(getpid()) + "-" + info->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    engine().SetContentDir(dir.string());
    // Parsed files are kept by path. Without this, a case that rewrites "s.json" could be given
    // the content of the case before it.
    SceneFile::ClearCache();
    g_awakes = 0;
  }

  Engine& engine() { return w.engine(); }
  Scene& scene() { return engine().activeScene(); }

  // Creates the folders on the way, so a test can write "prefabs/ui/X.json" directly. The
  // temporary stream closes the file before the loader opens it.
  void Write(const std::string& rel, const std::string& text) {
    fs::path p = dir / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }
  void WriteJson(const std::string& rel, const json& doc) { Write(rel, doc.dump(2)); }

  // Loads into the active scene and fails the test on any error.
  void Load(const std::string& rel) {
    std::vector<LoadError> errors;
    bool ok = SceneFile::LoadScene(engine(), scene(), rel, &errors);
    // Reports every error before the ASSERT, so a failing load shows all its messages. The ASSERT
    // leaves only this helper, which is why tests check the objects they fetch afterwards.
    for (auto& e : errors) ADD_FAILURE() << e.message();
    ASSERT_TRUE(ok);
  }
  // The counterpart of Load for broken files: here success is the failure, and the collected
  // errors go back to the test.
  std::vector<LoadError> LoadErrors(const std::string& rel) {
    std::vector<LoadError> errors;
    EXPECT_FALSE(SceneFile::LoadScene(engine(), scene(), rel, &errors));
    return errors;
  }
  // A path that finds no object is recorded as a failure. An object without the component gives
  // null and no message, so callers check the result before using it.
  template <class T>
  T* Get(const std::string& path) {
    GameObject* o = scene().FindPath(path);
    EXPECT_NE(o, nullptr) << path;
    return o ? o->GetComponent<T>() : nullptr;
  }

  TestWorld w;
  fs::path dir;
};

// --- values ---

TEST_F(SceneFileTest, EveryFieldKindLandsInItsMember) {
  // The "spawn" case needs this file on disk, because a template field is resolved during the load
  // and a missing file is an error.
  Write("prefabs/spawn.json", R"({"name": "Spawned"})");
  struct Case {
    const char* field;
    const char* value;
    std::function<void(Kitchen&)> check;
  };
  // Shows which spellings a field accepts. -3.0 is fine for an int because it has no fraction, and
  // 7 is fine for a float. In "#FF8000" the 80 is hex for 128, giving green 128 / 255, and alpha
  // defaults to 1; with eight digits the last pair is the alpha. An array colour may leave out its
  // alpha as well.
  const std::vector<Case> cases{
      {"count", "5000", [](Kitchen& k) { EXPECT_EQ(k.count, 5000); }},
      {"count", "-3.0", [](Kitchen& k) { EXPECT_EQ(k.count, -3); }},
      {"speed", "2.5", [](Kitchen& k) { EXPECT_FLOAT_EQ(k.speed, 2.5f); }},
      {"speed", "7", [](Kitchen& k) { EXPECT_FLOAT_EQ(k.speed, 7.0f); }},
      {"flag", "true", [](Kitchen& k) { EXPECT_TRUE(k.flag); }},
      {"label", R"("Race 3")", [](Kitchen& k) { EXPECT_EQ(k.label, "Race 3"); }},
      {"size2", "[1, 2]", [](Kitchen& k) { EXPECT_EQ(k.size2, glm::vec2(1, 2)); }},
      {"offset", "[1, -2, 3.5]", [](Kitchen& k) { EXPECT_EQ(k.offset, glm::vec3(1, -2, 3.5f)); }},
      {"color", R"("#FF8000")", [](Kitchen& k) { EXPECT_EQ(k.color, (Color{1, 128 / 255.0f, 0, 1})); }},
      {"color", R"("#00000080")", [](Kitchen& k) { EXPECT_EQ(k.color, (Color{0, 0, 0, 128 / 255.0f})); }},
      {"color", "[0.1, 0.2, 0.3, 0.4]", [](Kitchen& k) { EXPECT_EQ(k.color, (Color{0.1f, 0.2f, 0.3f, 0.4f})); }},
      {"color", "[0.1, 0.2, 0.3]", [](Kitchen& k) { EXPECT_EQ(k.color, (Color{0.1f, 0.2f, 0.3f, 1})); }},
      {"mode", R"("Turbo")", [](Kitchen& k) { EXPECT_EQ(k.mode, Mode::Turbo); }},
      {"numbers", "[3, 1, 2]", [](Kitchen& k) { EXPECT_EQ(k.numbers, (std::vector<int>{3, 1, 2})); }},
      {"numbers", "[]", [](Kitchen& k) { EXPECT_TRUE(k.numbers.empty()); }},
      {"bits", "[true, false, true]", [](Kitchen& k) { EXPECT_EQ(k.bits, (std::vector<bool>{true, false, true})); }},
      {"modes", R"(["Fast", "Slow"])", [](Kitchen& k) { EXPECT_EQ(k.modes, (std::vector<Mode>{Mode::Fast, Mode::Slow})); }},
      {"words", R"(["a", "b"])", [](Kitchen& k) { EXPECT_EQ(k.words, (std::vector<std::string>{"a", "b"})); }},
      {"table", "[5, 6, 7]", [](Kitchen& k) { EXPECT_EQ(k.table, (std::array<int, 3>{5, 6, 7})); }},
      {"style", R"({"size": 4})",
       [](Kitchen& k) {
         EXPECT_FLOAT_EQ(k.style.size, 4.0f);
         EXPECT_EQ(k.style.tint, Color{});  // untouched keys keep their defaults
       }},
      {"styles", R"([{"size": 2}, {"tint": "#000000"}])",
       [](Kitchen& k) {
         ASSERT_EQ(k.styles.size(), 2u);
         EXPECT_FLOAT_EQ(k.styles[0].size, 2.0f);
         EXPECT_EQ(k.styles[1].tint, (Color{0, 0, 0, 1}));
       }},
      {"spawn", R"({"prefab": "prefabs/spawn.json"})",
       [](Kitchen& k) {
         ASSERT_TRUE(k.spawn);
         EXPECT_EQ(k.spawn->path, "prefabs/spawn.json");
       }},
      {"spawn", "null", [](Kitchen& k) { EXPECT_FALSE(k.spawn); }},
      {"other", "null", [](Kitchen& k) { EXPECT_FALSE(k.other); }},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::string(c.field) + " = " + c.value);
    // Every case gets its own object and file name. The loads go into one scene, so a shared name
    // would let Get find the object of an earlier case, and a shared file name could be answered
    // from the cache.
    std::string name = "K" + std::to_string(i);
    std::string file = "case" + std::to_string(i) + ".json";
    // Glued together as text so that the value goes in as raw JSON. The first case becomes
    // {"objects": [{"name": "K0", "components": [{"type": "Kitchen", "count": 5000}]}]}.
    Write(file, std::string(R"({"objects": [{"name": ")") + name + R"(", "components": [{"type": "Kitchen", ")" +
                    c.field + "\": " + c.value + "}]}]}");
    Load(file);
    if (Kitchen* k = Get<Kitchen>(name)) c.check(*k);
  }
}

TEST_F(SceneFileTest, ObjectsChildrenAndTransformsAreBuilt) {
  Write("s.json", R"({"objects": [
    {"name": "Car", "tag": "Player", "layer": 3,
     "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": 2},
     "components": [{"type": "Target"}, {"type": "Label", "enabled": false}],
     "children": [
       {"name": "Body", "transform": {"scale": [1, 2, 3]},
        "children": [{"name": "Wheel", "active": false}]}
     ]},
    {"name": "Second"}
  ]})");
  Load("s.json");
  GameObject* car = scene().FindPath("Car");
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(car->tag, "Player");
  EXPECT_EQ(car->layer, 3);
  EXPECT_EQ(car->transform().localPosition, glm::vec3(1, 2, 3));
  EXPECT_NEAR(car->transform().localEulerAngles().y, 90.0f, 1e-3f);
  // A single number for "scale" sets all three axes, so 2 becomes (2, 2, 2); Body below gives one
  // number per axis instead.
  EXPECT_EQ(car->transform().localScale, glm::vec3(2));
  ASSERT_NE(car->GetComponent<Target>(), nullptr);
  ASSERT_NE(car->GetComponent<Label>(), nullptr);
  EXPECT_FALSE(car->GetComponent<Label>()->enabled());
  // Wheel is loaded inactive, so this also shows that FindPath finds inactive objects.
  GameObject* wheel = scene().FindPath("Car/Body/Wheel");
  ASSERT_NE(wheel, nullptr);
  EXPECT_FALSE(wheel->activeSelf());
  EXPECT_EQ(scene().FindPath("Car/Body")->transform().localScale, glm::vec3(1, 2, 3));
  // Body and Wheel are children and do not count as roots. The roots keep the order of the file.
  ASSERT_EQ(scene().roots().size(), 2u);
  EXPECT_EQ(scene().roots()[1]->name, "Second");
}

// --- references and bindings ---

TEST_F(SceneFileTest, ReferencesResolveToObjectsAndComponentsBeforeAwake) {
  Write("s.json", R"({"objects": [
    {"name": "Canvas", "children": [{"name": "Title", "components": [{"type": "Target"}]}]},
    {"name": "K", "components": [{"type": "Kitchen",
       "other": {"ref": "Canvas"},
       "target": {"ref": "Canvas/Title"},
       "refs": [{"ref": "Canvas/Title"}, null, {"ref": "Late"}],
       "style": {"anchor": {"ref": "Late"}},
       "styles": [{"anchor": {"ref": "Canvas"}}]}]},
    {"name": "Late"}
  ]})");
  Load("s.json");
  Kitchen* k = Get<Kitchen>("K");
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->other.get(), scene().FindPath("Canvas"));
  // The same {"ref": ...} form gives an object or a component, depending on the member's type:
  // "Canvas/Title" is the object in refs[0] and its Target component here.
  EXPECT_EQ(k->target.get(), Get<Target>("Canvas/Title"));
  ASSERT_EQ(k->refs.size(), 3u);
  EXPECT_EQ(k->refs[0].get(), scene().FindPath("Canvas/Title"));
  // A null entry keeps its place in the array, so the entries after it do not shift.
  EXPECT_FALSE(k->refs[1]);
  EXPECT_EQ(k->refs[2].get(), scene().FindPath("Late"));  // declared after the referrer
  EXPECT_EQ(k->style.anchor.get(), scene().FindPath("Late"));
  EXPECT_EQ(k->styles.at(0).anchor.get(), scene().FindPath("Canvas"));
  // "Late" comes after K in the file, so references cannot all be resolved while K is being read.
  // They have to be filled in once the objects exist, yet before the first Awake, which these
  // flags confirm.
  EXPECT_TRUE(k->awakeSawOther);
  EXPECT_TRUE(k->awakeSawTarget);
}

// Lobby carries OtherTarget before Target and both have "Hit", so the "component" key is what
// sends the third binding to Target. HitWith and Say exist on Target alone and need no such key.
TEST_F(SceneFileTest, BindingsCallTheListedMethodWithTheirArgument) {
  Write("s.json", R"({"objects": [
    {"name": "Lobby", "components": [{"type": "OtherTarget"}, {"type": "Target"}]},
    {"name": "K", "components": [{"type": "Kitchen",
       "onClick": [{"target": "Lobby", "method": "HitWith", "arg": 3},
                   {"target": "Lobby", "method": "Say", "arg": "go"},
                   {"target": "Lobby", "method": "Hit", "component": "Target"}],
       "onValue": [{"target": "Lobby", "method": "SetLevel"}]}]}
  ]})");
  Load("s.json");
  Kitchen* k = Get<Kitchen>("K");
  Target* t = Get<Target>("Lobby");
  OtherTarget* other = Get<OtherTarget>("Lobby");
  ASSERT_TRUE(k && t && other);
  k->onClick.Invoke();
  EXPECT_EQ(t->hits, 2);  // HitWith and the Hit aimed at Target
  EXPECT_EQ(t->lastInt, 3);
  EXPECT_EQ(t->lastText, "go");
  EXPECT_EQ(other->hits, 0);
  k->onValue.Invoke(0.75f);  // no fixed argument: the event's own value goes through
  EXPECT_FLOAT_EQ(t->lastFloat, 0.75f);
}

TEST(MethodTableTest, ArgumentsConvertToTheMethodsType) {
  struct Case {
    EventArg arg;
    int asInt;
    float asFloat;
  };
  // Conversion to int rounds and does not cut off: 2.6f gives 3 and "1.5" gives 2, while as floats
  // they stay 2.6 and 1.5. No argument, or text that is not a number, gives 0.
  const std::vector<Case> cases{
      {std::monostate{}, 0, 0.0f}, {7, 7, 7.0f},         {2.6f, 3, 2.6f},        {true, 1, 1.0f},
      {std::string("12"), 12, 12.0f}, {std::string("1.5"), 2, 1.5f}, {std::string("x"), 0, 0.0f},
  };
  for (auto& c : cases) {
    // Prints which alternative of the variant the argument holds, which is enough to find the
    // failing case.
    EXPECT_EQ(MethodTable::AsInt(c.arg), c.asInt) << c.arg.index();
    EXPECT_FLOAT_EQ(MethodTable::AsFloat(c.arg), c.asFloat) << c.arg.index();
  }
  TestWorld w;
  auto* t = w.Create("T")->AddComponent<Target>();
  EXPECT_TRUE(InvokeMethod(t, "HitWith", 4));
  EXPECT_EQ(t->lastInt, 4);
  // An unknown method and a null target are both answered with false, so the caller learns that
  // nothing was called.
  EXPECT_FALSE(InvokeMethod(t, "Missing", {}));
  EXPECT_FALSE(InvokeMethod(nullptr, "Hit", {}));
}

// --- includes ---

class IncludeTest : public SceneFileTest {
 protected:
  void SetUp() override {
    // The base SetUp comes first because it registers the types and creates the folder this prefab
    // is written to. The index and the argument are both -1 so that a value an override failed to
    // replace stands out from the real ones, which start at 0.
    SceneFileTest::SetUp();
    // The button finds its own label through a path relative to the prefab's root.
    Write("prefabs/ui/RaceButton.json", R"({
      "name": "RaceButton",
      "components": [{"type": "Clicker", "index": -1, "label": {"ref": "./Label"},
                      "onClick": [{"target": "Lobby", "method": "HitWith", "arg": -1}]}],
      "children": [{"name": "Label", "components": [{"type": "Label", "text": "Race", "color": "#FF0000"}]}]
    })");
  }
};

TEST_F(IncludeTest, FiftyButtonsFromOnePrefab) {
  json races = json::array();
  // In nlohmann's brace syntax a list of pairs that begin with a string becomes an object, and any
  // other list an array. The extra braces around the onClick entry therefore make an array holding
  // one object. The key "Label" aims at a child of the prefab, "#Clicker" at a component on its
  // root.
  for (int i = 0; i < 50; ++i) {
    races.push_back({{"include", "prefabs/ui/RaceButton.json"},
                     {"name", "Race" + std::to_string(i)},
                     {"transform", {{"position", {0, i * 10, 0}}}},
                     {"overrides",
                      {{"Label", {{"text", "Race " + std::to_string(i)}}},
                       {"#Clicker",
                        {{"index", i}, {"onClick", {{{"target", "Lobby"}, {"method", "HitWith"}, {"arg", i}}}}}}}}});
  }
  WriteJson("s.json", json{{"objects",
                        {{{"name", "Lobby"}, {"components", {{{"type", "Target"}}}}},
                         {{"name", "Canvas"}, {"children", races}}}}});
  Load("s.json");
  Target* lobby = Get<Target>("Lobby");
  ASSERT_NE(lobby, nullptr);
  ASSERT_EQ(scene().FindPath("Canvas")->children().size(), 50u);
  // Samples the first, one middle and the last button, enough to catch copies that share state or
  // keep the values of the last one loaded.
  for (int i : {0, 17, 49}) {
    SCOPED_TRACE(i);
    std::string path = "Canvas/Race" + std::to_string(i);
    Clicker* b = Get<Clicker>(path);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->index, i);
    EXPECT_EQ(b->gameObject()->transform().localPosition, glm::vec3(0, i * 10, 0));
    Label* l = Get<Label>(path + "/Label");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->text, "Race " + std::to_string(i));
    EXPECT_EQ(l->color, (Color{1, 0, 0, 1}));  // not overridden: the prefab's value
    EXPECT_EQ(b->label.get(), l);              // "./Label" is this instance's own label
    ASSERT_EQ(b->onClick.bindings.size(), 1u);  // the override replaced the prefab's binding
    // Calls through to the one shared Lobby, so lastInt shows that this button passes its own
    // number and not the prefab's -1.
    b->onClick.Invoke();
    EXPECT_EQ(lobby->lastInt, i);
  }
  // Clicker is the counted component in this scene, one per button. A higher count would mean that
  // the prefab itself was woken, or a button twice.
  EXPECT_EQ(g_awakes, 50);
}

TEST_F(IncludeTest, NestedIncludesVariantsAndObjectOverrides) {
  // A variant: a prefab whose root is an include of another.
  Write("prefabs/ui/BigButton.json", R"({
    "include": "prefabs/ui/RaceButton.json", "name": "BigButton",
    "transform": {"scale": 2},
    "overrides": {"Label": {"text": "Big"}},
    "children": [{"name": "Badge", "components": [{"type": "Label", "text": "!"}]}],
    "components": [{"type": "Kitchen", "other": {"ref": "./Badge"}}]
  })");
  // The third layer. The base prefab gives a red label saying "Race", the variant changes the text
  // to "Big", and the scene changes the colour to blue. Both changes must show at the end, so an
  // override replaces just the fields it names.
  Write("s.json", R"({"objects": [
    {"name": "Lobby", "components": [{"type": "Target"}]},
    {"include": "prefabs/ui/BigButton.json", "name": "B",
     "overrides": {"Badge": {"active": false, "text": "?"}, "": {"tag": "Big"}, "Label#Label": {"color": [0, 0, 1]}}}
  ]})");
  Load("s.json");
  GameObject* b = scene().FindPath("B");
  ASSERT_NE(b, nullptr);
  // The empty key addresses the root of the included prefab. Object keys such as "tag" and
  // "active" can stand in an override, next to component fields such as "text" in the Badge entry.
  EXPECT_EQ(b->tag, "Big");
  EXPECT_EQ(b->transform().localScale, glm::vec3(2));
  EXPECT_EQ(Get<Label>("B/Label")->text, "Big");
  EXPECT_EQ(Get<Label>("B/Label")->color, (Color{0, 0, 1, 1}));
  EXPECT_EQ(Get<Label>("B/Badge")->text, "?");
  EXPECT_FALSE(scene().FindPath("B/Badge")->activeSelf());
  // "./Badge" is written in the variant and "./Label" in the prefab it includes, yet both start
  // from the same object, since the variant's root and the included root are one: B in the scene.
  EXPECT_EQ(Get<Kitchen>("B")->other.get(), scene().FindPath("B/Badge"));
  EXPECT_EQ(Get<Clicker>("B")->label.get(), Get<Label>("B/Label"));
}

TEST_F(IncludeTest, OverridingAnArrayOfReferencesReplacesIt) {
  // A holds one reference in "refs" and one in "styles", and B holds one in the second style. The
  // override below replaces both arrays with lists of other lengths.
  Write("prefabs/k.json", R"({"name": "K", "children": [{"name": "A"}, {"name": "B"}],
    "components": [{"type": "Kitchen", "refs": [{"ref": "./A"}],
                    "styles": [{"anchor": {"ref": "./A"}}, {"anchor": {"ref": "./B"}}]}]})");
  Write("s.json", R"({"objects": [{"name": "Other"},
    {"include": "prefabs/k.json", "overrides": {"": {
      "refs": [{"ref": "Other"}, {"ref": "Other"}, {"ref": "Other"}],
      "styles": [{"size": 3}]}}}]})");
  Load("s.json");
  // The include gives no name of its own, so the object keeps the prefab's name, K.
  Kitchen* k = Get<Kitchen>("K");
  ASSERT_NE(k, nullptr);
  ASSERT_EQ(k->refs.size(), 3u);
  for (auto& r : k->refs) EXPECT_EQ(r.get(), scene().FindPath("Other"));
  ASSERT_EQ(k->styles.size(), 1u);
  EXPECT_FLOAT_EQ(k->styles[0].size, 3.0f);
  // The prefab pointed styles[0].anchor at ./A. The new entry does not mention an anchor, so it
  // must be empty; references noted for the old array must not be applied to the new one, nor to a
  // styles[1] that is gone.
  EXPECT_FALSE(k->styles[0].anchor);
}

TEST_F(IncludeTest, InstantiatePlacesTheTemplateAndWakesIt) {
  PrefabRef p = SceneFile::LoadPrefab(dir.string(), "prefabs/ui/RaceButton.json", nullptr);
  ASSERT_TRUE(p);
  // The path is brought to a common form before the lookup, so both spellings yield the same
  // template.
  EXPECT_EQ(SceneFile::LoadPrefab(dir.string(), "prefabs/ui/../ui/RaceButton.json", nullptr), p);  // cached
  // The prefab's onClick names "Lobby", a scene object outside the prefab, so it has to exist
  // before the first copy is made.
  w.Create("Lobby")->AddComponent<Target>();
  GameObject* a = engine().Instantiate(p, glm::vec3(5, 0, 0));
  GameObject* b = engine().Instantiate(p, glm::vec3(9, 0, 0));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->transform().position(), glm::vec3(5, 0, 0));
  EXPECT_EQ(a->GetComponent<Clicker>()->label.get(), a->Find("Label")->GetComponent<Label>());
  EXPECT_EQ(b->GetComponent<Clicker>()->label.get(), b->Find("Label")->GetComponent<Label>());
  // One Clicker per copy. Loading the template, which happened twice above, wakes nothing.
  EXPECT_EQ(g_awakes, 2);
  SceneFile::ClearCache();
  EXPECT_NE(SceneFile::LoadPrefab(dir.string(), "prefabs/ui/RaceButton.json", nullptr), p);
}

TEST_F(IncludeTest, BrokenTemplateInstantiatesNothing) {
  Write("prefabs/broken.json", R"({"name": "X", "components": [{"type": "Clicker", "label": {"ref": "./Nope"}}]})");
  PrefabRef p = SceneFile::LoadPrefab(dir.string(), "prefabs/broken.json", nullptr);
  // Loading succeeds although "./Nope" does not exist: the reference is resolved when a copy is
  // made, so the failure appears at Instantiate, as a null result and a logged error.
  ASSERT_TRUE(p);
  EXPECT_EQ(engine().Instantiate(p), nullptr);
  EXPECT_TRUE(w.log().Contains("prefabs/broken.json:/components/0/label: unresolved reference './Nope'"));
  // Runs a frame so that an Awake that was merely postponed would be counted too.
  w.Frames(1);
  EXPECT_EQ(g_awakes, 0);
  EXPECT_EQ(scene().FindPath("X"), nullptr);
}

// --- errors ---

struct ErrorCase {
  const char* what;
  std::vector<std::pair<const char*, const char*>> files;  // first one is loaded
  // The file the error must name, which is not necessarily the one loaded: a mistake inside an
  // included prefab belongs to the prefab.
  const char* file;
  // A JSON pointer to the faulty value. A slash inside a key is written ~1, so the override key
  // "A/B" appears as "A~1B". An empty pointer stands for the file as a whole, as with a missing
  // file or bad JSON.
  const char* pointer;
  std::vector<const char*> reason;  // each must appear in the reason
};

TEST_F(SceneFileTest, ErrorsNameFilePointerAndReason) {
  // Where an error is placed follows where the mistake was written. A wrong value inside p.json is
  // reported in p.json, while a wrong override of that same prefab is reported in s.json, under
  // "overrides".
  const std::vector<ErrorCase> cases{
      {"unknown component type",
       {{"s.json", R"({"objects": [{"components": [{"type": "Target"}, {"type": "Warp"}]}]})"}},
       "s.json", "/objects/0/components/1/type", {"unknown component type 'Warp'"}},
      {"unknown field",
       {{"s.json", R"({"objects": [{"components": [{"type": "Label", "txt": "a"}]}]})"}},
       "s.json", "/objects/0/components/0/txt", {"unknown field 'txt' on Label", "text, color"}},
      {"unknown field in a record",
       {{"s.json", R"({"objects": [{"components": [{"type": "Kitchen", "style": {"sise": 1}}]}]})"}},
       "s.json", "/objects/0/components/0/style/sise", {"unknown field 'sise'", "size, tint, anchor"}},
      {"unknown object key",
       {{"s.json", R"({"objects": [{"nmae": "A"}]})"}}, "s.json", "/objects/0/nmae", {"unknown key 'nmae'"}},
      {"string where a number is expected",
       {{"s.json", R"({"objects": [{"components": [{"type": "Kitchen", "speed": "fast"}]}]})"}},
       "s.json", "/objects/0/components/0/speed", {"expected a number", "got string \"fast\""}},
      {"fraction where an integer is expected",
       {{"s.json", R"({"objects": [{"components": [{"type": "Kitchen", "count": 2.5}]}]})"}},
       "s.json", "/objects/0/components/0/count", {"expected an integer", "got number 2.5"}},
      {"wrong element in an array",
       {{"s.json", R"({"objects": [{"components": [{"type": "Kitchen", "numbers": [1, true]}]}]})"}},
       "s.json", "/objects/0/components/0/numbers/1", {"expected an integer", "got boolean true"}},
      {"short vector",
       {{"s.json", R"({"objects": [{"components": [{"type": "Kitchen", "offset": [1, 2]}]}]})"}},
       "s.json", "/objects/0/components/0/offset", {"expected [x, y, z]", "got an array"}},
      {"bad colour",
       {{"s.json", R"({"objects": [{"components": [{"type": "Kitchen", "color": "#GG0000"}]}]})"}},
       "s.json", "/objects/0/components/0/color", {"expected a colour"}},
      {"bad transform",
       {{"s.json", R"({"objects": [{"transform": {"position": [1, "2", 3]}}]})"}},
       "s.json", "/objects/0/transform/position", {"expected [x, y, z]"}},
      {"fixed-size table with too many entries",
       {{"s.json", R"({"objects": [{"components": [{"type": "Kitchen", "table": [1, 2, 3, 4]}]}]})"}},
       "s.json", "/objects/0/components/0/table", {"expected an array of 3 entries, got 4"}},
      {"unknown enum name",
       {{"s.json", R"({"objects": [{"components": [{"type": "Kitchen", "modes": ["Fast", "Warp"]}]}]})"}},
       "s.json", "/objects/0/components/0/modes/1", {"unknown value 'Warp'", "allowed: Slow, Fast, Turbo"}},
      {"unresolved reference",
       {{"s.json", R"({"objects": [{"name": "Canvas"}, {"components": [{"type": "Kitchen", "other": {"ref": "Canvas/Lobby/Title"}}]}]})"}},
       "s.json", "/objects/1/components/0/other", {"unresolved reference 'Canvas/Lobby/Title'", "no object 'Lobby' under 'Canvas'"}},
      {"component reference to an object without it",
       {{"s.json", R"({"objects": [{"name": "A"}, {"components": [{"type": "Kitchen", "target": {"ref": "A"}}]}]})"}},
       "s.json", "/objects/1/components/0/target", {"'A' has no Target component"}},
      {"relative path in a scene file",
       {{"s.json", R"({"objects": [{"components": [{"type": "Kitchen", "other": {"ref": "./A"}}]}]})"}},
       "s.json", "/objects/0/components/0/other", {"only works inside a prefab"}},
      {"malformed reference",
       {{"s.json", R"({"objects": [{"components": [{"type": "Kitchen", "other": "A"}]}]})"}},
       "s.json", "/objects/0/components/0/other", {"expected {\"ref\": \"path\"} or null", "got string \"A\""}},
      {"unknown method",
       {{"s.json", R"({"objects": [{"name": "L", "components": [{"type": "Target"}]},
                     {"components": [{"type": "Kitchen", "onClick": [{"target": "L", "method": "Jump"}]}]}]})"}},
       "s.json", "/objects/1/components/0/onClick/0/method", {"unknown method 'Jump' on 'L'"}},
      {"binding without a method",
       {{"s.json", R"({"objects": [{"components": [{"type": "Kitchen", "onClick": [{"target": "L"}]}]}]})"}},
       "s.json", "/objects/0/components/0/onClick/0", {"needs a \"method\""}},
      {"missing scene file", {}, "s.json", "", {"missing file 's.json'"}},
      {"missing include",
       {{"s.json", R"({"objects": [{"include": "prefabs/none.json"}]})"}},
       "s.json", "/objects/0/include", {"missing file 'prefabs/none.json'"}},
      {"missing template",
       {{"s.json", R"({"objects": [{"components": [{"type": "Kitchen", "spawn": {"prefab": "p/none.json"}}]}]})"}},
       "s.json", "/objects/0/components/0/spawn", {"missing file 'p/none.json'"}},
      {"bad JSON", {{"s.json", "{\"objects\": [\n  {\"name\": \"A\",}\n]}"}}, "s.json", "", {"bad JSON", "line 2, column"}},
      {"bad JSON in an include",
       {{"s.json", R"({"objects": [{"include": "p.json"}]})"}, {"p.json", "{\"name\": "}},
       "p.json", "", {"bad JSON", "line 1"}},
      {"error inside an included prefab names the prefab",
       {{"s.json", R"({"objects": [{"include": "p.json"}]})"},
        {"p.json", R"({"children": [{"components": [{"type": "Label", "text": 3}]}]})"}},
       "p.json", "/children/0/components/0/text", {"expected a string, got number 3"}},
      {"override of a missing child",
       {{"s.json", R"({"objects": [{"include": "p.json", "overrides": {"Lable": {"text": "x"}}}]})"},
        {"p.json", R"({"children": [{"name": "Label", "components": [{"type": "Label"}]}]})"}},
       "s.json", "/objects/0/overrides/Lable", {"no object 'Lable' in prefab 'p.json'"}},
      {"override of a field no component has",
       {{"s.json", R"({"objects": [{"include": "p.json", "overrides": {"Label": {"txt": "x"}}}]})"},
        {"p.json", R"({"children": [{"name": "Label", "components": [{"type": "Label"}]}]})"}},
       "s.json", "/objects/0/overrides/Label/txt", {"unknown field 'txt'", "components: Label"}},
      {"ambiguous override",
       {{"s.json", R"({"objects": [{"include": "p.json", "overrides": {"A/B": {"text": "x"}}}]})"},
        {"p.json", R"({"children": [{"name": "A", "children": [{"name": "B",
                      "components": [{"type": "Label"}, {"type": "Shadow"}]}]}]})"}},
       "s.json", "/objects/0/overrides/A~1B/text", {"several components (Label, Shadow)", "'A/B#Label'"}},
      {"override of a missing component",
       {{"s.json", R"({"objects": [{"include": "p.json", "overrides": {"#Clicker": {"index": 1}}}]})"},
        {"p.json", R"({"name": "P"})"}},
       "s.json", "/objects/0/overrides/#Clicker", {"has no component 'Clicker'"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases reuse the names "s.json" and "p.json", and the missing-file case writes nothing at
    // all, so both the old files and their cached parses have to go.
    FreshContent();
    for (auto& [rel, text] : c.files) Write(rel, text);
    std::vector<LoadError> errors = LoadErrors("s.json");
    ASSERT_FALSE(errors.empty());
    bool found = false;
    for (auto& e : errors) {
      // A file may give further errors besides the expected one; they are skipped here and do not
      // fail the case.
      if (e.file != c.file || e.pointer != c.pointer) continue;
      found = true;
      for (const char* part : c.reason) EXPECT_NE(e.reason.find(part), std::string::npos) << e.message();
    }
    // Without a match, prints every error that did come, so a wrong pointer can be seen at once.
    if (!found)
      for (auto& e : errors) ADD_FAILURE() << "want " << c.file << ":" << c.pointer << ", got " << e.message();
  }
}

TEST_F(SceneFileTest, AllErrorsAreCollectedAndNothingWakes) {
  Write("s.json", R"({"objects": [
    {"name": "Good", "components": [{"type": "Kitchen", "count": 1}]},
    {"components": [{"type": "Nope"}, {"type": "Kitchen", "count": "x", "mode": "Warp"}]},
    {"components": [{"type": "Kitchen", "other": {"ref": "Gone"}}]}
  ]})");
  std::vector<LoadError> errors = LoadErrors("s.json");
  std::vector<std::string> pointers;
  for (auto& e : errors) pointers.push_back(e.pointer);
  // One load reports four errors from two objects, so reading goes on after the first: the unknown
  // type does not stop the Kitchen beside it, and that Kitchen reports both of its bad fields.
  EXPECT_EQ(pointers, (std::vector<std::string>{"/objects/1/components/0/type", "/objects/1/components/1/count",
                                                "/objects/1/components/1/mode", "/objects/2/components/0/other"}));
  w.Frames(1);
  EXPECT_EQ(g_awakes, 0);  // a broken file wakes none of its objects, not even the good one
  // The objects already built are taken out of the scene again, so a failed load leaves nothing
  // half finished behind.
  EXPECT_TRUE(scene().roots().empty());
}

TEST_F(SceneFileTest, IncludeCyclesAreErrors) {
  Write("a.json", R"({"name": "A", "children": [{"include": "b.json"}]})");
  Write("b.json", R"({"name": "B", "children": [{"include": "./a.json"}]})");
  Write("self.json", R"({"name": "S", "children": [{"include": "self.json"}]})");
  Write("s.json", R"({"objects": [{"include": "a.json"}, {"include": "self.json"}]})");
  // The scene includes a.json, which includes b.json, which includes a.json again. The error sits
  // on the include that closes the loop, in b.json, and its chain begins at a.json and not at the
  // scene. The "./a.json" in b.json is printed as "a.json", so different spellings cannot hide a
  // cycle.
  std::vector<LoadError> errors = LoadErrors("s.json");
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].message(), "b.json:/children/0/include: include cycle: a.json -> b.json -> a.json");
  EXPECT_EQ(errors[1].message(), "self.json:/children/0/include: include cycle: self.json -> self.json");
}

// --- validation and dump ---

TEST_F(SceneFileTest, ValidateChecksWithoutRunningGameCode) {
  Write("good.json", R"({"objects": [{"name": "T", "components": [{"type": "Target"}]},
    {"components": [{"type": "Kitchen", "target": {"ref": "T"}}]}]})");
  Write("bad.json", R"({"objects": [{"components": [{"type": "Kitchen", "target": {"ref": "T"}, "speed": true}]}]})");
  // A template may point at scene objects it cannot see on its own; its own paths must hold.
  Write("prefab.json", R"({"name": "P", "components": [{"type": "Kitchen", "other": {"ref": "Canvas/Lobby"},
                                                         "target": {"ref": "./Missing"}}]})");
  EXPECT_TRUE(SceneFile::Validate(engine(), "good.json").empty());
  auto bad = SceneFile::Validate(engine(), "bad.json");
  ASSERT_EQ(bad.size(), 2u);
  // "speed" is reported first although the file has it after "target".
  EXPECT_EQ(bad[0].pointer, "/objects/0/components/0/speed");
  EXPECT_EQ(bad[1].pointer, "/objects/0/components/0/target");
  auto prefab = SceneFile::Validate(engine(), "prefab.json");
  // One error and not two: "Canvas/Lobby" may exist in the scene that uses the prefab and is let
  // through, but "./Missing" lies inside the prefab and can be checked now.
  ASSERT_EQ(prefab.size(), 1u);
  EXPECT_EQ(prefab[0].pointer, "/components/0/target");
  EXPECT_EQ(SceneFile::Validate(engine(), "none.json").at(0).reason.rfind("missing file", 0), 0u);
  // Inside an open batch the scratch objects would be woken by someone else's EndBatch.
  engine().BeginBatch();
  auto inBatch = SceneFile::Validate(engine(), "good.json");
  engine().EndBatch();
  // Validate refuses to run here and says so in an ordinary error, even though good.json has
  // nothing wrong with it.
  ASSERT_EQ(inBatch.size(), 1u);
  EXPECT_NE(inBatch[0].reason.find("cannot validate"), std::string::npos);
  // Frames are run before the checks so that a wake-up still waiting from any of the validations
  // would be counted, and scratch objects left in the scene would be found.
  w.Frames(2);
  EXPECT_EQ(g_awakes, 0);
  EXPECT_TRUE(scene().roots().empty());
}

TEST_F(SceneFileTest, DumpWritesWhatLoadReads) {
  Write("prefabs/spawn.json", R"({"name": "Spawned"})");
  // Gives nearly every Kitchen field a value other than its default, so a field that Dump or the
  // loader drops makes the round trip below fail.
  Write("s.json", R"({"objects": [
    {"name": "Canvas", "children": [{"name": "Title", "components": [{"type": "Target"}]}]},
    {"name": "K", "components": [{"type": "Kitchen", "enabled": false, "count": 4, "speed": 1.5, "flag": true,
       "label": "hi", "size2": [1, 2], "offset": [3, 4, 5], "color": [0.5, 0.25, 1, 1], "mode": "Fast",
       "numbers": [1, 2], "bits": [false, true], "modes": ["Turbo"], "words": ["w"],
       "style": {"size": 2, "tint": [1, 1, 1, 0.5], "anchor": {"ref": "Canvas"}},
       "styles": [{"size": 3, "anchor": null}], "other": {"ref": "Canvas/Title"},
       "target": {"ref": "Canvas/Title"}, "refs": [{"ref": "Canvas"}, null],
       "spawn": {"prefab": "prefabs/spawn.json"},
       "onClick": [{"target": "Canvas/Title", "method": "HitWith", "arg": 2}],
       "onValue": [{"target": "Canvas/Title", "method": "SetLevel"}]}]}
  ]})");
  Load("s.json");
  json dumped = SceneFile::Dump(*Get<Kitchen>("K"));
  EXPECT_EQ(dumped["type"], "Kitchen");
  EXPECT_EQ(dumped["mode"], "Fast");
  EXPECT_EQ(dumped["target"], (json{{"ref", "Canvas/Title"}}));
  EXPECT_EQ(dumped["refs"][1], nullptr);

  // Loading the dump gives the same component again.
  json copy = dumped;
  // json::array is spelled out because plain braces around a single json value may be taken as a
  // copy of that value and not as an array of one.
  WriteJson("again.json", json{{"objects", {{{"name", "K2"}, {"components", json::array({copy})}}}}});
  Load("again.json");
  // The references in the copy find Canvas from the first load, as the second load adds to the
  // same scene. The dumps can be equal although the objects are named K and K2, because a dump
  // describes the component and not its object.
  EXPECT_EQ(SceneFile::Dump(*Get<Kitchen>("K2")), dumped);
}

// --- data objects: the same field lists read outside any scene ---

bool ReadInto(Kitchen& k, const json& j, std::vector<LoadError>* errors, const SceneFile::ReadOptions& options = {}) {
  // Passes the field list as a callback, so no scene or engine is involved. The file name and
  // "/sheets/1" are the prefix for errors: a bad "count" is reported at "/sheets/1/count".
  return SceneFile::ReadFields(j, [&k](Fields& f) { k.Describe(f); }, "data/sheets.json", "/sheets/1", errors, options);
}

TEST(ReadFieldsTest, FillsTheListedMembersAndLeavesAbsentOnesAlone) {
  Kitchen k;
  // Set to values that are not the defaults, so the checks can tell a member that was left alone
  // from one that was reset. The record "style" is given with just a size, so its tint must
  // survive as well.
  k.speed = 9.0f;
  k.style.tint = Color{0, 0, 1, 1};
  const json j = json::parse(R"({"count": 4, "offset": [1, 2, 3], "color": "#FF0000", "mode": "Turbo",
                                  "words": ["a", "b"], "table": [5, 6, 7], "style": {"size": 2}})");
  // The list starts with an error from elsewhere. The result must still be true, since it speaks
  // for this read alone and not for the length of the list.
  std::vector<LoadError> errors{{"earlier.json", "", "an earlier problem"}};
  EXPECT_TRUE(ReadInto(k, j, &errors));
  EXPECT_EQ(errors.size(), 1u) << errors.back().message();  // appended to, never cleared
  EXPECT_EQ(k.count, 4);
  EXPECT_FLOAT_EQ(k.speed, 9.0f);
  EXPECT_EQ(k.offset, glm::vec3(1, 2, 3));
  EXPECT_EQ(k.color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(k.mode, Mode::Turbo);
  EXPECT_EQ(k.words, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(k.table, (std::array<int, 3>{5, 6, 7}));
  EXPECT_FLOAT_EQ(k.style.size, 2.0f);
  EXPECT_EQ(k.style.tint, (Color{0, 0, 1, 1}));
}

TEST(ReadFieldsTest, ErrorsNameFilePointerAndReason) {
  struct Case {
    const char* what;
    const char* object;
    const char* pointer;
    std::vector<const char*> reason;  // each must appear in the reason
  };
  // In the escaping case the key "a/b~" becomes "a~1b~0", since ~ is written ~0 and / is written
  // ~1. 1e39 fits a double but not a float, whose largest value is about 3.4e38. Scene references,
  // templates and bindings are refused whatever they hold, even null, as there is no scene to
  // resolve them in.
  const std::vector<Case> cases{
      {"not an object", "[1]", "/sheets/1", {"expected an object, got an array"}},
      {"unknown key", R"({"colour": 1})", "/sheets/1/colour", {"unknown field 'colour' on a sheet", "count, speed"}},
      {"unknown key in a record", R"({"style": {"sise": 1}})", "/sheets/1/style/sise",
       {"unknown field 'sise' on 'style'", "size, tint, anchor"}},
      {"key that needs escaping", R"({"a/b~": 1})", "/sheets/1/a~1b~0", {"unknown field 'a/b~'"}},
      {"fraction for an integer", R"({"count": 2.5})", "/sheets/1/count", {"expected an integer, got number 2.5"}},
      {"number past float range", R"({"speed": 1e39})", "/sheets/1/speed", {"expected a number in float range"}},
      {"short table", R"({"table": [1, 2]})", "/sheets/1/table", {"expected an array of 3 entries, got 2"}},
      {"long table", R"({"table": [1, 2, 3, 4]})", "/sheets/1/table", {"expected an array of 3 entries, got 4"}},
      {"bad table entry", R"({"table": [1, "2", 3]})", "/sheets/1/table/1", {"expected an integer, got string"}},
      {"unknown enum name", R"({"mode": "Warp"})", "/sheets/1/mode", {"unknown value 'Warp'", "Slow, Fast, Turbo"}},
      {"bad colour", R"({"color": "red"})", "/sheets/1/color", {"expected a colour"}},
      {"scene reference", R"({"other": {"ref": "Canvas"}})", "/sheets/1/other",
       {"a scene reference cannot be read from a data file"}},
      {"scene reference in a record", R"({"style": {"anchor": null}})", "/sheets/1/style/anchor",
       {"a scene reference cannot be read"}},
      {"template", R"({"spawn": {"prefab": "p.json"}})", "/sheets/1/spawn", {"a template cannot be read"}},
      {"event bindings", R"({"onClick": []})", "/sheets/1/onClick", {"event bindings cannot be read"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Kitchen k;
    std::vector<LoadError> errors;
    // The text in "what" is how the record is called in messages, as in "unknown field 'colour' on
    // a sheet". A nested record is named after its field instead, as in "on 'style'".
    EXPECT_FALSE(ReadInto(k, json::parse(c.object), &errors, {.what = "a sheet"}));
    // Exactly one, so a mistake is neither reported twice nor followed by others that it caused.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].file, "data/sheets.json");
    EXPECT_EQ(errors[0].pointer, c.pointer);
    for (const char* part : c.reason) EXPECT_NE(errors[0].reason.find(part), std::string::npos) << errors[0].reason;
  }
}

TEST(ReadFieldsTest, ExtraKeysCanBeLeftToTheCallerAndErrorsWithoutAListAreLogged) {
  const json j = json::parse(R"({"count": 3, "id": "x", "style": {"sise": 1}})");
  Kitchen k;
  std::vector<LoadError> errors;
  // The option covers the outermost object only. A caller that reads "id" itself can share the
  // object with this reader, while a misspelt key inside "style" stays an error.
  EXPECT_FALSE(ReadInto(k, j, &errors, {.allowExtraKeys = true}));
  ASSERT_EQ(errors.size(), 1u);  // "id" is the caller's; a nested typo is still caught
  EXPECT_EQ(errors[0].pointer, "/sheets/1/style/sise");
  // The good field is read although the call returns false, so after a failure the members may be
  // partly filled.
  EXPECT_EQ(k.count, 3);

  LogCapture cap;
  // Without a list the errors go to the log, as file, pointer and reason. Extra keys are not
  // allowed this time, so "id" is reported too, and with no "what" given the message speaks of
  // "this record".
  EXPECT_FALSE(ReadInto(k, j, nullptr));
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "data/sheets.json:/sheets/1/id: unknown field 'id' on this record"))
      << cap.Dump();
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "data/sheets.json:/sheets/1/style/sise: unknown field 'sise'"))
      << cap.Dump();
}

}  // namespace
}  // namespace brim
