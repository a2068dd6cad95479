#pragma once
// A dashboard control. It listens to the UI Button on the same object (add one for touch
// and mouse); Click() does the button type's action on the player's car or the active car
// camera and then raises onClick.
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"

namespace brim {

class Button;

enum class DashboardButtonType { ChangeCamera = 0, StartEngine = 1, StopEngine = 2, ResetCar = 3 };

class DashboardButton : public Component {
  BRIM_COMPONENT(DashboardButton)

 public:
  DashboardButtonType buttonType = DashboardButtonType::ChangeCamera;
  Event onClick;

  void Describe(Fields& f) override;
  void Methods(MethodTable& m) override;
  void Click();
  Button* button() const;  // the UI button it listens to, if any
  int clicks() const { return clicks_; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  Ref<Button> listenedTo_;
  int listenerId_ = 0;
  int clicks_ = 0;
};

}  // namespace brim
