/*
 * Ends a sprint when an object tagged as the player enters the trigger and LapSystem accepts the
 * finish. The level controller supplies the race type, which decides whether the race is completed
 * or only the confetti appears.
 */
#include "race/FinishLineSprint.h"

#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/physics/Collider.h"
#include "profile/PrefKeys.h"
#include "race/LapSystem.h"
#include "race/LevelController.h"
#include "race/LevelModel.h"

namespace brim {

void FinishLineSprint::Describe(Fields& f) { f.Field("confetti", confetti); }

void FinishLineSprint::OnTriggerEnter(Collider* other) {
  GameObject* o = other ? other->gameObject() : nullptr;
  if (!o || o->tag != "Player") return;
  std::string why;
  // Checked before the race type, so a refused crossing shows no confetti either; the reason goes
  // to the log.
  if (!LapSystem::MayFinish(o, transform(), &why)) {
    Log::Info("[FinishLineSprint] The player crossed the finish line without finishing ({})", why);
    return;
  }
  LevelController* lc = LevelController::Instance;
  if (lc && lc->levelModel && lc->levelModel->leveltype == LevelModel::LevelType::Sprint) {
    lc->LevelComplete();
    // Any finished sprint counts as the tutorial race done.
    engine().prefs().SetInt(PrefKeys::PrefTutorial, 1);
  }
  for (const Ref<GameObject>& c : confetti)
    if (c) c->SetActive(true);
}

}  // namespace brim
