#pragma once
// Desktop racing players expect a way out of a ditch: R (gamepad Y), or the RESCUE button that
// shows while the car is stuck or on its roof, puts the player's car back on the road at the
// last checkpoint it reached in order, pointing along the road, behind a short fade. Only while
// the race runs, and only for a car that is slow or overturned, so it never gains time.
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

namespace brim {

class CarController;
class Graphic;

class CarRescue : public Component {
  BRIM_COMPONENT(CarRescue)
 public:
  Ref<Graphic> fade;             // full-screen black; clear while no rescue runs
  Ref<GameObject> hint;          // the RESCUE button, shown while the car is stuck or overturned
  float slowSpeed = 10.0f;       // km/h: below this a car may be rescued
  float overturnedTilt = 60.0f;  // degrees from upright beyond which a car counts as overturned
  float fadeSeconds = 0.3f;      // each way
  float hintDelay = 2.0f;        // seconds stuck or overturned before the button shows

  void Describe(Fields& f) override;
  void Methods(MethodTable& m) override;
  void Start() override;
  void Update() override;

  // Starts a rescue; false, with the reason logged, when none is allowed now.
  bool Rescue();
  // Why no rescue is allowed now; empty when one is.
  std::string WhyNot() const;
  bool rescuing() const { return rescuing_; }
  // Where a rescue puts the car: the last route checkpoint passed in order (its index in
  // `checkpoint`), else the player's start (-1). False when the race has neither.
  bool Target(glm::vec3* position, glm::quat* rotation, int* checkpoint) const;
  static bool Overturned(const glm::quat& rotation, float tiltDegrees);

 private:
  // Whether a rescue may start now; `why`, when given, gets the reason it may not.
  bool Allowed(std::string* why) const;
  Routine Run();
  void PlaceCar();
  void SetFade(float alpha);
  void ShowHint(bool on);
  bool rescuing_ = false;
  float stuckFor_ = 0.0f;
};

}  // namespace brim
