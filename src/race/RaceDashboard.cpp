/*
 * Once a frame the player's car is read for its speed and the race model for the results screen,
 * and both end up as text and fill amounts. The clock latches on when the car first becomes
 * controllable, so losing control later doesn't stop it, while a visible results screen does.
 * Attaching looks the displays up by child name, and one that isn't found stays unset and is
 * skipped.
 */
#include "race/RaceDashboard.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIImage.h"
#include "platform/vehicle/CarController.h"
#include "race/GamePlayController.h"
#include "race/GamePlayModel.h"

namespace brim {

void RaceDashboard::Describe(Fields& f) {
  f.Field("speedText", speedText);
  f.Field("speedDial", speedDial);
  f.Field("speedBar", speedBar);
  f.Field("clockText", clockText);
  f.Field("dialTopSpeed", dialTopSpeed);
}

std::string RaceDashboard::FormatClock(float seconds) {
  // Rounding to whole hundredths before splitting lets the carry reach the minutes: 59.996 becomes
  // 6000 and prints 01:00.00, not 00:60.00.
  const long centis = std::lround(std::max(seconds, 0.0f) * 100.0f);
  return fmt::format("{:02}:{:02}.{:02}", centis / 6000, (centis / 100) % 60, centis % 100);
}

void RaceDashboard::Update() {
  CarController* car = CarController::Player(engine());
  const float speed = car ? car->currentSpeed() : 0.0f;
  // The divisor stays above zero: the authored top, else the car's, else 200. With no authored top
  // and a car top of 180, a speed of 90 fills half.
  const float top = dialTopSpeed > 0.0f ? dialTopSpeed : (car && car->maxSpeed > 0.0f ? car->maxSpeed : 200.0f);
  if (Text* t = speedText.get()) t->SetText(std::to_string(static_cast<int>(std::lround(speed))));
  if (UIImage* d = speedDial.get()) d->SetFillAmount(speed / top);
  if (UIImage* b = speedBar.get()) b->SetFillAmount(speed / top);

  const GamePlayController* gpc = GamePlayController::Instance;
  const GamePlayModel* m = gpc ? gpc->gamePlayModel.get() : nullptr;
  const bool finished = m && m->raceFinishedUi && m->raceFinishedUi->activeInHierarchy();
  if (!started_ && car && car->canBeControlled()) started_ = true;
  if (started_ && !finished) clock_ += engine().time().deltaTime;
  if (Text* t = clockText.get()) t->SetText(FormatClock(clock_));
}

RaceDashboard* RaceDashboard::AttachToRace(Engine& engine) {
  GamePlayController* gpc = GamePlayController::Instance;
  GamePlayModel* m = gpc ? gpc->gamePlayModel.get() : nullptr;
  if (!m) return nullptr;
  // An existing dashboard is returned with its own wiring untouched, so a second call adds
  // nothing.
  if (auto* existing = engine.FindObjectOfType<RaceDashboard>(true)) return existing;
  auto find = [](const Ref<GameObject>& root, const char* child) -> GameObject* {
    return root ? root->Find(child) : nullptr;
  };
  auto* d = m->gameObject()->AddComponent<RaceDashboard>();
  if (GameObject* o = find(m->SpeedoMeter, "Value")) d->speedText = o->GetComponent<Text>();
  if (GameObject* o = find(m->SpeedoMeter, "Dial")) d->speedDial = o->GetComponent<UIImage>();
  if (GameObject* o = find(m->SpeedoMeter2, "Fill")) d->speedBar = o->GetComponent<UIImage>();
  if (GameObject* o = find(m->LapTimer, "Value")) d->clockText = o->GetComponent<Text>();
  return d;
}

}  // namespace brim
