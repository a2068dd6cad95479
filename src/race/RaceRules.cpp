/*
 * Adds the special rules of the race kinds to a running race: drift scores, drag launches, a timed
 * chase, checkpoint clocks and a boss duel. OnStart builds a Driver record for the player and for
 * each opponent, OnGo starts the rule time, and Update advances the records until the level
 * controller or one of the rules ends the race. Rank then fixes the final order from the records
 * and switches the position manager off. The duel is cut down earlier, in Awake, so that OnStart
 * finds just the boss. The lobby, HUD and result texts are built from this state without changing
 * the race.
 */
#include "race/RaceRules.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/AIDriver.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/InputManager.h"
#include "platform/vehicle/RacingLine.h"
#include "platform/vehicle/TrackGeometry.h"
#include "race/GamePlayController.h"
#include "race/GamePlayModel.h"
#include "race/LevelBuilder.h"
#include "race/LevelController.h"
#include "race/PositionManager.h"
#include "race/VehiclePosition.h"

namespace brim {

namespace {

using LT = LevelModel::LevelType;
// Metres per second to km/h: 50 m/s is 180 km/h. Track lengths and velocities are metric here,
// while the tuning speeds are in km/h.
constexpr float kKmh = 3.6f;
constexpr float kFlashSeconds = 2.0f;

// The component may sit on the car itself or on a child; the car's own wins. Null for a null car,
// so callers can pass an unset reference.
VehiclePosition* PositionOf(GameObject* car) {
  if (!car) return nullptr;
  if (VehiclePosition* vp = car->GetComponent<VehiclePosition>()) return vp;
  return car->GetComponentInChildren<VehiclePosition>(true);
}

std::string Clock(float seconds) {
  // Rounds up, so the display reaches 00:00 just when the time is really gone: 59.2 shows 01:00
  // and 0.1 still shows 00:01.
  const int s = static_cast<int>(std::ceil(std::max(seconds, 0.0f)));
  return fmt::format("{:02}:{:02}", s / 60, s % 60);
}

// A reproducible share in [0, 1) for a driver of a race.
float Share(int race, int index) {
  // No generator state is involved: the result depends on the two arguments alone, so a restarted
  // race gives a rival the same share. Unsigned arithmetic wraps by definition, and the last step
  // yields multiples of 0.0001 up to 0.9999.
  unsigned h = 2166136261u;
  for (int v : {race, index, 0x5eed}) {
    h ^= static_cast<unsigned>(v);
    h *= 16777619u;
    h ^= h >> 13;
  }
  return static_cast<float>(h % 10000u) / 10000.0f;
}

std::string Upper(std::string s) {
  // The inner cast is needed because toupper is undefined for negative values, which a plain char
  // can hold for a non-ASCII byte in a name.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

void RaceRules::Describe(Fields& f) {
  f.Field("driftMinAngle", driftMinAngle);
  f.Field("driftMaxAngle", driftMaxAngle);
  f.Field("driftMinSpeed", driftMinSpeed);
  f.Field("driftMinSeconds", driftMinSeconds);
  f.Field("driftPointsScale", driftPointsScale);
  f.Field("driftAiAngle", driftAiAngle);
  f.Field("launchWindow", launchWindow);
  f.Field("jumpStartPenalty", jumpStartPenalty);
  f.Field("launchBoost", launchBoost);
  f.Field("launchBoostSeconds", launchBoostSeconds);
  f.Field("reactionMin", reactionMin);
  f.Field("reactionMax", reactionMax);
  f.Field("chaseTarget", chaseTarget);
  // Zero or less means the time is worked out from the track's length, in OnStart and again in
  // LobbyLine.
  f.Field("chaseSeconds", chaseSeconds);
  f.Field("chaseReferenceSpeed", chaseReferenceSpeed);
  f.Field("passMargin", passMargin);
  f.Field("chaseHeadStart", chaseHeadStart);
  f.Field("trafficCar", trafficCar);
  f.Field("trafficCount", trafficCount);
  f.Field("trafficSpeed", trafficSpeed);
  f.Field("rushStartSeconds", rushStartSeconds);
  // Zero or less means UpdateRush works out the bonus from the distance between checkpoints.
  f.Field("rushBonusSeconds", rushBonusSeconds);
  f.Field("rushReferenceSpeed", rushReferenceSpeed);
  f.Field("bossIndex", bossIndex);
}

// A controller on this same object is preferred to the global instance.
LevelController* RaceRules::Controller() const {
  if (LevelController* lc = gameObject()->GetComponent<LevelController>()) return lc;
  return LevelController::Instance;
}

LevelModel* RaceRules::Model() const {
  LevelController* lc = Controller();
  if (lc && lc->levelModel) return lc->levelModel.get();
  // Used when there is no controller or it has no model set, so the kind can still be read from a
  // model on this object.
  return gameObject()->GetComponent<LevelModel>();
}

LevelModel::LevelType RaceRules::kind() const {
  LevelModel* m = Model();
  // Without a model the race counts as a sprint, for which this class has no extra rule.
  return m ? m->leveltype : LT::Sprint;
}

const TrackGeometry* RaceRules::Geometry() const {
  if (LevelBuilder* b = gameObject()->GetComponent<LevelBuilder>()) return b->geometry();
  return nullptr;
}

void RaceRules::Awake() {
  if (kind() == LT::Boss) MakeDuel();
}

void RaceRules::OnDestroy() {
  // The cars can outlive this component. Their collision listeners hold a pointer to it, and a
  // launch boost still running would otherwise stay on the car for good.
  StopListening();
  for (Driver& d : drivers_)
    if (CarController* cc = LevelController::CarControllerOf(d.car.get())) cc->launchFactor = 1.0f;
}

void RaceRules::StopListening() {
  for (Driver& d : drivers_) {
    // A negative id means no listener. Setting it back to -1 below makes a second call harmless.
    if (d.hitListener < 0) continue;
    if (CarController* cc = LevelController::CarControllerOf(d.car.get())) cc->onCollision.RemoveListener(d.hitListener);
    d.hitListener = -1;
  }
}

// The boss alone stays: the other opponents leave the grid, the standings and the lobby.
void RaceRules::MakeDuel() {
  if (duelMade_) return;
  LevelModel* m = Model();
  // With fewer than two opponents there is nobody to remove.
  if (!m || m->aiCars.size() < 2) return;
  duelMade_ = true;
  // An index outside the list is pulled to the nearest end: 7 with four opponents picks the last
  // one, 3.
  const int boss = std::clamp(bossIndex, 0, static_cast<int>(m->aiCars.size()) - 1);
  Ref<GameObject> keep = m->aiCars[static_cast<size_t>(boss)];
  for (size_t i = 0; i < m->aiCars.size(); ++i)
    if (static_cast<int>(i) != boss && m->aiCars[i]) m->aiCars[i]->SetActive(false);
  // The name, vehicle and points lists run parallel to aiCars, so they shrink to the boss's entry
  // too and index 0 means the boss in all of them. A list too short to reach the boss is left as
  // it is.
  auto pick = [boss](std::vector<std::string>& v) {
    if (boss < static_cast<int>(v.size())) v = {v[static_cast<size_t>(boss)]};
  };
  pick(m->aiName);
  pick(m->aiVehicleName);
  pick(m->aiPoints);
  m->aiCars = {keep};
  m->isonlyOneAiCar = true;
  if (PositionManager* pm = gameObject()->GetComponent<PositionManager>()) {
    // Empty references are kept, so an unfilled slot isn't dropped along with the rivals.
    std::erase_if(pm->cars, [&](const Ref<GameObject>& c) { return c && c != keep; });
    std::erase_if(pm->allCars, [&](const Ref<GameObject>& c) { return c && c != keep; });
  }
}

void RaceRules::OnStart() {
  LevelModel* m = Model();
  if (!m) return;
  started_ = true;
  go_ = false;
  ended_ = false;
  chasePassed_ = false;
  raceSeconds_ = -1.0f;
  flash_.clear();
  flashLeft_ = 0.0f;
  // Must come before the clear: the listener ids live in the records, and losing them would leave
  // the old listeners on the cars when a race is started again.
  StopListening();
  drivers_.clear();
  const int race = [&] {
    GamePlayModel* gm = Controller() ? Controller()->Model() : nullptr;
    // Level 3 of chapter 2 gives 203. The number just feeds Share, so that races differ in their
    // rivals' reactions.
    return gm ? gm->levelIndex + 100 * gm->chapterIndex : 0;
  }();
  if (m->playerObj) drivers_.push_back(Driver{.car = m->playerObj, .player = true});
  for (size_t i = 0; i < m->aiCars.size(); ++i) {
    // Empty slots are skipped, so an index into drivers_ is not an index into aiCars; Target
    // matches by car for that reason.
    if (!m->aiCars[i]) continue;
    Driver d{.car = m->aiCars[i]};
    // With limits of 0.2 and 0.6 s, a share of 0.25 gives a reaction of 0.3 s. The index is the
    // one in aiCars, so an empty slot doesn't shift the others' reactions.
    d.reaction = reactionMin + (reactionMax - reactionMin) * Share(race, static_cast<int>(i));
    drivers_.push_back(d);
  }
  for (size_t i = 0; i < drivers_.size(); ++i) {
    Driver& d = drivers_[i];
    d.clock = rushStartSeconds;
    CarController* cc = LevelController::CarControllerOf(d.car.get());
    if (!cc) continue;
    // Clears a boost that an earlier start may have left on the car.
    cc->launchFactor = 1.0f;
    if (kind() == LT::DriftChallenge)
      // A hit during a slide (a wall, another car) loses that slide's points.
      d.hitListener = cc->onCollision.AddListener([this, i](const Collision&) {
        // The index is captured instead of a reference because drivers_ can be cleared and
        // refilled, which would leave a reference dangling. A hit outside a slide leaves no mark
        // on the next one.
        if (i < drivers_.size() && drivers_[i].slideTime > 0.0f) drivers_[i].slideHit = true;
      });
  }
  if (kind() == LT::HighwayChase) {
    float secs = chaseSeconds;
    if (secs <= 0.0f) {
      const TrackGeometry* g = Geometry();
      // A 5000 m track at a reference speed of 180 km/h, or 50 m/s, allows 100 s. Without track
      // geometry it is a flat 60 s. The reference speed has to be above zero.
      secs = g ? g->length() / (chaseReferenceSpeed / kKmh) : 60.0f;
    }
    chaseLeft_ = secs;
    // Moved before the go, so the target's first distance reading in TrackDistance already
    // contains the head start.
    GiveHeadStart();
    SpawnTraffic();
  }
  WriteHud();
}

// The target waits up the road, on its lane, facing along it.
void RaceRules::GiveHeadStart() {
  Driver* t = Target();
  const TrackGeometry* g = Geometry();
  if (!t || !g || chaseHeadStart <= 0.0f || !t->car) return;
  float lateral = 0.0f;
  const float s = g->Project(t->car->transform().position(), -1.0f, &lateral);
  // The target is put at least 100 m short of the track's end. On a 3000 m track, a car at 20 with
  // a head start of 150 goes to 170; if the capped spot isn't ahead of the car, it keeps its grid
  // place.
  const float to = std::min(s + chaseHeadStart, g->length() - 100.0f);
  if (to <= s) return;
  const Placement p = g->PlaceAlong(to, lateral);
  CarController* cc = LevelController::CarControllerOf(t->car.get());
  if (Rigidbody* rb = cc ? cc->rigidbody() : nullptr) {
    rb->Teleport(p.position + glm::vec3(0, 0.05f, 0), p.rotation);
  } else {
    t->car->transform().SetPositionAndRotation(p.position + glm::vec3(0, 0.05f, 0), p.rotation);
  }
  // The car has just jumped along the road, so progress the driver gathered at the old spot no
  // longer fits.
  if (AIDriver* ai = t->car->GetComponent<AIDriver>()) ai->ResetProgress();
}

void RaceRules::SpawnTraffic() {
  // Traffic already on the road is kept, so starting again doesn't double it.
  if (!trafficCar || trafficCount <= 0 || !traffic_.empty()) return;
  LevelBuilder* b = gameObject()->GetComponent<LevelBuilder>();
  const TrackGeometry* g = Geometry();
  if (!b || !g) return;
  RacingLine* line = b->trackObject() ? b->trackObject()->GetComponent<RacingLine>() : nullptr;
  // Leaves 90 m after the start line and 60 m before the finish free of traffic. Without a finish
  // line the track's end counts, and a track too short for both gaps gets no traffic.
  const float from = b->startLine() + 90.0f;
  const float to = (b->finishLine() > 0.0f ? b->finishLine() : g->length()) - 60.0f;
  if (to <= from) return;
  const float half = g->width() * 0.5f - 2.5f;
  for (int i = 0; i < trafficCount; ++i) {
    // Each car sits in the middle of an equal stretch: four cars between 100 and 1100 stand at
    // 225, 475, 725 and 975.
    const float s = from + (to - from) * (static_cast<float>(i) + 0.5f) / static_cast<float>(trafficCount);
    // Cars alternate between the two sides. A 12 m road gives a half of 3.5 and lanes at -2.1 and
    // 2.1. The clamp needs a half of zero or more, so a road at least 5 m wide.
    const float lane = std::clamp((i % 2 == 0 ? -1.0f : 1.0f) * half * 0.6f, -half, half);
    const Placement p = g->PlaceAlong(s, lane);
    GameObject* car = engine().Instantiate(trafficCar, p.position + glm::vec3(0, 0.05f, 0), p.rotation, gameObject());
    if (!car) continue;
    car->name = "Traffic " + std::to_string(i + 1);
    car->tag = "Untagged";
    // Traffic doesn't compete, so the copy loses the position components and the tag its prefab
    // may carry.
    for (VehiclePosition* vp : car->GetComponents<VehiclePosition>()) engine().Destroy(vp);
    CarController* cc = car->GetComponent<CarController>();
    if (cc) {
      cc->isPlayer = false;
      cc->maxSpeed = trafficSpeed;
    }
    AIDriver* ai = car->GetComponent<AIDriver>();
    if (!ai) ai = car->AddComponent<AIDriver>();
    ai->SetEnabled(true);
    ai->maxSpeed = trafficSpeed;
    ai->speedLimit = true;
    ai->laneOffset = lane;
    if (line) ai->racingLine = line;
    traffic_.emplace_back(car);
  }
}

// True means the engines are this class's job: OnGo and UpdateLaunch start them, so a late
// reaction or a penalty can hold a car on the line.
bool RaceRules::ReleasesAtGo() const { return kind() == LT::DragRace; }

float RaceRules::PlayerThrottle(Engine& e) { return e.System<InputManager>().inputs().throttle; }

void RaceRules::OnGo() {
  go_ = true;
  goAt_ = engine().time().time;
  sinceGo_ = 0.0f;
  if (kind() != LT::DragRace) return;
  for (Driver& d : drivers_) {
    if (!d.player) continue;
    CarController* cc = LevelController::CarControllerOf(d.car.get());
    // Throttle down when the lights go green: the car crept off the line.
    if (PlayerThrottle(engine()) > 0.5f) {
      // The launched flag stays unset here, so UpdateLaunch counts the penalty down and starts the
      // engine when it is used up. Just the throttle at this instant matters; a press released
      // before the go has no effect.
      d.jumpStart = true;
      d.penalty = jumpStartPenalty;
      flash_ = fmt::format("JUMP START! +{:.1f} S", jumpStartPenalty);
      flashLeft_ = kFlashSeconds;
      Log::Info("[RaceRules] Jump start: the engine stays off for {} s", jumpStartPenalty);
    } else if (cc) {
      cc->StartEngine();
      d.launched = true;
    }
  }
}

void RaceRules::TrackDistance(Driver& d, float) {
  const TrackGeometry* g = Geometry();
  GameObject* car = d.car.get();
  if (!g || !car) return;
  const float s = g->Project(car->transform().position(), d.lastS);
  if (d.lastS >= 0.0f) {
    float delta = s - d.lastS;
    if (g->closed()) {
      const float L = g->length();
      // On a closed track the station jumps at the start line. With a length of 4000, going from
      // 3990 to 10 reads as -3980 and becomes +20, and reversing over the line gives -20. So the
      // distance grows across laps, as long as a car moves less than half a lap per frame.
      if (delta > L * 0.5f) delta -= L;
      if (delta < -L * 0.5f) delta += L;
    }
    d.distance += delta;
  } else {
    // The first look: a grid behind a closed track's start line counts as just before it.
    d.distance = g->closed() && s > g->length() * 0.5f ? s - g->length() : s;
  }
  d.lastS = s;
}

float RaceRules::SlidePoints(float angle, float speedKmh, float dt) const {
  // Both angle limits are inclusive. Zero also tells UpdateDrift that the slide is over. For
  // example, 30 degrees at 100 km/h over 0.02 s with a scale of 0.1 gives 6 points.
  if (angle < driftMinAngle || angle > driftMaxAngle || speedKmh < driftMinSpeed) return 0.0f;
  return angle * speedKmh * dt * driftPointsScale;
}

void RaceRules::UpdateDrift(Driver& d, float dt) {
  CarController* cc = LevelController::CarControllerOf(d.car.get());
  Rigidbody* rb = cc ? cc->rigidbody() : nullptr;
  if (!rb) return;
  // Whoever drives by computer drifts the bends: a rival as far as its nerve goes, the
  // autopilot in the middle of the field.
  if (AIDriver* ai = d.car->GetComponent<AIDriver>(); ai && ai->driftAngle <= 0.0f) {
    // A corner pace of 1.025 gives a skill of 0.5 and 1.15 times the base angle; 0.95 gives -1 and
    // 0.7 times. The result is at least 5, so the test above passes just once per driver. The
    // maximum angle must not be below 5 for the clamp.
    const float skill = std::clamp((ai->style.cornerPace - 1.0f) / 0.05f, -1.0f, 1.0f);  // as the seed drew it
    ai->driftAngle = std::clamp(driftAiAngle * (1.0f + 0.3f * skill), 5.0f, driftMaxAngle);
  }
  glm::vec3 v = rb->velocity();
  // Height is dropped from both vectors, so a slope or a jump doesn't count as sliding.
  v.y = 0.0f;
  glm::vec3 fwd = d.car->transform().forward();
  fwd.y = 0.0f;
  const float speed = glm::length(v);
  // Up to 1 m/s the direction of travel means little, so the angle stays zero and a standing car
  // can't score.
  d.angle = 0.0f;
  if (speed > 1.0f && glm::length(fwd) > 1e-3f) {
    // Rounding can push the product of two unit vectors slightly past 1, where acos would return
    // NaN.
    const float c = std::clamp(glm::dot(v / speed, glm::normalize(fwd)), -1.0f, 1.0f);
    d.angle = std::acos(c) * 180.0f / glm::pi<float>();
  }
  const float pts = SlidePoints(d.angle, speed * kKmh, dt);
  if (pts > 0.0f) {
    d.slide += pts;
    d.slideTime += dt;
    // While points keep coming, nothing is banked. The first frame without points falls through to
    // the settlement below.
    return;
  }
  // The slide is over: a long enough one that stayed off the walls is banked.
  if (d.slideTime >= driftMinSeconds && !d.slideHit) {
    d.score += d.slide;
    if (d.player && d.slide >= 1.0f) {
      flash_ = fmt::format("+{} DRIFT", static_cast<int>(d.slide));
      flashLeft_ = kFlashSeconds;
    }
  } else if (d.player && d.slideHit && d.slide > 0.0f) {
    flash_ = "SLIDE LOST";
    flashLeft_ = kFlashSeconds;
  }
  // Cleared whether the slide was banked, lost or too short, so neither its points nor its hit
  // carry over into the next one.
  d.slide = 0.0f;
  d.slideTime = 0.0f;
  d.slideHit = false;
}

void RaceRules::UpdateLaunch(Driver& d, float dt) {
  CarController* cc = LevelController::CarControllerOf(d.car.get());
  if (!cc) return;
  // Before the launch a player waits out the jump penalty and a rival its reaction time. The early
  // return leaves the boost untouched in that frame, so it starts to run down in the next.
  if (!d.launched) {
    if (d.player) {
      d.penalty -= dt;
      if (d.penalty <= 0.0f) {
        cc->StartEngine();
        d.launched = true;
      }
    } else if (sinceGo_ >= d.reaction) {
      cc->SetEnabled(true);
      cc->StartEngine();
      d.launched = true;
      // Stores the drawn reaction and not the elapsed time, so the frame rate can't turn a rival's
      // clean launch into a slow one.
      d.launchedAt = d.reaction;
      if (LaunchFor(d.reaction) == Launch::Clean) {
        d.cleanLaunch = true;
        d.boostLeft = launchBoostSeconds;
        cc->launchFactor = launchBoost;
      }
    }
    return;
  }
  // A negative time means the player hasn't pressed yet, so the launch is judged once, at the
  // first press after the engine start.
  if (d.player && d.launchedAt < 0.0f) {
    // The second half covers a car driven by overridden inputs, where the player's own throttle
    // stays up.
    const bool pressed = PlayerThrottle(engine()) > 0.5f || (cc->inputOverridden() && cc->appliedInputs().throttle > 0.5f);
    if (pressed) {
      d.launchedAt = sinceGo_;
      // After a jump start the press time is still recorded, but it earns no boost and shows no
      // message.
      if (!d.jumpStart && LaunchFor(sinceGo_) == Launch::Clean) {
        d.cleanLaunch = true;
        d.boostLeft = launchBoostSeconds;
        cc->launchFactor = launchBoost;
        flash_ = fmt::format("PERFECT LAUNCH! {:.2f} S", sinceGo_);
        flashLeft_ = kFlashSeconds;
      } else if (!d.jumpStart) {
        flash_ = fmt::format("SLOW LAUNCH {:.2f} S", sinceGo_);
        flashLeft_ = kFlashSeconds;
      }
    }
  }
  if (d.boostLeft > 0.0f) {
    d.boostLeft -= dt;
    if (d.boostLeft <= 0.0f) cc->launchFactor = 1.0f;
  }
}

void RaceRules::UpdateRush(Driver& d, float dt) {
  // The clock of a driver who is out or has finished stands still, which is why the results can
  // show the time left at the finish.
  if (d.out) return;
  VehiclePosition* vp = PositionOf(d.car.get());
  if (vp && vp->status == VehiclePosition::kCompleted) return;
  // Finished laps count as full sets of checkpoints: one lap of 8 plus 2 passed gives 10.
  const int passed = vp ? vp->checkpointsPassed + vp->lapsCompleted * static_cast<int>(vp->filteredCheckpoints.size()) : 0;
  if (passed > d.checkpoints) {
    float bonus = rushBonusSeconds;
    if (bonus <= 0.0f) {
      // The road to the next checkpoint at the reference speed.
      LevelBuilder* b = gameObject()->GetComponent<LevelBuilder>();
      const std::vector<float>* st = b ? &b->checkpointStations() : nullptr;
      float gap = 60.0f;
      if (st && st->size() >= 2) {
        const size_t k = static_cast<size_t>(passed) % st->size();
        const size_t next = (k + 1) % st->size();
        gap = (*st)[next] - (*st)[k];
        // Past the last station the next one wraps to the first and the gap is no longer positive,
        // so the finish line is used. With stations at 0, 400 and 900 and a finish at 1200, a
        // count of 1 gives 500 and a count of 2 gives 300; without a finish line the latter would
        // be 60.
        if (gap <= 0.0f) gap = (b->finishLine() > 0.0f ? b->finishLine() : (*st)[k] + 60.0f) - (*st)[k];
        if (gap <= 0.0f) gap = 60.0f;
      }
      // A gap of 500 m at a reference speed of 180 km/h adds 10 s. The reference speed must be
      // above zero.
      bonus = gap / (rushReferenceSpeed / kKmh);
    }
    // Two checkpoints passed since the last look earn the bonus twice, both at the latest gap.
    const float added = bonus * static_cast<float>(passed - d.checkpoints);
    d.clock += added;
    d.checkpoints = passed;
    if (d.player) {
      flash_ = fmt::format("+{:.1f} S", added);
      flashLeft_ = kFlashSeconds;
    }
  }
  // Taken off after the bonus, so a checkpoint reached in the frame the clock would run out still
  // saves the driver.
  d.clock -= dt;
  if (d.clock <= 0.0f) {
    d.clock = 0.0f;
    TakeOut(d);
  }
}

void RaceRules::TakeOut(Driver& d) {
  d.out = true;
  // Rank uses this time to order the drivers who are out.
  d.outAt = sinceGo_;
  VehiclePosition* vp = PositionOf(d.car.get());
  if (vp) vp->status = VehiclePosition::kEliminated;
  if (d.player) {
    Log::Info("[RaceRules] The player's clock ran out");
    flash_ = "OUT OF TIME";
    flashLeft_ = kFlashSeconds;
    // The player's exit ends the race for everyone: the flag breaks the driver loop in Update and
    // stops later updates.
    ended_ = true;
    if (LevelController* lc = Controller()) lc->GameOver();
    return;
  }
  Log::Info("[RaceRules] {} is out of time", d.car->name);
  // The rival leaves the live standings but keeps its record in drivers_, so Rank still gives it a
  // place and the loop in Update stays valid.
  if (PositionManager* pm = PositionManager::instance) std::erase(pm->cars, d.car);
  if (AIDriver* ai = d.car->GetComponent<AIDriver>()) ai->PullOver();
}

RaceRules::Driver* RaceRules::Target() {
  LevelModel* m = Model();
  if (!m || chaseTarget < 0 || chaseTarget >= static_cast<int>(m->aiCars.size())) return nullptr;
  // Looked up by car, because drivers_ starts with the player and leaves out empty slots. Null for
  // an index outside the list.
  GameObject* t = m->aiCars[static_cast<size_t>(chaseTarget)].get();
  for (Driver& d : drivers_)
    if (d.car.get() == t) return &d;
  return nullptr;
}

const RaceRules::Driver* RaceRules::PlayerDriver() const {
  for (const Driver& d : drivers_)
    if (d.player) return &d;
  return nullptr;
}

RaceRules::Driver* RaceRules::DriverOf(const GameObject* car) {
  for (Driver& d : drivers_)
    if (d.car.get() == car) return &d;
  return nullptr;
}

float RaceRules::playerScore() const {
  const Driver* p = PlayerDriver();
  return p ? p->score : 0.0f;
}

void RaceRules::UpdateChase() {
  Driver* t = Target();
  const Driver* p = PlayerDriver();
  LevelController* lc = Controller();
  if (!t || !p || !lc) return;
  // Checked before the time, so a pass in the very frame the time runs out still wins. With a
  // margin of 10, a player at 1211 has passed a target at 1200, but one at 1209 has not.
  if (p->distance - t->distance >= passMargin) {
    chasePassed_ = true;
    ended_ = true;
    Log::Info("[RaceRules] The target is caught and passed with {:.1f} s left", chaseLeft_);
    lc->LevelComplete();
    return;
  }
  VehiclePosition* tvp = PositionOf(t->car.get());
  // The chase is also lost when the target finishes first, even with time left.
  if (chaseLeft_ <= 0.0f || (tvp && tvp->status == VehiclePosition::kCompleted)) {
    chaseLeft_ = std::max(chaseLeft_, 0.0f);
    ended_ = true;
    Log::Info("[RaceRules] The target got away");
    lc->GameOver();
  }
}

void RaceRules::Update() {
  if (!started_ || ended_) return;
  LevelController* lc = Controller();
  if (!lc || lc->raceEnded()) {
    WriteHud();
    return;
  }
  const float dt = engine().time().deltaTime;
  // Until the go the HUD is kept current, but no distance, score or clock moves.
  if (!go_) {
    WriteHud();
    return;
  }
  sinceGo_ += dt;
  const LT k = kind();
  for (Driver& d : drivers_) {
    // Runs for every kind, as the chase and the duel both compare distances; it comes first so the
    // rules below see this frame's position.
    TrackDistance(d, dt);
    if (k == LT::DriftChallenge) UpdateDrift(d, dt);
    if (k == LT::DragRace) UpdateLaunch(d, dt);
    // The rush clocks and the chase time start a second after the go.
    if (k == LT::CheckpointRush && sinceGo_ > 1.0f) UpdateRush(d, dt);
    // A driver's rule may have just ended the race, so the remaining drivers are left as they
    // stand.
    if (ended_) break;
  }
  if (!ended_ && k == LT::HighwayChase && sinceGo_ > 1.0f) {
    chaseLeft_ -= dt;
    UpdateChase();
  }
  if (flashLeft_ > 0.0f) flashLeft_ -= dt;
  WriteHud();
}

int RaceRules::Rank() {
  LevelModel* m = Model();
  const LT k = kind();
  // Stops Update from changing scores and clocks once the order is being settled.
  ended_ = true;
  // A slide in progress at the line still counts.
  for (Driver& d : drivers_)
    if (d.slideTime >= driftMinSeconds && !d.slideHit) {
      d.score += d.slide;
      // Emptied after banking, so a second call can't count the same slide twice.
      d.slide = 0.0f;
      d.slideTime = 0.0f;
    }
  // The other kinds keep the standing they have. A result of 0 means there is no player or no
  // position component.
  if (!m || (k != LT::DriftChallenge && k != LT::HighwayChase && k != LT::CheckpointRush)) {
    const Driver* p = PlayerDriver();
    VehiclePosition* vp = p ? PositionOf(p->car.get()) : nullptr;
    return vp ? vp->currentPosition : 0;
  }
  struct Entry {
    Driver* d;
    VehiclePosition* vp;
  };
  std::vector<Entry> order;
  for (Driver& d : drivers_)
    if (VehiclePosition* vp = PositionOf(d.car.get())) order.push_back({&d, vp});
  if (k == LT::DriftChallenge) {
    for (const Entry& e : order) Log::Info("[RaceRules] Drift score {}: {}", e.d->car->name, static_cast<int>(e.d->score));
    std::stable_sort(order.begin(), order.end(), [](const Entry& a, const Entry& b) {
      // Equal scores fall back to the standing on the road.
      if (a.d->score != b.d->score) return a.d->score > b.d->score;
      return a.vp->currentPosition < b.vp->currentPosition;
    });
  } else if (k == LT::CheckpointRush) {
    // Those still in by their standing, then those out, the last one out first.
    std::stable_sort(order.begin(), order.end(), [](const Entry& a, const Entry& b) {
      if (a.d->out != b.d->out) return !a.d->out;
      if (a.d->out) return a.d->outAt > b.d->outAt;
      return a.vp->currentPosition < b.vp->currentPosition;
    });
  } else {
    // The chase: by standing, but the target stays ahead of a player who never passed it.
    std::stable_sort(order.begin(), order.end(),
                     [](const Entry& a, const Entry& b) { return a.vp->currentPosition < b.vp->currentPosition; });
    Driver* t = Target();
    auto at = [&](const Driver* d) {
      return std::find_if(order.begin(), order.end(), [d](const Entry& e) { return e.d == d; });
    };
    const Driver* p = PlayerDriver();
    if (t && p) {
      auto pi = at(p), ti = at(t);
      if (pi != order.end() && ti != order.end()) {
        // The rotation moves one entry and keeps the rest in order: target, A, player becomes
        // player, target, A. The next line does the reverse: player, A, target becomes target,
        // player, A.
        if (chasePassed_ && pi > ti) std::rotate(ti, pi, pi + 1);       // the player ahead of the target
        if (!chasePassed_ && ti > pi) std::rotate(pi, ti, ti + 1);      // the target ahead of the player
      }
    }
  }
  int playerPlace = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    // Written after the sorting is done, since the comparisons above read the old positions.
    order[i].vp->currentPosition = static_cast<int>(i) + 1;
    if (order[i].d->player) playerPlace = static_cast<int>(i) + 1;
  }
  if (PositionManager* pm = PositionManager::instance) {
    pm->SetEnabled(false);  // the order above is final
    std::stable_sort(pm->cars.begin(), pm->cars.end(), [](const Ref<GameObject>& a, const Ref<GameObject>& b) {
      VehiclePosition* va = PositionOf(a.get());
      VehiclePosition* vb = PositionOf(b.get());
      // A car without a position goes to the back. Rivals who ran out of time were removed from
      // this list in TakeOut and don't return here.
      return (va ? va->currentPosition : 99) < (vb ? vb->currentPosition : 99);
    });
  }
  return playerPlace;
}

bool RaceRules::PlayerWins(int place) const {
  const LT k = kind();
  // The pass alone decides the chase, whatever the place.
  if (k == LT::HighwayChase) return chasePassed_;
  if (k == LT::Boss) return place == 1;
  if (k == LT::CheckpointRush) {
    const Driver* p = PlayerDriver();
    // Tested before the place, because in a field of three a player who ran out of time would
    // still hold third.
    if (p && p->out) return false;
  }
  return place >= 0 && place <= 3;
}

std::string RaceRules::LobbyLine() const {
  LevelModel* m = Model();
  switch (kind()) {
    case LT::DriftChallenge:
      return "DRIFT: slide through the corners. Angle x speed scores, a wall hit loses the slide. Highest score wins.";
    case LT::DragRace:
      return "DRAG: standing start. Floor it on GO for a perfect launch; throttle before GO is a jump start.";
    case LT::HighwayChase: {
      std::string who = m && chaseTarget >= 0 && chaseTarget < static_cast<int>(m->aiName.size())
                            ? m->aiName[static_cast<size_t>(chaseTarget)]
                            : "the target";
      float secs = chaseSeconds;
      // The same calculation as in OnStart; change both together, or the lobby will promise a
      // different time than the race gives.
      if (secs <= 0.0f) {
        const TrackGeometry* g = Geometry();
        secs = g ? g->length() / (chaseReferenceSpeed / kKmh) : 60.0f;
      }
      return fmt::format("CHASE: catch and pass {} through the traffic within {}.", who, Clock(secs));
    }
    case LT::CheckpointRush:
      return fmt::format("CHECKPOINT RUSH: {:.0f} s on the clock; every checkpoint adds time. Run out and you are out.",
                         rushStartSeconds);
    case LT::Boss: {
      // MakeDuel has put the boss's name first.
      std::string who = m && !m->aiName.empty() ? m->aiName.front() : "the boss";
      return fmt::format("BOSS DUEL: one on one against {}. Only first place wins.", who);
    }
    case LT::Timetrial:
      return "Reach the finish line before the clock runs out.";
    case LT::Elimination:
      return "ELIMINATION: the last car is knocked out when the countdown ends.";
    case LT::Circuit:
      return "CIRCUIT: finish in the top three to win.";
    default:
      return "SPRINT: finish in the top three to win.";
  }
}

std::string RaceRules::HudLine() const {
  const Driver* p = PlayerDriver();
  std::string line;
  switch (kind()) {
    case LT::DriftChallenge:
      if (p) {
        line = fmt::format("DRIFT  {}", static_cast<int>(p->score));
        if (p->slideTime > 0.0f) line += fmt::format("   +{}", static_cast<int>(p->slide));
      }
      break;
    case LT::DragRace:
      line = go_ ? "DRAG" : "DRAG  -  LAUNCH ON GO";
      break;
    case LT::HighwayChase: {
      // Target changes nothing; the cast is there because it returns a record that can be
      // modified.
      const Driver* t = const_cast<RaceRules*>(this)->Target();
      line = "CHASE  " + Clock(chaseLeft_);
      if (t && p) {
        const float gap = t->distance - p->distance;
        // Above zero the target leads. The cast cuts decimals, so 120.7 shows as 120; a lead of
        // the player's is negated to print as a positive number.
        line += gap > 0.0f ? fmt::format("   {} M TO {}", static_cast<int>(gap), Upper(GamePlayController::DriverPart(t->car->name)))
                           : fmt::format("   AHEAD BY {} M", static_cast<int>(-gap));
      }
      break;
    }
    case LT::CheckpointRush:
      if (p) line = "TIME  " + Clock(p->clock);
      break;
    case LT::Boss: {
      LevelModel* m = Model();
      const Driver* boss = nullptr;
      for (const Driver& d : drivers_)
        if (!d.player && m && !m->aiCars.empty() && d.car == m->aiCars.front()) boss = &d;
      line = "DUEL";
      if (boss && p) {
        const float gap = boss->distance - p->distance;
        line += gap > 0.0f ? fmt::format("   {} M BEHIND", static_cast<int>(gap))
                           : fmt::format("   {} M AHEAD", static_cast<int>(-gap));
      }
      break;
    }
    default:
      break;
  }
  // The message goes on a second line, or stands alone when the kind has no line of its own. Its
  // text remains after the time is up and is hidden by the timer alone.
  if (flashLeft_ > 0.0f && !flash_.empty()) line += (line.empty() ? "" : "\n") + flash_;
  return line;
}

std::string RaceRules::ResultLine() const {
  const Driver* p = PlayerDriver();
  LevelModel* m = Model();
  switch (kind()) {
    case LT::DriftChallenge: {
      int best = 0;
      std::string who;
      for (const Driver& d : drivers_)
        if (!d.player && d.score > best) {
          best = static_cast<int>(d.score);
          who = GamePlayController::DriverPart(d.car->name);
        }
      return fmt::format("Drift score {}  ·  best rival {} {}", p ? static_cast<int>(p->score) : 0, who, best);
    }
    case LT::DragRace:
      if (!p) return "";
      // Tested first, because a jump start can also have a press time and would otherwise read as
      // a slow launch.
      if (p->jumpStart) return fmt::format("Jump start: {:.1f} s penalty", jumpStartPenalty);
      if (p->cleanLaunch) return fmt::format("Perfect launch: {:.2f} s reaction", p->launchedAt);
      // A time still below zero means the throttle was not pressed after the engine started.
      return p->launchedAt >= 0.0f ? fmt::format("Slow launch: {:.2f} s reaction", p->launchedAt) : "No launch";
    case LT::HighwayChase: {
      std::string who = m && chaseTarget >= 0 && chaseTarget < static_cast<int>(m->aiName.size())
                            ? m->aiName[static_cast<size_t>(chaseTarget)]
                            : "The target";
      return chasePassed_ ? fmt::format("{} caught with {:.0f} s left", who, chaseLeft_)
                          : fmt::format("{} got away", who);
    }
    case LT::CheckpointRush:
      if (!p) return "";
      return p->out ? fmt::format("Out of time after {} checkpoints", p->checkpoints)
                    : fmt::format("Finished with {:.1f} s on the clock", p->clock);
    case LT::Boss:
      return "Boss duel: only first place wins";
    default:
      return "";
  }
}

void RaceRules::WriteHud() {
  LevelController* lc = Controller();
  GamePlayModel* gm = lc ? lc->Model() : nullptr;
  if (!gm || !gm->ruleHudText) return;
  const std::string line = HudLine();
  // Called from Update, so the label is touched just when the text changes; an empty line also
  // hides its object.
  if (line == hudShown_) return;
  hudShown_ = line;
  gm->ruleHudText->SetText(line);
  gm->ruleHudText->gameObject()->SetActive(!line.empty());
}

}  // namespace brim
