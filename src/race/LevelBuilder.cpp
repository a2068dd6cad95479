/*
 * Builds a playable level from a track file: road, checkpoints, starting grid, opponents, start
 * and finish lines and a finish camera. Awake runs Build, which loads the track, rejects a grid
 * that does not fit, then places everything by distance along the centre line and sideways offset.
 * The shared geometry, the start distance and the finish distance are set along the way and read
 * by the later steps, so their order matters. Check, GridProblems and LayoutProblems report on a
 * level's settings without creating objects.
 */
#include "race/LevelBuilder.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "garage/CarPerformance.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneView.h"
#include "platform/physics/BoxCollider.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/AIDriver.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/RacingLine.h"
#include "platform/vehicle/TrackBuilder.h"
#include "platform/vehicle/TrackGeometry.h"
#include "race/ChangedStartPointToFinishPoint.h"
#include "race/CheckPoint.h"
#include "race/FinishLineSprint.h"
#include "race/FinishLineTT.h"
#include "race/LapSystem.h"
#include "race/LevelController.h"
#include "race/LevelModel.h"
#include "race/PositionManager.h"
#include "race/RaceWeather.h"
#include "race/VehiclePosition.h"

namespace brim {
namespace {

constexpr float kTriggerHeight = 6.0f;
constexpr float kCheckpointDepth = 3.0f;
constexpr float kFirstCheckpointAhead = 5.0f;  // checkpoint 0, past the start line
constexpr float kLastCheckpointBeforeFinish = 8.0f;  // open tracks: leaves a frame to rank
constexpr float kGridClearance = 10.0f;  // closed tracks: last checkpoint before the back row
constexpr float kCarLength = 4.6f;
constexpr float kCarHalfWidth = 1.1f;

// Rotation whose +Z looks along `dir`, +Y as close to `up` as it can be.
glm::quat LookRotation(glm::vec3 dir, glm::vec3 up) {
  // Builds an orthonormal basis: x is perpendicular to up and z, and y is recomputed from both, so
  // up need not be square to dir. For dir (0,0,1) and up (0,1,0) the result is the identity
  // rotation. dir must not be zero, since it is normalized first.
  const glm::vec3 z = glm::normalize(dir);
  glm::vec3 x = glm::cross(up, z);
  // When dir is parallel to up the cross product vanishes, and normalizing it would give NaN; a
  // fixed axis stands in.
  if (glm::length(x) < 1e-4f) x = glm::vec3(1, 0, 0);
  x = glm::normalize(x);
  const glm::vec3 y = glm::cross(z, x);
  return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

// pos and scale are local to parent, so a part keeps its place on a tilted or banked gantry or
// trigger.
MeshRenderer* Shape(Engine& e, const std::string& name, GameObject* parent, const char* primitive, glm::vec3 pos,
                    glm::vec3 scale, Color color, bool unlit = false) {
  GameObject* o = e.CreateObject(name, parent);
  o->transform().localPosition = pos;
  o->transform().localScale = scale;
  auto* mr = o->AddComponent<MeshRenderer>();
  mr->primitive = primitive;
  mr->material.color = color;
  mr->material.unlit = unlit;
  return mr;
}

const Color kPost{0.15f, 0.15f, 0.18f, 1.0f};
const Color kBanner{0.95f, 0.95f, 0.95f, 1.0f};
const Color kBlack{0.05f, 0.05f, 0.06f, 1.0f};
const Color kRed{1.0f, 0.12f, 0.1f, 1.0f};
const Color kGreen{0.15f, 1.0f, 0.3f, 1.0f};
const Color kGold{1.0f, 0.84f, 0.0f, 1.0f};

}  // namespace

void LevelBuilder::Opponent::Describe(Fields& f) {
  f.Field("name", name);
  f.Field("car", car);
  f.Field("topSpeed", topSpeed);
  f.Field("lane", lane);
  f.Field("row", row);
  f.Field("cornerGrip", cornerGrip);
}

const std::vector<EnumName>& LevelBuilder::FinishKindNames() {
  static const std::vector<EnumName> names{{"Auto", 0}, {"None", 1}, {"SprintLine", 2}, {"FinishLine", 3}};
  return names;
}

void LevelBuilder::Describe(Fields& f) {
  f.Field("track", track);
  f.Field("checkpointCount", checkpointCount);
  f.Field("startDistance", startDistance);
  f.Field("gridSpacing", gridSpacing);
  f.Field("laneWidth", laneWidth);
  f.Field("playerLane", playerLane);
  f.Field("playerRow", playerRow);
  f.Field("opponents", opponents);
  f.Enum("finishKind", finishKind, FinishKindNames());
  f.Field("finishDistance", finishDistance);
  f.Field("swapDistance", swapDistance);
  f.Field("checkpointMarkers", checkpointMarkers);
  f.Field("roadColor", roadColor);
  f.Field("wallColor", wallColor);
  f.Field("groundColor", groundColor);
}

// Only sprints and eliminations are special; every other level type falls to the default and gets
// the lap-style finish line.
LevelBuilder::FinishKind LevelBuilder::FinishFor(LevelModel::LevelType type) {
  switch (type) {
    case LevelModel::LevelType::Sprint: return FinishKind::SprintLine;
    case LevelModel::LevelType::Elimination: return FinishKind::None;  // eliminations end it
    default: return FinishKind::FinishLine;
  }
}

// Null until Build has accepted the track and its grid.
const TrackGeometry* LevelBuilder::geometry() const { return geom_.get(); }

void LevelBuilder::Awake() { Build(); }

// Brings a distance onto the track. On a closed 1000 m track -20 becomes 980 and 1015 becomes 15;
// on an open one they clamp to 0 and 1000. Before the geometry exists the value comes back
// unchanged.
float LevelBuilder::Wrap(float s) const {
  if (!geom_) return s;
  const float L = geom_->length();
  if (!geom_->closed()) return std::clamp(s, 0.0f, L);
  s = std::fmod(s, L);
  return s < 0.0f ? s + L : s;
}

// Never below 0, so negative rows count as the front row, matching the max(row, 0) used when cars
// are placed.
int LevelBuilder::MaxRow() const {
  int r = std::max(playerRow, 0);
  for (const Opponent& o : opponents) r = std::max(r, o.row);
  return r;
}

namespace {
constexpr float kCarWidth = 2.2f;  // a grid column needs this much road besides the lane gap
}  // namespace

std::vector<std::string> LevelBuilder::GridProblems(float length, float width) const {
  std::vector<std::string> out;
  // The grid may take up to half the track: more and a closed track's grid reaches round to
  // the cars' own start, an open one's leaves no road to race on.
  const float usable = length * 0.5f - kGridGap - kCarLength;
  // Rows are counted from 0, hence the + 1: 95 m usable at 10 m spacing gives floor(9.5) + 1 = 10
  // rows. A spacing of zero or less would break the division, so it yields a single row, and a
  // track too short for one car yields none.
  const int rows = usable < 0.0f || gridSpacing <= 0.0f ? (usable < 0.0f ? 0 : 1)
                                                        : static_cast<int>(std::floor(usable / gridSpacing)) + 1;
  // Columns are counted the same way: a 12 m road with 3 m lanes leaves 9.8 m beside the first
  // car, so floor(3.27) + 1 = 4 columns.
  const int columns = laneWidth <= 0.0f || width < kCarWidth
                          ? (width < kCarWidth ? 0 : 1)
                          : static_cast<int>(std::floor((width - kCarWidth) / laneWidth)) + 1;
  const long long places = static_cast<long long>(rows) * columns;
  const long long cars = static_cast<long long>(opponents.size()) + 1;
  // Too many cars for the whole grid is reported alone, since per-row messages would add nothing
  // to it.
  if (cars > places) {
    out.push_back(fmt::format("{} opponents and the player need {} grid places; the track ({} m long, {} m wide) "
                              "holds {} ({} rows of {})",
                              opponents.size(), cars, static_cast<int>(length), static_cast<int>(width), places, rows,
                              columns));
    return out;
  }
  // Only the upper end is tested, because placement treats a negative row as row 0.
  auto rowCheck = [&](int row, const std::string& who) {
    if (row >= rows)
      out.push_back(fmt::format("{} is on grid row {}; the track's grid has rows 0 to {}", who, row, rows - 1));
  };
  rowCheck(playerRow, "the player");
  for (size_t i = 0; i < opponents.size(); ++i)
    rowCheck(opponents[i].row, fmt::format("opponent {} ('{}')", i, opponents[i].name));
  return out;
}

// A dry run of the tests that stop Build: it loads the file and computes the geometry but makes no
// objects. An empty list means the track loads and the grid fits; layout warnings are not
// included. contentDir, when given, is put before the track path.
std::vector<std::string> LevelBuilder::Check(const std::string& contentDir) const {
  if (track.empty()) return {"no track file is named (\"track\" is empty)"};
  TrackDesc desc;
  TrackError err;
  const std::string full = contentDir.empty() ? track : contentDir + "/" + track;
  if (!LoadTrackFile(full, desc, err)) return {"track '" + track + "': " + err.reason};
  auto geometry = TrackGeometry::Build(desc, &err);
  if (!geometry) return {"track '" + track + "': " + err.reason};
  return GridProblems(geometry->length(), geometry->width());
}

// Returns true at once when the level already stands, so a second call cannot duplicate it. A
// failure records its reason in buildError_, removes the half-made track object and leaves built_
// false, so a later call tries again.
bool LevelBuilder::Build() {
  if (built_) return true;
  GameObject* root = gameObject();
  if (track.empty()) {
    buildError_ = "no track file is named";
    Log::Error("[LevelBuilder] {}: no track file given; the level is not built", root->name);
    return false;
  }
  GameObject* trackObj = engine().CreateObject("Track", root);
  auto* tb = trackObj->AddComponent<TrackBuilder>();
  tb->roadColor = roadColor;
  tb->wallColor = wallColor;
  tb->groundColor = groundColor;
  // The lobby's weather shows in the race: a wet road in the rain, and the sky, light and fog.
  if (auto* levelModel = root->GetComponent<LevelModel>()) tb->roadColor = RaceWeather::Road(levelModel->weather, roadColor);
  if (!root->GetComponent<RaceWeather>()) root->AddComponent<RaceWeather>();
  if (!tb->BuildFile(track) || !tb->racingLine() || !tb->racingLine()->valid()) {
    buildError_ = "the track '" + track + "' could not be loaded";
    Log::Error("[LevelBuilder] {}: track '{}' could not be built; the level has no road, checkpoints or cars",
               root->name, track);
    engine().Destroy(trackObj);
    return false;
  }
  if (auto problems = GridProblems(tb->racingLine()->shared()->length(), tb->racingLine()->shared()->width());
      !problems.empty()) {
    for (const std::string& p : problems) Log::Error("[LevelBuilder] {}: {}; the level is not built", root->name, p);
    buildError_ = problems.front();
    engine().Destroy(trackObj);
    return false;
  }
  // Kept only after every fatal test has passed, so a rejected track leaves neither member
  // pointing at the destroyed object.
  track_ = trackObj;
  geom_ = tb->racingLine()->shared();

  LevelModel* model = root->GetComponent<LevelModel>();
  // Without a LevelModel the level is treated as a sprint.
  const LevelModel::LevelType type = model ? model->leveltype : LevelModel::LevelType::Sprint;
  const float L = geom_->length();
  startS_ = StartOn(*geom_);
  // Unlike the grid problems above, these are only logged and the level is still built.
  for (const std::string& problem : LayoutProblems(*geom_))
    Log::Warning("[LevelBuilder] {}: {}", root->name, problem);

  // Everything below wakes together once its fields are set, the way a loaded file does.
  engine().BeginBatch();
  // The order carries data: BuildFinish hands the start_ made by BuildStart to the lap switch, and
  // BuildFinishCamera aims at the finishS_ that BuildFinish sets. All of them need geom_ and
  // startS_.
  BuildCheckpoints(root);
  BuildGrid(root, model);
  BuildStart(root);
  BuildFinish(root, type);
  BuildFinishCamera(root, model);
  engine().EndBatch();

  built_ = true;
  Log::Info("[LevelBuilder] {}: {} m of {} road, {} checkpoints, {} opponents", root->name, static_cast<int>(L),
            geom_->closed() ? "closed" : "open", stations_.size(), cars_.size());
  return true;
}

// The lift goes along the road's own up direction, not the world's, so objects stand off a banked
// or sloping surface correctly. s may lie outside the track, as grid places behind a start at 0
// do; Wrap brings it back.
GameObject* LevelBuilder::Place(const std::string& name, GameObject* parent, float s, float lateral, float lift) {
  const Placement p = geom_->PlaceAlong(Wrap(s), lateral);
  GameObject* o = engine().CreateObject(name, parent);
  o->transform().SetPosition(p.position + (p.rotation * glm::vec3(0, 1, 0)) * lift);
  o->transform().SetRotation(p.rotation);
  return o;
}

GameObject* LevelBuilder::Trigger(const std::string& name, GameObject* parent, float s, float depth) {
  GameObject* o = Place(name, parent, s, 0.0f);
  auto* box = o->AddComponent<BoxCollider>();
  box->isTrigger = true;
  // Wall to wall across the road, tall enough for a car that is off the ground.
  box->size = glm::vec3(geom_->width() + 2.0f * (TrackGeometry::kWallMargin + TrackGeometry::kWallThickness),
                        kTriggerHeight, depth);
  // The centre sits at 2.5 m, so the 6 m box reaches from 0.5 m below the road to 5.5 m above it,
  // and a dip or slope under the trigger leaves no gap.
  box->center = glm::vec3(0.0f, kTriggerHeight * 0.5f - 0.5f, 0.0f);
  return o;
}

// A negative startDistance asks for an automatic start. A closed track then starts at 0, with the
// grid wrapping back over the end of the lap; an open one starts far enough in for the whole grid
// plus 10 m. With a last row of 3 and 8 m spacing that is 24 + 4.6 + 10 = 38.6 m plus kGridGap.
// Given distances are clamped on open tracks and wrapped on closed ones.
float LevelBuilder::StartOn(const TrackGeometry& g) const {
  const float gridDepth = kGridGap + static_cast<float>(MaxRow()) * gridSpacing + kCarLength;
  if (startDistance < 0.0f) return g.closed() ? 0.0f : gridDepth + 10.0f;
  if (!g.closed()) return std::clamp(startDistance, 0.0f, g.length());
  const float s = std::fmod(startDistance, g.length());
  return s < 0.0f ? s + g.length() : s;
}

// Works from its arguments rather than geom_ and startS_, so LayoutProblems can ask about a track
// that has not been built. Unless the track brings its own checkpoints, evenly spread stations are
// squeezed into the stretch from just past the start to just before the grid or finish.
std::vector<float> LevelBuilder::Stations(const TrackGeometry& g, float startS) const {
  // A track that carries its own checkpoints has them where its author put them.
  if (!g.checkpoints().empty()) return g.checkpoints();
  const float L = g.length();
  auto wrap = [&](float s) {
    if (!g.closed()) return std::clamp(s, 0.0f, L);
    s = std::fmod(s, L);
    return s < 0.0f ? s + L : s;
  };
  const int n = std::max(checkpointCount, 2);
  float first = startS + kFirstCheckpointAhead, last;
  if (g.closed()) {
    const float gridDepth = kGridGap + static_cast<float>(MaxRow()) * gridSpacing + kCarLength;
    // On a closed 1000 m track starting at 0 with a 40 m grid, the last checkpoint falls at 1000 -
    // 40 - 10 = 950 m, so cars waiting on the grid do not stand in it.
    last = startS + L - gridDepth - kGridClearance;
  } else {
    last = std::max(L - finishDistance, first + 1.0f) - kLastCheckpointBeforeFinish;
  }
  // On a very short track the end can fall before the beginning; a stretch of 1 m keeps the
  // stations in ascending order.
  if (last <= first) last = first + 1.0f;
  const std::vector<float> even = g.EvenStations(n);
  // n stations on a loop leave one gap from the last back to the first, so they span (n - 1)/n of
  // the lap: 900 m for 10 stations on 1000 m. Dividing by this span puts the last station exactly
  // on last.
  const float evenSpan = g.closed() ? L * static_cast<float>(n - 1) / static_cast<float>(n) : L;
  std::vector<float> out;
  for (int i = 0; i < n; ++i) out.push_back(wrap(first + (last - first) * (evenSpan > 0.0f ? even[i] / evenSpan : 0.0f)));
  return out;
}

std::vector<std::string> LevelBuilder::LayoutProblems(const TrackGeometry& g) const {
  std::vector<std::string> out;
  const float L = g.length();
  const float startS = StartOn(g);
  auto m = [](float v) { return fmt::format("{:.0f} m", v); };
  // Along the route from the start line: metres the cars drive before reaching s.
  auto ahead = [&](float s) {
    if (!g.closed()) return s - startS;
    // Lets a route cross the seam of the loop: with a 1000 m lap starting at 900, a point at 50
    // gives -850, corrected to 150 m ahead.
    const float d = std::fmod(s - startS, L);
    return d < 0.0f ? d + L : d;
  };
  const float half = g.width() * 0.5f;
  auto slot = [&](const std::string& who, float lane, int row) {
    const float lateral = lane * laneWidth;
    const float s = startS - kGridGap - static_cast<float>(std::max(row, 0)) * gridSpacing;
    // The car's outer side must stay on the road: lane 1.5 at 3 m per lane is 4.5 m, and 1.1 m of
    // half car makes 5.6 m, too much for a 10 m road.
    if (std::fabs(lateral) + kCarHalfWidth > half)
      out.push_back(fmt::format("the {} m road is too narrow for its grid: {} stands {:.1f} m from the centre", g.width(), who,
                                lateral));
    // s is the middle of the car, so its tail is half a length further back. Closed tracks skip
    // this test because their grid wraps round.
    if (!g.closed() && (s - kCarLength * 0.5f < 0.0f || s > L))
      out.push_back(fmt::format("{} spawns off the road, {} before the track begins", who, m(-(s - kCarLength * 0.5f))));
  };
  slot("the player", playerLane, playerRow);
  for (size_t i = 0; i < opponents.size(); ++i)
    slot(opponents[i].name.empty() ? "opponent " + std::to_string(i + 1) : "'" + opponents[i].name + "'", opponents[i].lane,
         opponents[i].row);

  const std::vector<float> st = Stations(g, startS);
  const float end = g.closed() ? L : std::max(L - finishDistance, 0.0f);
  float prev = 0.0f;
  for (size_t i = 0; i < st.size(); ++i) {
    const float a = ahead(st[i]);
    // The first checkpoint may lie on the start line itself, hence i > 0. The loop stops at the
    // first fault, as later distances would be measured from a misplaced point.
    if (a <= prev && i > 0) {
      out.push_back(fmt::format("checkpoint {} ({}) is not after checkpoint {} along the route", i, m(st[i]), i - 1));
      break;
    }
    if (a - prev > TrackGeometry::kMaxCheckpointGap) {
      out.push_back(fmt::format("checkpoint {} is {} after {}, more than {} apart", i, m(a - prev),
                                i == 0 ? std::string("the start line") : "checkpoint " + std::to_string(i - 1),
                                m(TrackGeometry::kMaxCheckpointGap)));
      break;
    }
    prev = a;
  }
  if (!st.empty() && end - prev > TrackGeometry::kMaxCheckpointGap)
    out.push_back(fmt::format("the last checkpoint is {} before the {}, more than {} apart", m(end - prev),
                              g.closed() ? "end of the lap" : "finish", m(TrackGeometry::kMaxCheckpointGap)));
  return out;
}

// LapSystem counts checkpoints by tag and name and accepts them by index, so all three belong
// together. Indices must run from 0 without gaps, or a lap could never complete.
void LevelBuilder::BuildCheckpoints(GameObject* root) {
  GameObject* parent = engine().CreateObject("Checkpoints", root);
  stations_ = Stations(*geom_, startS_);
  const int n = static_cast<int>(stations_.size());
  for (int i = 0; i < n; ++i) {
    const float s = stations_[static_cast<size_t>(i)];
    GameObject* cp = Trigger(kCheckpointName, parent, s, kCheckpointDepth);
    cp->tag = kCheckpointTag;
    cp->AddComponent<CheckPoint>()->index = i;
    if (checkpointMarkers) {
      // Glowing posts rising from the walls on either side.
      const float x = geom_->width() * 0.5f + TrackGeometry::kWallMargin + TrackGeometry::kWallThickness * 0.5f;
      const float base = geom_->wallHeight();
      for (float side : {-1.0f, 1.0f})
        Shape(engine(), side < 0 ? "MarkerLeft" : "MarkerRight", cp, "box", {side * x, base + 2.0f, 0.0f},
              {0.4f, 4.0f, 0.4f}, kGold, true);
    }
  }
}

void LevelBuilder::BuildGrid(GameObject* root, LevelModel* model) {
  auto slot = [&](int row) { return startS_ - kGridGap - static_cast<float>(std::max(row, 0)) * gridSpacing; };
  GameObject* spawn = Place("PlayerSpawn", root, slot(playerRow), playerLane * laneWidth, 0.05f);
  GameObject* parent = engine().CreateObject("Opponents", root);
  cars_.clear();
  // An opponent that could not be made is left out, so cars_ holds no nulls and its indices may
  // differ from those of opponents.
  for (size_t i = 0; i < opponents.size(); ++i)
    if (GameObject* car = MakeOpponent(opponents[i], parent, static_cast<int>(i))) cars_.emplace_back(car);

  if (model) {
    model->playerSpawnPoint = spawn;
    model->aiCars = cars_;
  }
  if (auto* pm = root->GetComponent<PositionManager>()) {
    // Index 0 becomes the player's car when the standings start.
    pm->cars.clear();
    // The empty entry holds the player's place; the first opponent in cars_ therefore lands at
    // index 1.
    pm->cars.emplace_back();
    for (auto& c : cars_) pm->cars.push_back(c);
  }
}

// Makes one opponent ready to race but held still, or logs the reason and returns null so that the
// rest of the grid is still built. Components the template already has are reused and missing ones
// added, so a bare car model works too.
GameObject* LevelBuilder::MakeOpponent(const Opponent& spec, GameObject* parent, int index) {
  if (!spec.car) {
    Log::Error("[LevelBuilder] {}: opponent {} ('{}') has no car template; skipped", gameObject()->name, index,
               spec.name);
    return nullptr;
  }
  const float s = startS_ - kGridGap - static_cast<float>(std::max(spec.row, 0)) * gridSpacing;
  const Placement p = geom_->PlaceAlong(Wrap(s), spec.lane * laneWidth);
  GameObject* car = engine().Instantiate(spec.car, p.position + (p.rotation * glm::vec3(0, 1, 0)) * 0.05f,
                                         p.rotation, parent);
  if (!car) {
    Log::Error("[LevelBuilder] {}: the car of opponent {} ('{}') could not be made; skipped", gameObject()->name,
               index, spec.name);
    return nullptr;
  }
  car->name = spec.name.empty() ? "Opponent " + std::to_string(index + 1) : spec.name;
  car->tag = "Untagged";

  CarController* cc = car->GetComponent<CarController>();
  if (!cc) cc = car->AddComponent<CarController>();
  cc->isPlayer = false;
  // A stock car of its model: the catalogue's level-1 figures; the authored speed is its cap.
  const CarCatalogue& catalogue = CarCatalogue::Shared(engine());
  if (const CarCatalogue::Car* model = CarForTemplate(catalogue, spec.car->path); model && model->data)
    ApplyCar(*cc, *model, StockFigures(*model->data));
  // Set after ApplyCar, which works on the same controller, so the authored limit has the last
  // word.
  cc->maxSpeed = spec.topSpeed;
  // Held on the grid like a frozen car until the race releases it.
  cc->StopEngine();
  cc->SetEnabled(false);

  AIDriver* ai = car->GetComponent<AIDriver>();
  if (!ai) ai = car->AddComponent<AIDriver>();
  ai->SetEnabled(true);
  ai->maxSpeed = spec.topSpeed;
  ai->speedLimit = true;
  // The difficulty changes the maximum speed only: corners are taken at the driver's own
  // share of its tyres' grip, so Easy and Hard differ on the straights, where upgrades tell.
  ai->paceSpeed = 0.0f;
  // A value outside the range, NaN included, leaves the driver's existing cornerGrip in place.
  if (spec.cornerGrip > 0.0f && spec.cornerGrip <= 1.0f) {
    ai->cornerGrip = spec.cornerGrip;
  } else {
    Log::Error("[LevelBuilder] {}: opponent {} ('{}') has cornerGrip {}, outside (0, 1]; it drives with {}",
               gameObject()->name, index, spec.name, spec.cornerGrip, ai->cornerGrip);
  }
  if (track_) ai->racingLine = track_->GetComponent<RacingLine>();
  const float half = geom_->width() * 0.5f - 2.5f;
  ai->laneOffset = std::clamp(spec.lane * laneWidth * 0.5f, -half, half);

  // With no LapSystem on the car, LapSystem::MayFinish goes by this component's status instead.
  VehiclePosition* vp = car->GetComponent<VehiclePosition>();
  if (!vp) vp = car->AddComponent<VehiclePosition>();
  vp->carType = VehiclePosition::CarType::AI;
  // Laps are the player's business; an opponent's are counted by its VehiclePosition.
  for (LapSystem* lap : car->GetComponents<LapSystem>()) engine().Destroy(lap);
  return car;
}

void LevelBuilder::Gantry(GameObject* at, bool chequered) {
  Engine& e = engine();
  // Puts each post's centre 0.4 m outside the wall; at 0.5 m wide its inner face clears the wall
  // by 0.15 m.
  const float x = geom_->width() * 0.5f + TrackGeometry::kWallMargin + TrackGeometry::kWallThickness + 0.4f;
  const float h = 6.5f;
  for (float side : {-1.0f, 1.0f})
    Shape(e, side < 0 ? "PostLeft" : "PostRight", at, "box", {side * x, h * 0.5f, 0.0f}, {0.5f, h, 0.5f}, kPost);
  Shape(e, "Banner", at, "box", {0.0f, h - 0.6f, 0.0f}, {2.0f * x, 1.2f, 0.3f}, chequered ? kBlack : kBanner);
  if (chequered) {
    // A strip of white squares over the black banner reads as a chequered flag.
    const int n = 12;
    // Twelve squares share the banner's width, even ones in the lower half and odd ones in the
    // upper. At z -0.2 and 0.1 m deep they lie against the banner's face at -0.15 instead of
    // inside it.
    const float w = 2.0f * x / static_cast<float>(n);
    for (int i = 0; i < n; ++i)
      Shape(e, "Square", at, "box", {-x + w * (static_cast<float>(i) + 0.5f), h - 0.6f + (i % 2 ? 0.3f : -0.3f), -0.2f},
            {w, 0.6f, 0.1f}, kBanner);
  }
}

void LevelBuilder::BuildStart(GameObject* root) {
  Engine& e = engine();
  GameObject* start = Place("StartLine", root, startS_, 0.0f);
  start_ = start;
  Gantry(start, false);
  Shape(e, "Line", start, "box", {0.0f, 0.02f, 0.0f}, {geom_->width(), 0.02f, 0.6f}, kBanner, true);
  GameObject* lights = e.CreateObject("StartLights", start);
  // The height is the middle of the banner, 5.9 m, and the lamps sit on its local -Z side, the one
  // drivers approach from.
  lights->transform().localPosition = {0.0f, 6.5f - 0.6f, -0.3f};
  GameObject* red = e.CreateObject("RedLight", lights);
  GameObject* green = e.CreateObject("GreenLight", lights);
  for (int i = 0; i < 3; ++i) {
    const glm::vec3 pos{(static_cast<float>(i) - 1.0f) * 1.2f, 0.0f, 0.0f};
    Shape(e, "Lamp", red, "sphere", pos, glm::vec3(0.8f), kRed, true);
    Shape(e, "Lamp", green, "sphere", pos, glm::vec3(0.8f), kGreen, true);
  }
  // The lights begin on red; the model receives both groups so that they can be switched later.
  green->SetActive(false);
  if (LevelModel* m = root->GetComponent<LevelModel>()) {
    m->redLight = red;
    m->greenLight = green;
  }
}

void LevelBuilder::BuildFinish(GameObject* root, LevelModel::LevelType type) {
  resolved_ = finishKind == FinishKind::Auto ? FinishFor(type) : finishKind;
  // Negative means no finish line; BuildFinishCamera then falls back to the start line.
  finishS_ = -1.0f;
  if (resolved_ == FinishKind::None) return;
  const bool closed = geom_->closed();
  // A lap ends where it began, so a closed track finishes at the start line. An open 500 m track
  // with a finishDistance of 20 finishes at 480 m, and never less than 1 m past the start.
  const float s = closed ? startS_ : std::max(geom_->length() - finishDistance, startS_ + 1.0f);
  GameObject* fin = Trigger("FinishLine", root, s, kCheckpointDepth);
  finish_ = fin;
  finishS_ = Wrap(s);
  Gantry(fin, true);
  if (resolved_ == FinishKind::SprintLine) {
    auto* line = fin->AddComponent<FinishLineSprint>();
    // A burst of gold and red over the line when the player crosses it.
    const float x = geom_->width() * 0.5f;
    // The eight pieces spread from one road edge to the other, since i / 7 runs from 0 to 1, at
    // heights of 7.5, 8.5 and 9.5 m in turn. They stay hidden and are listed on the finish line
    // for it to show.
    for (int i = 0; i < 8; ++i) {
      MeshRenderer* bit = Shape(engine(), "Confetti", fin, "box",
                                {-x + 2.0f * x * static_cast<float>(i) / 7.0f, 7.5f + static_cast<float>(i % 3), 0.0f},
                                glm::vec3(0.5f), i % 2 ? kGold : kRed, true);
      bit->gameObject()->SetActive(false);
      line->confetti.emplace_back(bit->gameObject());
    }
  } else {
    fin->AddComponent<FinishLineTT>();
  }
  if (closed) {
    // Shown for the last lap by the lap switch, which hides the start line then.
    fin->SetActive(false);
    // Needs start_ from BuildStart; the switch lies swapDistance past the start line.
    GameObject* sw = Trigger("LapSwitch", root, startS_ + swapDistance, kCheckpointDepth);
    auto* swap = sw->AddComponent<ChangedStartPointToFinishPoint>();
    swap->startPoint = start_;
    swap->finishPoint = finish_;
    lapSwitch_ = sw;
  }
}

void LevelBuilder::BuildFinishCamera(GameObject* root, LevelModel* model) {
  const float at = finishS_ >= 0.0f ? finishS_ : startS_;
  // From the roadside just past the line, looking back at the cars coming through it.
  const Placement eye = geom_->PlaceAlong(Wrap(at + 22.0f), geom_->width() * 0.5f + 5.0f);
  const Placement look = geom_->PlaceAlong(Wrap(at - 6.0f), 0.0f);
  const glm::vec3 up = eye.rotation * glm::vec3(0, 1, 0);
  const glm::vec3 pos = eye.position + up * 4.5f;
  GameObject* cam = engine().CreateObject("FinishCam", root);
  cam->transform().SetPosition(pos);
  // Aims 1 m above the road. The world's up is used here, not the road's, so the picture stays
  // level on a banked stretch.
  cam->transform().SetRotation(LookRotation(look.position + up * 1.0f - pos, glm::vec3(0, 1, 0)));
  auto* c = cam->AddComponent<Camera>();
  c->fieldOfView = 45.0f;
  c->depth = 5;  // over the race camera while it shows
  // Left inactive, because its higher depth would otherwise cover the race camera from the start.
  cam->SetActive(false);
  if (model) model->finishLineCam = cam;
}

}  // namespace brim
