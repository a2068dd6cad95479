#pragma once
// Sits on the showroom's root. The menu's flat backdrop would cover the 3D garage set, so
// while the showroom is on the listed objects are switched off, and they come back as they
// were when it goes off again.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace brim {

class ShowroomBackdrop : public Component {
  BRIM_COMPONENT(ShowroomBackdrop)

 public:
  std::vector<Ref<GameObject>> hiddenWhileShown;

  void Describe(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::vector<bool> wasActive_;
};

}  // namespace brim
