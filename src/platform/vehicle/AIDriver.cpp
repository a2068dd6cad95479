#include "platform/vehicle/AIDriver.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/RacingLine.h"

namespace brim {
namespace {
constexpr float kGravity = 9.81f;
constexpr float kKmh = 3.6f;
constexpr float kEdgeMargin = 1.8f;  // keep the car's centre this far inside the road edge
constexpr float kWalkingPace = 1.5f;  // m/s; slower than this for `recoverAfter` s is stuck
constexpr float kParkMargin = 1.4f;   // a pulled-over car's centre this far inside the road edge
constexpr float kClearGap = 5.0f;     // metres to the nearest car for a spot to count as free
constexpr float kDriftCurvature = 1.0f / 150.0f;  // 1/m: bends tighter than this are drifted
constexpr float kDriftMinSpeed = 9.0f;  // m/s
constexpr float kDriftEntry = 1.1f;      // × the corner speed share planned when drifting
constexpr float kDriftLateral = 4.0f;   // m/s² of cornering before a slide is started
constexpr float kDriftStartRoom = 0.3f;  // a slide starts within this share of the half-road of the centre
constexpr float kDriftGiveUp = 0.5f;     // and is given up beyond this share, before the wall
constexpr float kDriftStab = 0.3f;       // seconds of handbrake that start a slide
constexpr float kPlanGripShare = 0.85f;  // of the tyres' grip a braking plan may ask for
constexpr float kDriftPlanDecel = 10.0f;  // m/s², the most a drifter's braking plan asks for
constexpr float kLaneWidth = 2.4f;       // metres across within which another car is in the way
constexpr float kPassWidth = 3.4f;       // metres beside a car that a pass aims for
constexpr float kPassClearBehind = 5.0f;  // a car passed is left alone once this far behind
}  // namespace

void AIDriver::Describe(Fields& f) {
  f.Field("racingLine", racingLine);
  f.Field("maxSpeed", maxSpeed);
  f.Field("speedLimit", speedLimit);
  f.Field("stopAfterLap", stopAfterLap);
  f.Field("stopLap", stopLap);
  f.Field("laneOffset", laneOffset);
  f.Field("cornerGrip", cornerGrip);
  f.Field("paceSpeed", paceSpeed);
  f.Field("brakeDecel", brakeDecel);
  f.Field("brakeShare", brakeShare);
  f.Field("cornerPace", style.cornerPace);
  f.Field("brakePoint", style.brakePoint);
  f.Field("mistakes", style.mistakes);
  f.Field("defending", style.defending);
  f.Field("lookAheadMin", lookAheadMin);
  f.Field("lookAheadTime", lookAheadTime);
  f.Field("recoverAfter", recoverAfter);
  f.Field("driftAngle", driftAngle);
}

CarController* AIDriver::car() const { return car_.get(); }

float AIDriver::PlannedBrakeDecel() const {
  const CarController* c = car_.get();
  float d = brakeDecel > 0.0f ? brakeDecel : brakeShare * (c ? c->BrakingDecel() : 8.0f);
  // Brakes stronger than the tyres lock up: plan within the tyres' grip.
  if (c && brakeDecel <= 0.0f) d = std::min(d, kPlanGripShare * c->grip * kGravity);
  // A drifter brakes for the bend no harder than this: a car still braking at well over 1 g
  // when the handbrake is stabbed stays planted, its rear never comes round, and strong
  // brakes would lose it the drift race.
  if (driftAngle > 0.0f) d = std::min(d, kDriftPlanDecel);
  return std::max(d * style.brakePoint, 0.5f);
}

float AIDriver::Random() {
  if (!rngSeeded_) {
    rng_ = style.seed ? style.seed : 0x9E3779B9u;
    rngSeeded_ = true;
  }
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  return static_cast<float>(rng_ & 0xFFFFFF) / static_cast<float>(0x1000000);
}

void AIDriver::UpdateMistake(float dt) {
  if (mistakeLeft_ > 0.0f) {
    mistakeLeft_ -= dt;
    if (mistakeLeft_ <= 0.0f) mistakeKind_ = 0;
    return;
  }
  if (style.mistakes <= 0.0f) return;
  if (Random() >= style.mistakes / 60.0f * dt) return;
  // A lift off the throttle, or a line that drifts wide for a moment.
  mistakeKind_ = Random() < 0.5f ? 1 : 2;
  mistakeLeft_ = 0.8f + 1.2f * Random();
  mistakeSide_ = Random() < 0.5f ? -1.0f : 1.0f;
  ++mistakesMade_;
}

float AIDriver::DefendOffset(float dt) {
  float want = 0.0f;
  if (style.defending > 0.0f && !finished_) {
    CarController* self = car_.get();
    const glm::vec3 pos = transform().position();
    const glm::vec3 fwd = transform().forward();
    const glm::vec3 right = glm::normalize(glm::cross(fwd, transform().up()));
    float nearest = 14.0f;
    for (const CarController* o : CarController::All(engine())) {
      if (o == self || !o->gameObject() || &o->gameObject()->scene() != &scene() ||
          !o->gameObject()->activeInHierarchy())
        continue;
      const glm::vec3 d = o->gameObject()->transform().position() - pos;
      const float z = glm::dot(d, fwd), x = glm::dot(d, right);
      // A car close behind, lining up to pass: lean towards its line, by less than a car's
      // width, so it can still go round the other side.
      if (z < -3.0f && z > -nearest && std::fabs(x) < 5.0f) {
        nearest = -z;
        want = std::clamp(x, -1.5f, 1.5f) * 0.6f * style.defending;
      }
    }
  }
  const float rate = 1.0f * dt;
  defend_ += std::clamp(want - defend_, -rate, rate);
  return defend_;
}

float AIDriver::CornerShare() const {
  // A drifter comes into the bend faster than the tyres hold: the excess is the slide.
  if (driftAngle > 0.0f) return std::min(cornerGrip * style.cornerPace, 0.98f) * kDriftEntry;
  if (!speedLimit || paceSpeed <= 0.0f) return std::min(cornerGrip * style.cornerPace, 0.98f);
  const float r = std::max(maxSpeed, 0.0f) / paceSpeed;
  const float share = cornerGrip * style.cornerPace * r * r;
  // Never past the tyres' usable limit, never so timid the car crawls; an authored share
  // outside that band stays where it was put at the pace speed.
  if (r >= 1.0f) return std::min(share, std::max(cornerGrip, kMaxCornerShare));
  return std::max(share, std::min(cornerGrip, kMinCornerShare));
}

void AIDriver::Awake() { car_ = Ref<CarController>(gameObject()->GetComponent<CarController>()); }

void AIDriver::OnEnable() {
  if (!car_) car_ = Ref<CarController>(gameObject()->GetComponent<CarController>());
}

void AIDriver::OnDisable() {
  // Without this the last inputs would stay in force after the driver is switched off.
  if (CarController* c = car_.get()) c->ReleaseInputOverride();
}

RacingLine* AIDriver::Line() {
  // With no line set, the first one found is kept for later calls. Track and Decide use the result
  // unchecked, so FixedUpdate tests it before calling them.
  if (!racingLine) {
    if (RacingLine* l = engine().FindObjectOfType<RacingLine>()) racingLine = Ref<RacingLine>(l);
  }
  RacingLine* l = racingLine.get();
  return l && l->valid() ? l : nullptr;
}

void AIDriver::ResetProgress() {
  tracking_ = false;
  pullOver_ = false;
}

void AIDriver::PullOver() {
  if (pullOver_) return;
  pullOver_ = true;
  finished_ = true;
  // The side the car already leans to; the right when it is on the line.
  pullOverSide_ = lateral_ < -0.5f ? -1.0f : 1.0f;
}

void AIDriver::FixedUpdate() {
  CarController* c = car_.get();
  if (!c) {
    car_ = Ref<CarController>(gameObject()->GetComponent<CarController>());
    c = car_.get();
    if (!c) return;
  }
  if (!Line()) return;
  const float dt = engine().time().fixedDeltaTime;
  Track(dt);
  Decide(dt);
}

void AIDriver::Track(float) {
  RacingLine* line = Line();
  const float L = line->length();
  float lat = 0.0f;
  const float s = line->Project(transform().position(), tracking_ ? s_ : -1.0f, &lat);
  if (!tracking_) {
    tracking_ = true;
    progress_ = line->closed() && s > L * 0.5f ? s - L : s;
    laps_ = 0;
    finished_ = pullOver_;
  } else {
    float ds = s - s_;
    if (line->closed()) {
      if (ds < -L * 0.5f) ds += L;
      if (ds > L * 0.5f) ds -= L;
    }
    progress_ += ds;
  }
  s_ = s;
  lateral_ = lat;
  if (line->closed()) {
    laps_ = L > 0.0f ? std::max(0, static_cast<int>(std::floor(progress_ / L))) : 0;
  } else {
    laps_ = progress_ >= L - 2.0f ? 1 : 0;
  }
  if (stopAfterLap && laps_ >= stopLap) finished_ = true;
}

// Metres per second across the road the driver moves over to pass: as quick as the tyres'
// grip lets the car change lanes, so a car with more grip is round a slow one sooner.
float AIDriver::LaneChangeRate() const {
  const CarController* c = car_.get();
  return std::max(2.2f * (c ? c->grip : 1.15f), 1.0f);
}

float AIDriver::AvoidanceOffset(float base, float& speedCap, float dt) {
  RacingLine* line = Line();
  CarController* self = car_.get();
  const glm::vec3 pos = transform().position();
  const glm::vec3 fwd = transform().forward();
  const glm::vec3 right = glm::normalize(glm::cross(fwd, transform().up()));
  const float v = self->rigidbody() ? glm::dot(self->rigidbody()->velocity(), fwd) : 0.0f;
  const float half = line->width() * 0.5f - kEdgeMargin;

  // The cars that shape the line from here: those ahead it is catching and those alongside.
  struct Near {
    float z, lat, v;
  };
  Near near[16];
  int count = 0;
  const Near* inPath = nullptr;  // the nearest car ahead in our own lane
  float nudge = 0.0f;  // away from a car alongside
  for (const CarController* o : CarController::All(engine())) {
    if (o == self || !o->gameObject() || &o->gameObject()->scene() != &scene() ||
        !o->gameObject()->activeInHierarchy())
      continue;
    const glm::vec3 d = o->gameObject()->transform().position() - pos;
    const float z = glm::dot(d, fwd);
    const float x = glm::dot(d, right);
    if (z > -4.5f && z < 4.5f && std::fabs(x) < 3.0f) nudge += (x > 0.0f ? -1.0f : 1.0f) * (3.0f - std::fabs(x));
    if (z < -kPassClearBehind || z > 30.0f || std::fabs(x) > 2.0f * kPassWidth) continue;
    const float ov = o->rigidbody() ? glm::dot(o->rigidbody()->velocity(), fwd) : 0.0f;
    if (v - ov < 0.5f && z > 8.0f) continue;  // not catching it
    if (count == 16) break;
    near[count] = {z, lateral_ + x, ov};
    if (z >= 1.0f && std::fabs(x) < kLaneWidth && (!inPath || z < inPath->z)) inPath = &near[count];
    ++count;
  }
  // Where to drive across the road: the planned line when nothing is in the way there;
  // else the free spot beside a car, within the road, nearest to where the car is now, so a
  // pass once begun is held until the other car is behind.
  auto clear = [&](float lat) {
    for (int i = 0; i < count; ++i)
      if (std::fabs(near[i].lat - lat) < kLaneWidth) return false;
    return true;
  };
  const float planned = std::clamp(base, -half, half);
  float want = 0.0f;
  if (!clear(planned)) {
    float pick = lateral_, bestMove = std::numeric_limits<float>::max();
    bool found = false;
    for (int i = 0; i < count; ++i)
      for (float side : {-1.0f, 1.0f}) {
        const float lat = near[i].lat + side * kPassWidth;
        if (lat < -half || lat > half || !clear(lat)) continue;
        const float move = std::fabs(lat - lateral_);
        if (move < bestMove) {
          bestMove = move;
          pick = lat;
          found = true;
        }
      }
    // The road is full: stay in lane behind.
    want = (found ? pick : lateral_) - base;
  }
  // Until there is room beside it, follow at a distance.
  if (inPath && inPath->z < 25.0f)
    speedCap = std::min(speedCap, std::max(inPath->v + (inPath->z - 7.0f) * 0.35f, 0.0f));
  want += nudge;
  const float rate = LaneChangeRate() * dt;
  avoid_ += std::clamp(want - avoid_, -rate, rate);
  return avoid_;
}

void AIDriver::Decide(float dt) {
  CarController* c = car_.get();
  RacingLine* line = Line();
  if (speedLimit) c->maxSpeed = maxSpeed;
  const float vMax = std::max(c->maxSpeed, 1.0f) / kKmh;
  const float grip = c->grip * kGravity * CornerShare();
  const float decel = PlannedBrakeDecel();
  if (grip != profileGrip_ || vMax != profileCap_ || decel != profileBrake_ || profileGeom_ != line->geometry()) {
    profile_ = line->SpeedProfile(grip, decel, vMax);
    profileGrip_ = grip;
    profileCap_ = vMax;
    profileBrake_ = decel;
    profileGeom_ = line->geometry();
  }

  const glm::vec3 pos = transform().position();
  const glm::vec3 fwd = transform().forward();
  const glm::vec3 up = transform().up();
  const glm::vec3 right = glm::normalize(glm::cross(fwd, up));
  Rigidbody* rb = c->rigidbody();
  const glm::vec3 vel = rb ? rb->velocity() : glm::vec3(0.0f);
  const float v = glm::dot(vel, fwd);
  const float speed = glm::length(vel);

  float speedCap = std::numeric_limits<float>::max();
  const float half = line->width() * 0.5f - kEdgeMargin;
  const float look = lookAheadMin + lookAheadTime * std::max(v, 0.0f);
  UpdateMistake(dt);
  // The track's racing line (apexes inside, exits out) plus this driver's own lane, room to
  // pass, cover against a car behind and, now and then, a line that drifts wide.
  const float planned = line->geometry()->LineOffsetAt(s_ + look) + laneOffset;
  float offset = planned + AvoidanceOffset(planned, speedCap, dt) + DefendOffset(dt);
  if (mistakeKind_ == 2) offset += mistakeSide_ * 3.0f;
  offset = std::clamp(offset, -half, half);
  const float parkAt = pullOverSide_ * std::max(line->width() * 0.5f - kParkMargin, 0.0f);
  if (pullOver_) offset = parkAt;

  const glm::vec3 target = line->PointAt(s_ + look, offset);
  const glm::vec3 d = target - pos;
  const float x = glm::dot(d, right), z = glm::dot(d, fwd);
  float steer;
  if (z <= 0.5f) {
    steer = x >= 0.0f ? 1.0f : -1.0f;
  } else {
    const float k = 2.0f * x / (x * x + z * z);
    const float angle = std::atan(c->wheelBase * k);
    const float maxA = glm::radians(std::max(c->MaxSteerAngleAt(v * kKmh), 1.0f));
    steer = std::clamp(angle / maxA, -1.0f, 1.0f);
  }

  float vt = std::min(line->ProfileAt(profile_, s_ + 2.0f), speedCap);
  if (mistakeKind_ == 1) vt *= 0.8f;
  CarInputs in;
  in.steer = steer;
  if (pullOver_) {
    // Roll to the road side, slowing as it gets there; stopped, the handbrake holds it.
    const bool atSide = std::fabs(lateral_ - parkAt) < 1.0f;
    vt = atSide ? 0.0f : std::min(vt, 8.0f);
    if (v > vt + 0.5f) in.brake = std::clamp((v - vt) * 0.3f, 0.0f, 1.0f);
    else if (v < vt - 0.5f && !atSide) in.throttle = 0.4f;
    if (atSide && v < 1.5f) {
      in.brake = 0.0f;
      in.handbrake = 1.0f;
    }
  } else if (finished_) {
    // Brake while rolling, then the handbrake holds it (the brake alone would reverse).
    in.brake = v > 1.5f ? 1.0f : 0.0f;
    in.handbrake = 1.0f;
    vt = 0.0f;
  } else {
    // The deceleration the speed plan asks for just ahead, as a share of the car's brakes:
    // braking on the plan rather than only on the error behind it, so the car brakes as late
    // as its brakes allow and harder brakes shorten every braking zone.
    const float ds = std::max(v, 1.0f) * 0.25f;
    const float vNext = std::min(line->ProfileAt(profile_, s_ + 2.0f + ds), speedCap);
    const float need = (vt * vt - vNext * vNext) / (2.0f * ds);
    const float err = vt - v;
    // Only on the plan or above it: a car still below it (out of a slow corner, up a hill)
    // keeps pulling.
    const float ff = need > 0.3f && mistakeKind_ != 1 ? need / std::max(c->BrakingDecel(), 0.5f) : 0.0f;
    if (err > 0.0f) in.throttle = std::clamp(err * 0.8f, 0.0f, 1.0f);
    else if (v > 1.5f && (err < -0.5f || ff > 0.0f)) in.brake = std::clamp(-err * 0.35f + ff, 0.0f, 1.0f);
  }
  if (driftAngle > 0.0f && !finished_ && !pullOver_) Drift(in, v, vel, right);
  targetKmh_ = vt * kKmh;
  c->SetInputOverride(in);

  // Recovery: only while the car could move and is meant to race. A car held below
  // walking pace for any reason (a wall, a crash, cars stopped across the road ahead) counts
  // as stuck, whatever speed it is aiming for.
  const bool wantsToMove = !finished_ && c->canBeControlled();
  stuckTime_ = wantsToMove && speed < kWalkingPace ? stuckTime_ + dt : 0.0f;
  offRoadTime_ = std::fabs(lateral_) > line->width() * 0.5f + 1.5f ? offRoadTime_ + dt : 0.0f;
  flippedTime_ = up.y < 0.3f ? flippedTime_ + dt : 0.0f;
  if (stuckTime_ > recoverAfter) Recover("stuck");
  else if (offRoadTime_ > recoverAfter) Recover("off the road");
  else if (flippedTime_ > recoverAfter) Recover("upside down");
}

void AIDriver::Drift(CarInputs& in, float v, const glm::vec3& vel, const glm::vec3& right) {
  RacingLine* line = Line();
  const float dt = engine().time().fixedDeltaTime;
  const float speed = glm::length(vel);
  const float k = std::fabs(line->geometry()->CurvatureAhead(s_, 8.0f));
  const float slip = glm::degrees(std::atan2(std::fabs(glm::dot(vel, right)), std::max(std::fabs(v), 0.1f)));
  stabLeft_ = std::max(stabLeft_ - dt, 0.0f);
  stabRest_ = std::max(stabRest_ - dt, 0.0f);
  if (k < kDriftCurvature || speed < kDriftMinSpeed) return;
  // Slides carry the car wide: near the edge it drives for grip, back to the line, rather
  // than meet the wall.
  const float room = line->width() * 0.5f - kEdgeMargin;
  if (std::fabs(lateral_) > kDriftGiveUp * room) {
    stabLeft_ = 0.0f;
    return;
  }
  // Turned in: a stab of the handbrake throws the rear out; then the throttle holds the slide
  // and the steering (still aiming at the line ahead) catches it.
  if (stabLeft_ <= 0.0f && stabRest_ <= 0.0f && slip < 0.5f * driftAngle && v * v * k > kDriftLateral &&
      std::fabs(lateral_) < kDriftStartRoom * room) {
    stabLeft_ = kDriftStab;
    stabRest_ = kDriftStab + 0.6f;
  }
  if (slip > 1.5f * driftAngle) {
    // Too far round: off the handbrake and the throttle, and steer into the slide (the way
    // the car is travelling) until it straightens.
    stabLeft_ = 0.0f;
    const float side = glm::dot(vel, right) > 0.0f ? 1.0f : -1.0f;
    in.steer = side;
    in.throttle = 0.2f;
    in.brake = 0.0f;
    return;
  }
  if (stabLeft_ > 0.0f) in.handbrake = 1.0f;
  in.brake = 0.0f;
  in.throttle = slip > driftAngle ? 0.5f : 1.0f;
}

void AIDriver::Recover() { Recover("reset"); }

void AIDriver::Recover(const char* why) {
  RacingLine* line = Line();
  CarController* c = car_.get();
  Rigidbody* rb = c ? c->rigidbody() : nullptr;
  if (!line || !rb) return;
  const float half = line->width() * 0.5f - kEdgeMargin;
  // Of a few spots across the road, the one farthest from the other cars; when cars block
  // every spot (stopped across the road), the first free spot a little further on.
  float best = std::clamp(laneOffset, -half, half), bestGap = -1.0f, at = s_;
  // Never past a checkpoint for the player's own car: its laps count checkpoints in order.
  float reach = line->closed() ? 48.0f : std::max(0.0f, std::min(48.0f, line->length() - s_ - 1.0f));
  if (c->isPlayer) reach = 0.0f;
  for (float ahead = 0.0f; ahead <= reach; ahead += 6.0f) {
    const float s = s_ + ahead;
    for (float lat : {std::clamp(laneOffset, -half, half), 0.0f, -half * 0.6f, half * 0.6f}) {
      const glm::vec3 p = line->PointAt(s, lat);
      float gap = std::numeric_limits<float>::max();
      for (const CarController* o : CarController::All(engine())) {
        if (o == c || !o->gameObject() || &o->gameObject()->scene() != &scene() ||
            !o->gameObject()->activeInHierarchy())
          continue;
        gap = std::min(gap, glm::length(o->gameObject()->transform().position() - p));
      }
      if (gap > bestGap + 0.5f) {
        bestGap = gap;
        best = lat;
        at = s;
      }
    }
    if (bestGap >= kClearGap) break;
  }
  glm::vec3 pos;
  glm::quat rot;
  line->CarPose(at, best, pos, rot);
  rb->Teleport(pos + (rot * glm::vec3(0, 1, 0)) * 0.05f, rot);
  stuckTime_ = offRoadTime_ = flippedTime_ = 0.0f;
  avoid_ = 0.0f;
  ++recoveries_;
  Log::Info("{} put back on the racing line at {:.0f} m ({})", gameObject()->name, at, why);
}

}  // namespace brim
