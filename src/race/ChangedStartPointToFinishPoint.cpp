#include "race/ChangedStartPointToFinishPoint.h"

#include "platform/physics/Collider.h"
#include "race/LapSystem.h"

namespace brim {

void ChangedStartPointToFinishPoint::Describe(Fields& f) {
  f.Field("startPoint", startPoint);
  f.Field("finishPoint", finishPoint);
}

void ChangedStartPointToFinishPoint::OnTriggerEnter(Collider* other) {
  GameObject* o = other ? other->gameObject() : nullptr;
  if (!o || o->tag != "Player") return;
  // The car's collider may sit on a child of the object that counts the laps.
  LapSystem* laps = o->GetComponentInParent<LapSystem>();
  if (!laps || laps->totalLaps != laps->currentLap + 1) return;
  if (startPoint) startPoint->SetActive(false);
  if (finishPoint) finishPoint->SetActive(true);
}

}  // namespace brim
