/*
 * Completes the race when the player enters the trigger and LapSystem accepts the finish; a
 * refused crossing is only logged.
 */
#include "race/FinishLineTT.h"

#include <string>

#include "platform/physics/Collider.h"
#include "platform/engine/Log.h"
#include "race/LapSystem.h"
#include "race/LevelController.h"

namespace brim {

void FinishLineTT::OnTriggerEnter(Collider* other) {
  GameObject* o = other ? other->gameObject() : nullptr;
  if (!o || o->tag != "Player") return;
  std::string why;
  if (!LapSystem::MayFinish(o, transform(), &why)) {
    Log::Info("[FinishLineTT] The player crossed the finish line without finishing ({})", why);
    return;
  }
  // The race type is not checked here, so an accepted crossing completes whatever level is
  // running.
  if (LevelController* lc = LevelController::Instance) lc->LevelComplete();
}

}  // namespace brim
