/*
 * Stores one group's settings and answers, for a given object, what the groups on it and above it
 * add up to. The three static queries share one upward walk and are computed afresh on each call;
 * alpha multiplies, while the two flags need every group to agree.
 */
#include "platform/ui/CanvasGroup.h"

#include <algorithm>

#include "platform/engine/GameObject.h"

namespace brim {

void CanvasGroup::Describe(Fields& f) {
  f.Field("alpha", alpha);
  f.Field("interactable", interactable);
  f.Field("blocksRaycasts", blocksRaycasts);
  f.Field("ignoreParentGroups", ignoreParentGroups);
}

void CanvasGroup::Methods(MethodTable& m) {
  m.AddFloat("SetAlpha", [this](float a) { SetAlpha(a); });
  m.AddBool("SetInteractable", [this](bool on) {
    interactable = on;
    TouchTree();
  });
  m.AddBool("SetBlocksRaycasts", [this](bool on) {
    blocksRaycasts = on;
    TouchTree();
  });
}

void CanvasGroup::SetAlpha(float a) {
  alpha = std::clamp(a, 0.0f, 1.0f);
  TouchTree();
}

namespace {
// Walks the enabled groups from `o` upwards until one ignores its parents.
template <class F>
void ForEachGroup(const GameObject* o, F&& f) {
  for (; o; o = o->parent()) {
    bool stop = false;
    for (CanvasGroup* g : o->GetComponents<CanvasGroup>()) {
      if (!g->enabled()) continue;
      f(*g);
      // The flag only ends the climb after this object, so other enabled groups beside this one
      // still count.
      stop = stop || g->ignoreParentGroups;
    }
    if (stop) return;
  }
}
}  // namespace

float CanvasGroup::AlphaFor(const GameObject* o) {
  float a = 1.0f;
  // Clamped again because alpha is public and can be set without SetAlpha(). Nested groups at 0.5
  // and 0.5 give 0.25.
  ForEachGroup(o, [&](CanvasGroup& g) { a *= std::clamp(g.alpha, 0.0f, 1.0f); });
  return a;
}

bool CanvasGroup::InteractableFor(const GameObject* o) {
  bool on = true;
  ForEachGroup(o, [&](CanvasGroup& g) { on = on && g.interactable; });
  return on;
}

bool CanvasGroup::BlocksRaycastsFor(const GameObject* o) {
  bool on = true;
  ForEachGroup(o, [&](CanvasGroup& g) { on = on && g.blocksRaycasts; });
  return on;
}

}  // namespace brim
