/*
 * Switches the listed objects off on enable and, on disable, switches back on those that were
 * active before.
 */
#include "garage/ShowroomBackdrop.h"

#include "platform/engine/GameObject.h"

namespace brim {

void ShowroomBackdrop::Describe(Fields& f) { f.Field("hiddenWhileShown", hiddenWhileShown); }

void ShowroomBackdrop::OnEnable() {
  wasActive_.clear();
  for (auto& o : hiddenWhileShown) {
    // Null entries are recorded too, so both lists keep matching indices.
    wasActive_.push_back(o && o->activeSelf());
    if (o) o->SetActive(false);
  }
}

void ShowroomBackdrop::OnDisable() {
  for (size_t i = 0; i < hiddenWhileShown.size() && i < wasActive_.size(); ++i)
    if (hiddenWhileShown[i] && wasActive_[i]) hiddenWhileShown[i]->SetActive(true);
  wasActive_.clear();
}

}  // namespace brim
