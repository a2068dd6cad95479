#pragma once
// The race's dashboard displays: the player's speed as a number, a dial and a bar, and the
// race clock, which runs from the moment the player's car can first be driven until the
// results show (on game time, so slow motion slows it). Display only: it reads the car and
// writes labels and fill amounts.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace brim {

class Engine;
class Text;
class UIImage;

class RaceDashboard : public Component {
  BRIM_COMPONENT(RaceDashboard)

 public:
  Ref<Text> speedText;
  Ref<UIImage> speedDial;  // filled image: the share of dialTopSpeed
  Ref<UIImage> speedBar;
  Ref<Text> clockText;
  float dialTopSpeed = 0.0f;  // km/h at a full dial; 0 = the car's own top speed

  void Describe(Fields& f) override;
  void Update() override;

  float clock() const { return clock_; }
  // "mm:ss.cc", minutes past 99 kept whole.
  static std::string FormatClock(float seconds);

  // Wires a dashboard to the race screen's speedometers and lap timer (their "Value", "Dial"
  // and "Fill" children) unless the scene has one; null while there is no race screen.
  static RaceDashboard* AttachToRace(Engine& engine);

 private:
  float clock_ = 0.0f;
  bool started_ = false;
};

}  // namespace brim
