#pragma once
// One car on the showroom turntable, built from the car's own race prefab so the garage
// always shows the car that races. Only the look and the body's collider are taken: the
// driving, physics and race-tracking components of the prefab stay out of the menu, and the
// collider rides on a kinematic body so the turntable's drag ray can hit it as it turns.
#include "platform/engine/Component.h"
#include "platform/engine/Fields.h"

namespace brim {

class ShowroomModel : public Component {
  BRIM_COMPONENT(ShowroomModel)

 public:
  PrefabRef car;  // "prefabs/cars/AlleyCat.json"

  void Describe(Fields& f) override;
  void Awake() override;

  GameObject* model() const { return model_; }

 private:
  GameObject* model_ = nullptr;
};

}  // namespace brim
