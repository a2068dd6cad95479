#pragma once
// The rule that makes each kind of race its own, on the level next to its LevelController
// (which adds one with the defaults below when the level has none; a level may author the
// figures). The rule reads the level's kind and data, never its race index, and acts on the
// cars only through the race operations every kind uses (engine on and off, the AI driver's
// maximum speed, pulling over) and one launch record per driver, so the physics stays the
// kit's business.
//
//   Drift:  every car scores its sustained slides, slip angle x speed; a slide that hits a
//           wall scores nothing. The race ends at the player's finish; the order is by score.
//   Drag:   a standing start: throttle before "GO" is a jump start (the engine stays off for
//           a penalty); throttle within the launch window after "GO" is a clean launch (more
//           pull for a few seconds). Every car launches at "GO" after its reaction time.
//   Chase:  the target (an opponent) must be caught and passed before the timer runs out,
//           through slow traffic. Passing wins at once; time out or the target's finish loses.
//   Rush:   every car has a countdown that each checkpoint tops up; a car whose clock runs out
//           is out of the race (the player: the race is lost).
//   Boss:   a duel: only the boss stays on the grid; only first place wins.
// Sprint, circuit, elimination and the time trial keep their own rules (top three win).
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "race/LevelModel.h"

namespace brim {

class CarController;
class VehiclePosition;
class AIDriver;
class LevelController;
class TrackGeometry;

class RaceRules : public Component {
  BRIM_COMPONENT(RaceRules)
 public:
  // --- drift ---
  float driftMinAngle = 2.5f;       // degrees of slip before a slide counts (a tyre at its limit
                                    // slips 3-5 degrees; the handbrake swings far more)
  float driftMaxAngle = 70.0f;      // beyond this a car is spinning, not drifting
  float driftMinSpeed = 25.0f;      // km/h
  float driftMinSeconds = 0.4f;     // a slide shorter than this scores nothing
  float driftPointsScale = 0.1f;    // points per degree x km/h x second
  float driftAiAngle = 18.0f;       // degrees of slide a computer driver of middling skill holds
  // --- drag ---
  float launchWindow = 0.5f;        // seconds after "GO" that count as a clean launch
  float jumpStartPenalty = 1.5f;    // seconds the engine stays off after a jump start
  float launchBoost = 1.3f;         // drive factor of a clean launch
  float launchBoostSeconds = 2.5f;
  float reactionMin = 0.15f;        // computer drivers' reaction times after "GO", seconds
  float reactionMax = 0.65f;
  // --- chase ---
  int chaseTarget = 0;              // index into the level's opponents
  float chaseSeconds = 0.0f;        // 0: the track's length at chaseReferenceSpeed
  float chaseReferenceSpeed = 105.0f;  // km/h
  float passMargin = 8.0f;          // metres ahead of the target that count as passed
  float chaseHeadStart = 150.0f;    // metres the target starts up the road
  PrefabRef trafficCar;             // a car template for the traffic; none: no traffic
  int trafficCount = 6;
  float trafficSpeed = 60.0f;       // km/h
  // --- checkpoint rush ---
  float rushStartSeconds = 12.0f;
  float rushBonusSeconds = 0.0f;    // per checkpoint; 0: the gap to the next at rushReferenceSpeed
  float rushReferenceSpeed = 92.0f; // km/h
  // --- boss ---
  int bossIndex = 0;                // index into the level's opponents

  // One record per car: what the rule keeps of it and asks of it.
  struct Driver {
    Ref<GameObject> car;
    bool player = false;
    // Progress along the track, unwrapped over laps (metres).
    float distance = 0.0f, lastS = -1.0f;
    // drift
    float score = 0.0f, slide = 0.0f, slideTime = 0.0f, angle = 0.0f;
    bool slideHit = false;
    int hitListener = -1;  // on the car's collisions; -1: none
    // drag launch
    float reaction = 0.0f;   // seconds after "GO" the driver starts (computer drivers)
    float penalty = 0.0f;    // seconds left with the engine held off
    float boostLeft = 0.0f;  // seconds left of the launch boost
    bool launched = false, jumpStart = false, cleanLaunch = false;
    float launchedAt = -1.0f;  // seconds after "GO"
    // rush
    float clock = 0.0f;
    int checkpoints = 0;
    bool out = false;
    float outAt = 0.0f;
  };

  void Describe(Fields& f) override;
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  // --- called by the race flow ---
  // Before the countdown: the records, clocks, traffic.
  void OnStart();
  // The moment "GO" shows.
  void OnGo();
  // Whether this kind releases its cars itself at "GO" (the release by type then leaves them).
  bool ReleasesAtGo() const;
  // At the player's finish, before the heading: the final order of this kind, written to the
  // cars' standings (the standings stop re-ranking). Returns the player's place, 0 if unknown.
  int Rank();
  // Whether the player's place wins this kind.
  bool PlayerWins(int place) const;

  // --- what the screens show ---
  LevelModel::LevelType kind() const;
  // One line for the lobby: the rule of this kind in the player's words.
  std::string LobbyLine() const;
  // The HUD line while racing (empty for kinds without one).
  std::string HudLine() const;
  // One line for the results.
  std::string ResultLine() const;
  const std::vector<Driver>& drivers() const { return drivers_; }
  const Driver* PlayerDriver() const;
  // The record of a car of the race, or null.
  Driver* DriverOf(const GameObject* car);
  float chaseTimeLeft() const { return chaseLeft_; }
  float playerScore() const;
  // The seconds from the release to the player's finish; < 0 until then.
  float raceSeconds() const { return raceSeconds_; }
  void SetRaceSeconds(float s) { raceSeconds_ = s; }

  // Points of one step of a slide (angle in degrees, speed in km/h): 0 outside the limits.
  float SlidePoints(float angle, float speedKmh, float dt) const;
  // The drag launch of a throttle first pressed at `t` seconds after "GO" (< 0: before).
  enum class Launch { Jump, Clean, Late };
  Launch LaunchFor(float t) const { return t < 0.0f ? Launch::Jump : t <= launchWindow ? Launch::Clean : Launch::Late; }

 private:
  LevelController* Controller() const;
  LevelModel* Model() const;
  const TrackGeometry* Geometry() const;
  void MakeDuel();
  void SpawnTraffic();
  void GiveHeadStart();
  void TrackDistance(Driver& d, float dt);
  void UpdateDrift(Driver& d, float dt);
  void UpdateLaunch(Driver& d, float dt);
  void UpdateRush(Driver& d, float dt);
  void UpdateChase();
  void TakeOut(Driver& d);
  void StopListening();
  void WriteHud();
  Driver* Target();
  static float PlayerThrottle(Engine& e);

  std::vector<Driver> drivers_;
  std::vector<Ref<GameObject>> traffic_;
  bool duelMade_ = false;
  bool started_ = false;
  bool go_ = false;
  double goAt_ = 0.0;
  float sinceGo_ = 0.0f;
  float chaseLeft_ = 0.0f;
  bool chasePassed_ = false;
  bool ended_ = false;
  float raceSeconds_ = -1.0f;
  std::string flash_;     // a short message on the HUD ("PERFECT LAUNCH!", "+4 s")
  float flashLeft_ = 0.0f;
  std::string hudShown_;
};

}  // namespace brim
