/*
 * Exposes a level's settings by field name and turns race types into text. Describe hands each
 * listed field to a Fields object under its own name, and gives the two enums a table of names as
 * well. Describe and LevelTypeName share one race type table, so the two cannot disagree.
 */
#include "race/LevelModel.h"

#include "platform/ui/Text.h"

namespace brim {

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// The numbers must match the LevelType enum.
const std::vector<EnumName>& LevelModel::LevelTypeNames() {
  static const std::vector<EnumName> names{
      {"Sprint", 0},         {"Timetrial", 1},      {"Circuit", 2},
      {"Elimination", 3},    {"Boss", 4},           {"CheckpointRush", 5},
      {"DragRace", 6},       {"DriftChallenge", 7}, {"HighwayChase", 8}};
  return names;
}

const char* LevelModel::LevelTypeName(LevelType t) {
  for (auto& n : LevelTypeNames())
    if (n.value == static_cast<int>(t)) return n.name;
  // Reached only by a value that has no entry in the table.
  return "?";
}

void LevelModel::Describe(Fields& f) {
  // These pairs repeat the Chapters enum by hand and must change with it.
  f.Enum("chapter", chapter,
         {{"Chapter1", 0}, {"Chapter2", 1}, {"Chapter3", 2}, {"Chapter4", 3}, {"Chapter5", 4}});
  f.Enum("leveltype", leveltype, LevelTypeNames());
  f.Field("weather", weather);
  f.Field("cash", cash);
  f.Field("tokens", tokens);
  f.Field("playerObj", playerObj);
  f.Field("playerSpawnPoint", playerSpawnPoint);
  f.Field("aiCars", aiCars);
  f.Field("isonlyOneAiCar", isonlyOneAiCar);
  f.Field("aiName", aiName);
  f.Field("aiVehicleName", aiVehicleName);
  f.Field("aiPoints", aiPoints);
  f.Field("bossPrefab", bossPrefab);
  f.Field("racecouter", racecouter);
  f.Field("totalLaps", totalLaps);
  f.Field("redLight", redLight);
  f.Field("greenLight", greenLight);
  f.Field("finishLineCam", finishLineCam);
  f.Field("timeTrialTimer", timeTrialTimer);
  f.Field("remainingTime", remainingTime);
  f.Field("completedtimetrial", completedtimetrial);
  f.Field("isTimeRunning", isTimeRunning);
  f.Field("lutTextureBW", lutTextureBW);
  f.Field("eliminationTimer", eliminationTimer);
}

}  // namespace brim
