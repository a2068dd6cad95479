#pragma once
// Opens and closes the daily-reward window of the main menu (the gift button in the header,
// the window's close button). The calendar itself lives on, and keeps counting, while the
// window is closed.
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace brim {

class GameObject;

class DailyRewardsPanel : public Component {
  BRIM_COMPONENT(DailyRewardsPanel)

 public:
  Ref<GameObject> window;

  void Describe(Fields& f) override;
  void Methods(MethodTable& m) override;
  void Open();
  void Close();
};

}  // namespace brim
