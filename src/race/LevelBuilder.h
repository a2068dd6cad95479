#pragma once
// Builds a level's world from its track file when the level template wakes: the road (the
// track builder), the route checkpoints across the road, the grid with the player's spawn
// point and the opponents, the start lights, the finish camera and the finish triggers the
// race type needs. It fills the level's LevelModel references (spawn point, opponents,
// lights, finish camera) and the PositionManager's cars (a placeholder for the player's car
// at index 0, then the opponents).
//
// Put it first on the level's root object, so the level's other components wake to a
// finished world. The track geometry is in world coordinates: keep the level at the origin.
//
// Along the track (s = metres from the track's start):
//   open track:   grid | start line | checkpoint 0 ... checkpoint N-1 | finish | end walls
//   closed track: grid | start line = finish | lap switch | checkpoint 0 ... N-1 | (grid)
// On a closed track the finish object stays hidden until the lap switch shows it in the
// last lap; the last checkpoint sits before the grid, so a lap is counted before the line.
//
// Opponents wait on the grid with their engines off until the race rules release them.
//
// A broken track builds nothing: the error names the file.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "race/LevelModel.h"

namespace brim {

class TrackGeometry;
class CarController;

class LevelBuilder : public Component {
  BRIM_COMPONENT(LevelBuilder)
 public:
  // Which finish trigger the level gets. Auto picks by race type: a sprint line for
  // sprints, none for eliminations, the any-race finish line for the rest. Where it goes
  // follows the track: near the end of an open track, on the start line (shown for the
  // last lap) of a closed one.
  enum class FinishKind { Auto = 0, None = 1, SprintLine = 2, FinishLine = 3 };

  struct Opponent {
    std::string name;         // object name, "Driver + Car"
    PrefabRef car;            // a player car template, turned into an opponent
    float topSpeed = 150.0f;  // km/h before the difficulty adjustment
    float lane = 0.0f;        // grid column in lanes right of the centre line (negative: left)
    int row = 0;              // grid row, 0 = front
    float cornerGrip = 0.72f; // share of the tyres' grip this driver corners with at topSpeed
    void Describe(Fields& f);
  };

  static constexpr const char* kCheckpointName = "Checkpoint";
  static constexpr const char* kCheckpointTag = "Checkpoint";
  static constexpr float kGridGap = 6.0f;  // front row's distance behind the start line

  std::string track;            // content path, "tracks/race2_neon_district_circuit.json"
  int checkpointCount = 8;      // route checkpoints per lap (at least 2)
  float startDistance = -1.0f;  // start line, metres along the track; < 0: 0 on a closed
                                // track, just ahead of the grid on an open one
  float gridSpacing = 9.0f;     // metres between grid rows
  float laneWidth = 4.0f;       // metres between grid columns
  float playerLane = 0.0f;
  int playerRow = 0;
  std::vector<Opponent> opponents;
  FinishKind finishKind = FinishKind::Auto;
  float finishDistance = 30.0f;  // open track: finish line this far before the road ends
  float swapDistance = 15.0f;    // closed track: lap switch this far after the start line
  bool checkpointMarkers = false;  // glowing posts at each checkpoint (checkpoint rush)
  Color roadColor{0.22f, 0.22f, 0.25f, 1.0f};
  Color wallColor{0.75f, 0.2f, 0.2f, 1.0f};
  Color groundColor{0.25f, 0.4f, 0.22f, 1.0f};

  void Describe(Fields& f) override;
  void Awake() override;

  // Builds once; false (error logged) when the track is missing or broken, or its grid
  // cannot hold the cars.
  bool Build();
  bool built() const { return built_; }
  // Why this level could not be built, when it was not.
  const std::string& buildError() const { return buildError_; }

  // What keeps the level's cars from fitting the grid of a track of `length` metres and
  // `width` metres of road: more cars than grid places (rows that fit in half the track,
  // columns that fit across the road), or a car on a row beyond them. Empty when they fit.
  std::vector<std::string> GridProblems(float length, float width) const;
  // The checks of Build() without building: the track file loads and the grid holds the cars.
  std::vector<std::string> Check(const std::string& contentDir) const;

  // --- what was built (for the race code's tests and tools) ---
  GameObject* trackObject() const { return track_.get(); }
  const TrackGeometry* geometry() const;
  float startLine() const { return startS_; }
  // Arc length of the finish trigger; -1 when the level has none.
  float finishLine() const { return finishS_; }
  FinishKind resolvedFinish() const { return resolved_; }
  GameObject* finishObject() const { return finish_.get(); }
  GameObject* lapSwitchObject() const { return lapSwitch_.get(); }
  GameObject* startObject() const { return start_.get(); }
  const std::vector<Ref<GameObject>>& opponentCars() const { return cars_; }
  // Arc lengths of the route checkpoints, by index.
  const std::vector<float>& checkpointStations() const { return stations_; }

  // What is wrong with this level's layout on track g, one message each: a grid wider than
  // the road, a car placed off the road, checkpoints out of route order or too far apart.
  // Empty when the level can race.
  std::vector<std::string> LayoutProblems(const TrackGeometry& g) const;

  // The finish a race type gets when the level leaves it to Auto.
  static FinishKind FinishFor(LevelModel::LevelType type);
  static const std::vector<EnumName>& FinishKindNames();

 private:
  float Wrap(float s) const;
  std::string buildError_;
  GameObject* Place(const std::string& name, GameObject* parent, float s, float lateral, float lift = 0.0f);
  GameObject* Trigger(const std::string& name, GameObject* parent, float s, float depth);
  void BuildCheckpoints(GameObject* root);
  float StartOn(const TrackGeometry& g) const;
  std::vector<float> Stations(const TrackGeometry& g, float startS) const;
  void BuildGrid(GameObject* root, LevelModel* model);
  void BuildStart(GameObject* root);
  void BuildFinish(GameObject* root, LevelModel::LevelType type);
  void BuildFinishCamera(GameObject* root, LevelModel* model);
  void Gantry(GameObject* at, bool chequered);
  GameObject* MakeOpponent(const Opponent& spec, GameObject* parent, int index);
  int MaxRow() const;

  bool built_ = false;
  Ref<GameObject> track_, start_, finish_, lapSwitch_;
  std::vector<Ref<GameObject>> cars_;
  std::vector<float> stations_;
  std::shared_ptr<const TrackGeometry> geom_;  // shared with the track's racing line
  float startS_ = 0.0f, finishS_ = -1.0f;
  FinishKind resolved_ = FinishKind::None;
};

}  // namespace brim
