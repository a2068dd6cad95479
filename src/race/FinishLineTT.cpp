/*
 * Ends the race through LevelController when an object tagged Player enters; without a controller
 * nothing happens.
 */
#include "race/FinishLineTT.h"

#include "platform/physics/Collider.h"
#include "race/LevelController.h"

namespace brim {

void FinishLineTT::OnTriggerEnter(Collider* other) {
  GameObject* o = other ? other->gameObject() : nullptr;
  if (!o || o->tag != "Player") return;
  if (LevelController* lc = LevelController::Instance) lc->LevelComplete();
}

}  // namespace brim
