/*
 * Checks how the car catalogue is parsed, refused, read from disk and shared through an engine.
 * The first tests work on JSON built in memory: small builders return a valid two-car document,
 * and a test changes just the part it is about before handing it to LoadJson. The ShippedCatalogue
 * fixture loads the real content file before its tests run and holds the figures to ranges and
 * orderings. The last group reaches the catalogue through CarCatalogue::Shared with a TestWorld's
 * engine; there the stored prefs, the content directory or a replacement catalogue are put in
 * place before the first Shared call.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "garage/CarCatalogue.h"
#include "garage/CarData.h"
#include "platform/engine/Log.h"
#include "support/TestWorld.h"

namespace brim {
namespace {

using json = nlohmann::json;

// Builds one stat's five-level tables by stepping from the base. Component(200, 10) gives 200,
// 210, 220, 230, 240 with bonuses 0, 0.5, 1, 1.5, 2. A negative step makes a falling ladder, as
// acceleration needs: 6 down to 4 in steps of 0.5.
json Component(float base, float step) {
  json values = json::array(), bonus = json::array();
  for (int i = 0; i < 5; ++i) {
    values.push_back(base + step * i);
    bonus.push_back(0.5 * i);
  }
  // The current levels are left out, so a loaded component falls back to level 1 unless a test
  // writes them into the document itself.
  return {{"valuesPerLevel", values}, {"minValuesPerLevelToAdd", bonus}, {"upgradeCosts", {0, 100, 200, 300, 400}}};
}

// Returns a car that passes every check, so a failure after one edit comes from that edit. The id
// also feeds the display name and the name texture, which lets tests tell two cars apart by more
// than their id.
json Car(const std::string& id) {
  return {{"id", id},
          {"name", "Car " + id},
          {"bodyColor", "#FF8000"},
          {"physics", {{"massKg", 1400}, {"engineForce", 5000}, {"brakeForce", 6000}, {"grip", 1.2}}},
          {"data",
           {{"isLocked", true},
            {"unlockCost", 2500},
            {"carType", "Hyper"},
            {"unlockedCurrency", "Tokens"},
            {"preReqStageToUnlock", 4},
            {"carNameTexture", "carname/" + id},
            {"carDetailText", "Fast."},
            {"topSpeed", Component(200, 10)},
            {"braking", Component(5, 0.5f)},
            {"handling", Component(6, 0.5f)},
            {"acceleration", Component(6, -0.5f)},
            {"offRoadCapability", Component(4, 0.5f)}}}};
}

// Each call builds a new document, so a test can damage its copy freely. The inner braces turn
// into a JSON array because their elements are objects rather than key and value pairs. The two
// ids must differ, since a repeated id is refused.
json Doc() { return {{"cars", {Car("A"), Car("B")}}}; }

TEST(CarCatalogueTest, ReadsEveryFieldThroughTheEntrysFieldList) {
  CarCatalogue cat;
  std::vector<LoadError> errors;
  // The message is guarded because a failed load with an empty error list would otherwise index
  // past the end of the vector.
  ASSERT_TRUE(cat.LoadJson(Doc(), "cars/test.json", &errors)) << (errors.empty() ? "" : errors[0].message());
  ASSERT_EQ(cat.size(), 2);
  const CarCatalogue::Car& a = *cat.At(0);
  EXPECT_EQ(a.id, "A");
  EXPECT_EQ(a.displayName, "Car A");
  // The hex digits are red, green and blue bytes scaled by 255: FF gives 1, 80 is 128 and gives
  // 128/255, 00 gives 0. Alpha is not written in the file and comes out as 1.
  EXPECT_EQ(a.bodyColor, (Color{1.0f, 128.0f / 255.0f, 0.0f, 1.0f}));
  EXPECT_FLOAT_EQ(a.physics.massKg, 1400);
  EXPECT_FLOAT_EQ(a.physics.engineForce, 5000);
  EXPECT_FLOAT_EQ(a.physics.brakeForce, 6000);
  EXPECT_FLOAT_EQ(a.physics.grip, 1.2f);
  const CarData& d = *a.data;
  EXPECT_TRUE(d.isLocked);
  EXPECT_EQ(d.unlockCost, 2500);
  EXPECT_EQ(d.carType, CarData::CarType::Hyper);
  EXPECT_EQ(d.unlockedCurrency, CarData::unlockTypes::Tokens);
  EXPECT_EQ(d.preReqStageToUnlock, 4);
  EXPECT_EQ(d.carNameTexture, "carname/A");
  EXPECT_EQ(d.carDetailText, "Fast.");
  // Tables are indexed from 0, so the last entry is level 5: 200 + 10 * 4 = 240. The next line
  // falls the same way, 6 - 0.5 * 4 = 4, and the bonus at index 2 is 0.5 * 2 = 1.
  EXPECT_FLOAT_EQ(d.topSpeed.valuesPerLevel[4], 240);
  EXPECT_FLOAT_EQ(d.acceleration.valuesPerLevel[4], 4);
  EXPECT_FLOAT_EQ(d.offRoadCapability.minValuesPerLevelToAdd[2], 1.0f);
  EXPECT_EQ(d.braking.upgradeCosts[3], 300);
  EXPECT_EQ(d.handling.currentLevel, 1);  // levels not authored: the ladder's start
  EXPECT_EQ(cat.carIds(), (std::vector<std::string>{"A", "B"}));
  // Compares pointers, not contents: carData() must hand out the catalogue's own entries, because
  // upgrades made through one of them have to be seen by other holders.
  EXPECT_EQ(cat.carData()[1], cat.At(1)->data);
  EXPECT_EQ(cat.IndexOf("B"), 1);
  EXPECT_EQ(cat.IndexOf("Z"), -1);
  // The list has two cars, so index 2 is the first one past the end. Both it and a negative index
  // give null instead of reading outside the list.
  EXPECT_EQ(cat.At(2), nullptr);
  EXPECT_EQ(cat.At(-1), nullptr);
}

TEST(CarCatalogueTest, AuthoredLevelsAreRead) {
  json doc = Doc();
  doc["cars"][0]["data"]["handling"]["currentLevel"] = 3;
  doc["cars"][0]["data"]["handling"]["currentMinValueLevel"] = 2;
  CarCatalogue cat;
  // Passing null for the error list is allowed; the return value alone then tells whether the
  // document was accepted.
  ASSERT_TRUE(cat.LoadJson(doc, "cars/test.json", nullptr));
  EXPECT_EQ(cat.At(0)->data->handling.currentLevel, 3);
  EXPECT_EQ(cat.At(0)->data->handling.currentMinValueLevel, 2);
}

// Applies one kind of damage at a time to a valid document and looks for an error that names the
// file, the exact JSON pointer and a part of the reason. It also proves that a refused load leaves
// the earlier catalogue in place.
TEST(CarCatalogueTest, BrokenCataloguesNameTheFilePointerAndReason) {
  struct Case {
    const char* name;
    // Edits the document in place. It gets a fresh copy for each case, so the cases do not depend
    // on their order.
    std::function<void(json&)> damage;
    const char* pointer;
    const char* reason;  // substring
  };
  // A missing key is reported at the object that should hold it, such as /cars/0/data/braking
  // without its upgradeCosts. A stray or badly typed key is reported at the key itself, and a bad
  // table entry at its index. New cases need to follow the same rule for their pointer.
  const Case cases[] = {
      {"not a catalogue", [](json& d) { d = json::array(); }, "", "expected a catalogue"},
      {"no cars", [](json& d) { d.erase("cars"); }, "", "needs \"cars\""},
      {"empty list", [](json& d) { d["cars"] = json::array(); }, "/cars", "at least one car"},
      {"stray top-level key", [](json& d) { d["trucks"] = 1; }, "/trucks", "unknown key 'trucks'"},
      {"car not an object", [](json& d) { d["cars"][1] = 7; }, "/cars/1", "expected a car object"},
      {"short table", [](json& d) { d["cars"][0]["data"]["topSpeed"]["valuesPerLevel"].erase(4); },
       "/cars/0/data/topSpeed/valuesPerLevel", "expected an array of 5 entries, got 4"},
      {"long table", [](json& d) { d["cars"][1]["data"]["braking"]["upgradeCosts"].push_back(9); },
       "/cars/1/data/braking/upgradeCosts", "expected an array of 5 entries, got 6"},
      {"table entry not a number", [](json& d) { d["cars"][0]["data"]["handling"]["minValuesPerLevelToAdd"][2] = "x"; },
       "/cars/0/data/handling/minValuesPerLevelToAdd/2", "expected a number"},
      {"missing table", [](json& d) { d["cars"][0]["data"]["braking"].erase("upgradeCosts"); },
       "/cars/0/data/braking", "needs \"upgradeCosts\""},
      {"missing component", [](json& d) { d["cars"][0]["data"].erase("acceleration"); }, "/cars/0/data",
       "needs \"acceleration\""},
      {"unknown car type", [](json& d) { d["cars"][0]["data"]["carType"] = "Truck"; }, "/cars/0/data/carType",
       "unknown value 'Truck' (allowed: Muscle, Sports, Hyper, Suv)"},
      {"unknown currency", [](json& d) { d["cars"][0]["data"]["unlockedCurrency"] = "Gems"; },
       "/cars/0/data/unlockedCurrency", "allowed: Credits, Tokens"},
      {"unknown field", [](json& d) { d["cars"][1]["data"]["topSpeed"]["colour"] = 1; },
       "/cars/1/data/topSpeed/colour", "unknown field 'colour'"},
      {"unknown car key", [](json& d) { d["cars"][0]["price"] = 1; }, "/cars/0/price", "unknown field 'price'"},
      {"price not whole", [](json& d) { d["cars"][0]["data"]["unlockCost"] = 99.5; }, "/cars/0/data/unlockCost",
       "expected an integer, got number 99.5"},
      {"flag not a bool", [](json& d) { d["cars"][0]["data"]["isLocked"] = "yes"; }, "/cars/0/data/isLocked",
       "expected true or false"},
      {"negative price", [](json& d) { d["cars"][0]["data"]["unlockCost"] = -5; }, "/cars/0/data/unlockCost",
       "must not be negative"},
      {"negative upgrade price", [](json& d) { d["cars"][0]["data"]["handling"]["upgradeCosts"][3] = -1; },
       "/cars/0/data/handling/upgradeCosts/3", "must not be negative"},
      {"authored level off the ladder", [](json& d) { d["cars"][0]["data"]["handling"]["currentLevel"] = 6; },
       "/cars/0/data/handling/currentLevel", "must be 1 to 5, got 6"},
      {"missing id", [](json& d) { d["cars"][0].erase("id"); }, "/cars/0", "needs \"id\""},
      {"empty id", [](json& d) { d["cars"][0]["id"] = ""; }, "/cars/0/id", "must not be empty"},
      {"duplicate id", [](json& d) { d["cars"][1]["id"] = "A"; }, "/cars/1/id", "duplicate car id 'A'"},
      {"bad colour", [](json& d) { d["cars"][0]["bodyColor"] = "orange"; }, "/cars/0/bodyColor", "expected a colour"},
      {"weightless car", [](json& d) { d["cars"][0]["physics"]["massKg"] = 0; }, "/cars/0/physics/massKg",
       "must be above 0"},
  };
  for (const Case& c : cases) {
    json doc = Doc();
    c.damage(doc);
    CarCatalogue cat;
    // Loads a valid catalogue first, so there is something to lose when the damaged one is
    // refused. The ids A and B are checked again at the end of the case.
    ASSERT_TRUE(cat.LoadJson(Doc(), "cars/x.json", nullptr));
    std::vector<LoadError> errors;
    EXPECT_FALSE(cat.LoadJson(doc, "cars/broken.json", &errors)) << c.name;
    bool found = false;
    // One matching error is enough; others may stand beside it, since the damage can trip more
    // than one check. The pointer must match exactly, the reason just has to contain the text.
    for (const LoadError& e : errors)
      found |= e.file == "cars/broken.json" && e.pointer == c.pointer && e.reason.find(c.reason) != std::string::npos;
    // Joins all messages so that a failing case shows what was reported in place of the wanted
    // error.
    std::string all;
    for (const LoadError& e : errors) all += "\n  " + e.message();
    EXPECT_TRUE(found) << c.name << ": want " << c.pointer << ": " << c.reason << "; got" << all;
    // A refused file changes nothing that was loaded before.
    EXPECT_EQ(cat.carIds(), (std::vector<std::string>{"A", "B"})) << c.name;
  }
}

TEST(CarCatalogueTest, FilesThatCannotBeReadAreReported) {
  const auto dir = std::filesystem::temp_directory_path() / "brim_catalogue_test";
  std::filesystem::create_directories(dir / "cars");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before LoadFile opens it. The JSON stops in mid-array and cannot be parsed.
  std::ofstream(dir / "cars/bad.json") << "{\"cars\": [";
  CarCatalogue cat;
  std::vector<LoadError> errors;
  EXPECT_FALSE(cat.LoadFile(dir.string(), "cars/bad.json", &errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].file, "cars/bad.json");
  EXPECT_NE(errors[0].reason.find("not valid JSON"), std::string::npos) << errors[0].reason;

  // Validate returns its errors as a list and needs no catalogue object. The error carries the
  // relative name it was given, not the full path in the temporary directory.
  errors = CarCatalogue::Validate(dir.string(), "cars/none.json");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].file, "cars/none.json");
  EXPECT_EQ(errors[0].reason, "cannot open the file");
  std::filesystem::remove_all(dir);
}

// --- the shipped catalogue ---

class ShippedCatalogue : public ::testing::Test {
 protected:
  // Turns each load error into a test failure with its own message, so a broken content file is
  // explained in whichever test runs. The result is kept for the test that checks it.
  void SetUp() override {
    std::vector<LoadError> errors;
    ok = cat.LoadFile(BRIM_CONTENT_DIR, CarCatalogue::kFile, &errors);
    for (const LoadError& e : errors) ADD_FAILURE() << e.message();
  }
  // The stat at a level with the bonus of the same level applied. Levels count from 1 to 5 and are
  // not checked here. With Component(200, 10), level 3 gives 220 + 1 = 221. Acceleration is a
  // time, where less is better, so its bonus is subtracted: Component(6, -0.5f) at level 3 gives 5
  // - 1 = 4.
  static float Figure(const CarData::CarComponent& c, int level, bool subtract) {
    float v = c.valuesPerLevel[level - 1], b = c.minValuesPerLevelToAdd[level - 1];
    return subtract ? v - b : v + b;
  }
  CarCatalogue cat;
  bool ok = false;
};

TEST_F(ShippedCatalogue, LoadsAndPassesTheContentCheck) {
  EXPECT_TRUE(ok);
  EXPECT_TRUE(CarCatalogue::Validate(BRIM_CONTENT_DIR, CarCatalogue::kFile).empty());
}

TEST_F(ShippedCatalogue, TenCarsOfAllFourTypesWithDistinctIds) {
  ASSERT_EQ(cat.size(), 10);
  // Sets drop duplicates, so their sizes after the loop count distinct values: ten ids and ten
  // names mean that no two cars share either.
  std::set<CarData::CarType> types;
  std::set<std::string> ids, names;
  for (const auto& car : cat.cars()) {
    types.insert(car.data->carType);
    EXPECT_FALSE(car.id.empty());
    // The id is the front part of the stored keys, as in AlleyCatTopSpeedLevels.
    EXPECT_EQ(car.id.find(' '), std::string::npos) << car.id;
    ids.insert(car.id);
    names.insert(car.displayName);
    EXPECT_FALSE(car.data->carDetailText.empty()) << car.id;
    EXPECT_FALSE(car.data->carNameTexture.empty()) << car.id;
  }
  EXPECT_EQ(types.size(), 4u);
  EXPECT_EQ(ids.size(), 10u);
  EXPECT_EQ(names.size(), 10u);
}

TEST_F(ShippedCatalogue, FirstThreeCarsAreOpenAndTheRestUnlockAlongTheCareer) {
  ASSERT_EQ(cat.size(), 10);
  std::set<CarData::unlockTypes> currencies;
  // Starting at 0 makes the strict comparison below also demand a stage of at least 1 from the
  // first locked car. After that each stage must be higher than the one before it.
  int lastStage = 0;
  for (int i = 0; i < cat.size(); ++i) {
    const CarData& d = *cat.At(i)->data;
    EXPECT_EQ(d.isLocked, i > 2) << i;
    if (i <= 2) {
      EXPECT_EQ(d.preReqStageToUnlock, 0) << i;
      continue;
    }
    EXPECT_GT(d.unlockCost, 0) << i;
    EXPECT_GT(d.preReqStageToUnlock, lastStage) << i;
    EXPECT_LE(d.preReqStageToUnlock, 11) << i << ": chapter 1 unlocks at most 11 races";
    lastStage = d.preReqStageToUnlock;
    currencies.insert(d.unlockedCurrency);
  }
  EXPECT_EQ(currencies.size(), 2u) << "locked cars use both credits and tokens";
}

TEST_F(ShippedCatalogue, StatsStayOnTheirScales) {
  for (const auto& car : cat.cars()) {
    const CarData& d = *car.data;
    // The highest top speed a car can reach, with both the level and the bonus at 5. It must lie
    // between 150 and 330.
    const float top = Figure(d.topSpeed, 5, false);
    EXPECT_GE(top, 150.0f) << car.id;
    EXPECT_LE(top, 330.0f) << car.id;
    for (int level = 1; level <= 5; ++level) {
      // Paired components climb together, so level L of one meets bonus level L of the other.
      for (const CarData::CarComponent* c : {&d.handling, &d.offRoadCapability, &d.braking}) {
        EXPECT_GE(Figure(*c, level, false), 0.0f) << car.id;
        EXPECT_LE(Figure(*c, level, false), 10.0f) << car.id << " level " << level;
      }
      EXPECT_GT(Figure(d.acceleration, level, true), 0.0f) << car.id;
      // Level 1 has no level below it to compare with. From level 2 on, acceleration must fall
      // both as a bare table value and with its bonus, while top speed with its bonus must rise.
      if (level > 1) {
        EXPECT_LT(d.acceleration.valuesPerLevel[level - 1], d.acceleration.valuesPerLevel[level - 2]) << car.id;
        EXPECT_LT(Figure(d.acceleration, level, true), Figure(d.acceleration, level - 1, true)) << car.id;
        EXPECT_GT(Figure(d.topSpeed, level, false), Figure(d.topSpeed, level - 1, false)) << car.id;
      }
    }
    for (const CarData::CarComponent* c :
         {&d.topSpeed, &d.acceleration, &d.handling, &d.offRoadCapability, &d.braking}) {
      EXPECT_EQ(c->upgradeCosts[0], 0) << car.id << ": level 1 is never bought";
      for (int k = 2; k < 5; ++k) EXPECT_GT(c->upgradeCosts[k], c->upgradeCosts[k - 1]) << car.id;
      EXPECT_EQ(c->currentLevel, 1) << car.id;
      EXPECT_EQ(c->currentMinValueLevel, 1) << car.id;
    }
  }
}

TEST_F(ShippedCatalogue, TheFirstCarIsTheSlowestAndTheLastTheFastest) {
  ASSERT_EQ(cat.size(), 10);
  // The size check above keeps At(0) and At(9) from being null. Cars are compared fully upgraded,
  // and ties with the first or last car are accepted.
  float first = Figure(cat.At(0)->data->topSpeed, 5, false), last = Figure(cat.At(9)->data->topSpeed, 5, false);
  for (const auto& car : cat.cars()) {
    EXPECT_GE(Figure(car.data->topSpeed, 5, false), first) << car.id;
    EXPECT_LE(Figure(car.data->topSpeed, 5, false), last) << car.id;
  }
}

// --- the run-wide catalogue ---

// Each test's engine starts without a catalogue of its own.
class SharedCatalogue : public ::testing::Test {};

TEST_F(SharedCatalogue, GarageAndRaceSeeTheSameEntries) {
  TestWorld world;
  // Asks for the entries twice, as two separate users would. The vectors are different objects,
  // but the pointers in them must be equal.
  auto garage = CarCatalogue::Shared(world.engine()).carData();
  auto race = CarCatalogue::Shared(world.engine()).carData();
  ASSERT_EQ(garage.size(), 10u);
  for (size_t i = 0; i < garage.size(); ++i) EXPECT_EQ(garage[i].get(), race[i].get()) << i;
  // Raises top speed on the third car to level 2 and the bonus level of its paired stat,
  // acceleration, to 2 as well. The change is then read through the other vector and through a new
  // Shared call.
  garage[2]->UpgradeWithPair(0);
  EXPECT_EQ(race[2]->topSpeed.currentLevel, 2);
  EXPECT_EQ(CarCatalogue::Shared(world.engine()).At(2)->data->acceleration.currentMinValueLevel, 2);
}

// Upgrades bought in an earlier run reach the race even when the garage is not opened first.
TEST_F(SharedCatalogue, EntriesStartFromTheStoredLevelsAndLocks) {
  TestWorld world;
  // These keys are the car id followed by the stat and the kind of level. They are stored before
  // the first Shared call, which is what applies them to the entries. Braking has no key here and
  // stays at level 1.
  world.prefs().SetInt("AlleyCatTopSpeedLevels", 3);
  world.prefs().SetInt("AlleyCatAccelerationMinValueLevel", 3);
  world.prefs().SetInt("BlacktopBruiserIsLocked", 0);
  const CarCatalogue& cat = CarCatalogue::Shared(world.engine());
  const CarData& alley = *cat.At(cat.IndexOf("AlleyCat"))->data;
  EXPECT_EQ(alley.topSpeed.currentLevel, 3);
  EXPECT_EQ(alley.acceleration.currentMinValueLevel, 3);
  EXPECT_EQ(alley.braking.currentLevel, 1);
  EXPECT_FALSE(cat.At(cat.IndexOf("BlacktopBruiser"))->data->isLocked);
  EXPECT_TRUE(cat.At(cat.IndexOf("StreetWraith"))->data->isLocked) << "no stored flag: as authored";
}

TEST_F(SharedCatalogue, ABrokenFileIsLoggedAndLeavesNoCars) {
  const auto dir = std::filesystem::temp_directory_path() / "brim_catalogue_shared";
  std::filesystem::create_directories(dir / "cars");
  // This is valid JSON with a car that lacks its other keys, so it is the content check that
  // refuses it, not the parser.
  std::ofstream(dir / "cars/catalogue.json") << R"({"cars": [{"id": "X"}]})";
  TestWorld world;
  world.engine().SetContentDir(dir.string());
  // A failed load still yields a catalogue to refer to, one without cars. Callers have to cope
  // with an empty list; the cause is in the log as file, pointer and reason.
  EXPECT_TRUE(CarCatalogue::Shared(world.engine()).empty());
  EXPECT_TRUE(world.log().Contains(LogLevel::Error, "The car catalogue could not be loaded")) << world.log().Dump();
  EXPECT_TRUE(world.log().Contains("cars/catalogue.json:/cars/0: a car needs \"name\"")) << world.log().Dump();
  std::filesystem::remove_all(dir);
}

TEST_F(SharedCatalogue, TestsCanInstallTheirOwn) {
  TestWorld world;
  CarCatalogue mine;
  ASSERT_TRUE(mine.LoadJson(Doc(), "cars/test.json", nullptr));
  // The catalogue is moved in, so the local one must not be used afterwards. Shared then returns
  // the two test cars in place of the shipped ten.
  CarCatalogue::SetShared(world.engine(), std::move(mine));
  EXPECT_EQ(CarCatalogue::Shared(world.engine()).carIds(), (std::vector<std::string>{"A", "B"}));
}

}  // namespace
}  // namespace brim
