#pragma once
// Drives its car (the CarController on the same object) along the racing line through the
// car's input override: pure pursuit for steering, a speed profile from the curvature ahead
// for throttle and brake, a sidestep around a slower car ahead, and recovery — after
// `recoverAfter` seconds below walking pace (whatever holds it), off the road or on its roof
// the car is put back on the line, past whatever blocks the road. A car done racing pulls
// over to the road side.
//
// Pace: with the speed limit on and `paceSpeed` set, the maximum speed sets the driver's pace
// on the whole lap, not only on the straights: at `paceSpeed` it corners at `cornerGrip` of
// the tyres' limit, and the share follows the square of maxSpeed / paceSpeed (so corner
// speeds scale with the maximum speed) between kMinCornerShare and kMaxCornerShare. A driver
// told to go slower takes the corners slower too; one told to go faster runs nearer the limit.
//
// Its own lap counter counts crossings of the line's start (s = 0) going forward; a car that
// starts just behind the line completes lap 1 one full lap after crossing it first.
#include <cstdint>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/vehicle/CarInputs.h"

namespace brim {

class CarController;
class RacingLine;

// How one driver races, on top of the car it drives. The race draws it from its seed; the
// neutral style (all defaults) drives the same way every time.
struct DriverStyle {
  float cornerPace = 1.0f;   // × the share of grip planned for corners
  float brakePoint = 1.0f;   // × the deceleration planned for braking: above 1 brakes later
  float mistakes = 0.0f;     // mistakes per minute: a lift, a late turn-in or a wide line
  float defending = 0.0f;    // 0..1: how far it moves over to cover a car close behind
  std::uint32_t seed = 0;    // its own stream for when and which mistakes happen
};

class AIDriver : public Component {
  BRIM_COMPONENT(AIDriver)

 public:
  Ref<RacingLine> racingLine;  // null: the first racing line in the scene
  float maxSpeed = 200.0f;     // km/h; with speedLimit on it becomes the car's cap
  bool speedLimit = false;
  bool stopAfterLap = false;
  int stopLap = 3;
  float laneOffset = 0.0f;      // preferred metres right of the line
  float cornerGrip = 0.72f;     // share of the tyres' grip used for cornering (at paceSpeed)
  float paceSpeed = 0.0f;       // km/h; 0: the maximum speed only caps the speed
  float brakeDecel = 0.0f;      // m/s² planned for braking ahead of corners; 0: brakeShare of the car's
  float brakeShare = 0.75f;     // share of the car's braking deceleration planned with
  DriverStyle style;
  float lookAheadMin = 7.0f;    // metres
  float lookAheadTime = 0.55f;  // seconds of travel added to the look-ahead
  float recoverAfter = 3.0f;    // seconds
  // Degrees of slide it holds through bends (a drift race); 0: it drives for grip.
  float driftAngle = 0.0f;

  void Describe(Fields& f) override;

  int lapsCompleted() const { return laps_; }
  // Distance driven along the line since the start line, negative before crossing it.
  float progress() const { return progress_; }
  float trackPosition() const { return s_; }
  float lateralOffset() const { return lateral_; }
  bool stoppedAfterLap() const { return finished_; }
  int recoveries() const { return recoveries_; }
  float targetSpeed() const { return targetKmh_; }  // km/h, latest decision
  // Share of the tyres' grip the driver plans its corners with, after the pace rule.
  float CornerShare() const;
  // Deceleration planned for braking, after the car's brakes and the style.
  float PlannedBrakeDecel() const;
  int mistakesMade() const { return mistakesMade_; }
  static constexpr float kMinCornerShare = 0.3f;
  static constexpr float kMaxCornerShare = 0.9f;
  CarController* car() const;
  // Puts the car back on the line at its present position along it, stopped.
  void Recover();
  void Recover(const char* why);
  // Restarts lap counting from where the car is now.
  void ResetProgress();
  // Done racing: leaves the racing line for the nearer road side and stops there, so the
  // cars still racing have the road.
  void PullOver();
  bool pullingOver() const { return pullOver_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;

 private:
  RacingLine* Line();
  void Track(float dt);
  void Decide(float dt);
  // Metres across to add to the planned offset (`base`, from the line's centre) to get by the
  // cars ahead; caps the speed behind one in the way.
  float AvoidanceOffset(float base, float& speedCap, float dt);
  float LaneChangeRate() const;
  void Drift(CarInputs& in, float v, const glm::vec3& vel, const glm::vec3& right);

  Ref<CarController> car_;
  std::vector<float> profile_;
  float profileGrip_ = -1.0f, profileCap_ = -1.0f, profileBrake_ = -1.0f;
  const void* profileGeom_ = nullptr;
  bool tracking_ = false;
  float s_ = 0.0f, lateral_ = 0.0f, progress_ = 0.0f;
  int laps_ = 0;
  bool finished_ = false;
  bool pullOver_ = false;
  float pullOverSide_ = 1.0f;
  float avoid_ = 0.0f;
  float stuckTime_ = 0.0f, offRoadTime_ = 0.0f, flippedTime_ = 0.0f;
  int recoveries_ = 0;
  float targetKmh_ = 0.0f;
  // Mistakes and defending.
  float Random();
  void UpdateMistake(float dt);
  float DefendOffset(float dt);
  std::uint32_t rng_ = 0;
  bool rngSeeded_ = false;
  int mistakeKind_ = 0;  // 0 none, 1 lift, 2 wide line
  float mistakeLeft_ = 0.0f, mistakeSide_ = 1.0f;
  int mistakesMade_ = 0;
  float defend_ = 0.0f;
  float stabLeft_ = 0.0f, stabRest_ = 0.0f;  // drifting: handbrake stab, and the wait before the next
};

}  // namespace brim
