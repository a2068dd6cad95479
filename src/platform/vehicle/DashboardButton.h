#pragma once
// A dashboard control. It listens to the UI Button on the same object (add one for touch
// and mouse); Click() does the button type's action on the player's car or the active car
// camera and then raises onClick. Its bound key or pad button presses it like a tap (through
// the UI button when there is one, so that button's listeners hear it too); the camera
// button takes C and the right shoulder unless told otherwise.
#include "platform/engine/Component.h"
#include <string>

#include "platform/engine/Event.h"
#include "platform/engine/Input.h"

namespace brim {

class Button;

enum class DashboardButtonType { ChangeCamera = 0, StartEngine = 1, StopEngine = 2, ResetCar = 3 };

class DashboardButton : public Component {
  BRIM_COMPONENT(DashboardButton)

 public:
  DashboardButtonType buttonType = DashboardButtonType::ChangeCamera;
  Event onClick;
  std::string key;        // key name; "" = the type's default; "None" = no key
  std::string padButton;  // "RightShoulder", ...; "" = the type's default; "None" = none

  void Describe(Fields& f) override;
  void Methods(MethodTable& m) override;
  void Click();
  Button* button() const;  // the UI button it listens to, if any
  int clicks() const { return clicks_; }

  Key boundKey() const;
  int boundPadButton() const;  // PadButton as int, -1 for none

  void Update() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  Ref<Button> listenedTo_;
  int listenerId_ = 0;
  int clicks_ = 0;
};

}  // namespace brim
