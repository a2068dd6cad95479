#include "platform/services/Overlay.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIEventSystem.h"

namespace brim {

GameObject* Overlay::Spawn(Engine& e, std::string_view resource) {
  PrefabRef p = e.LoadResource(resource);
  if (!p) {
    Log::Error("Overlay template '{}' is missing", resource);
    return nullptr;
  }
  GameObject* root = e.Instantiate(p);
  if (root) e.DontDestroyOnLoad(root);
  return root;
}

Text* Overlay::TextAt(GameObject* root, std::string_view path) {
  GameObject* o = root ? root->Find(path) : nullptr;
  return o ? o->GetComponent<Text>() : nullptr;
}

Button* Overlay::ButtonAt(GameObject* root, std::string_view path) {
  GameObject* o = root ? root->Find(path) : nullptr;
  return o ? o->GetComponent<Button>() : nullptr;
}

Button* OverlayKeys::focused() const {
  if (focus < 0 || focus >= static_cast<int>(row.size())) return nullptr;
  return row[focus].get();
}

void OverlayKeys::Update(Engine& e) {
  Input& in = e.input();
  auto usable = [](Button* b) { return b && b->gameObject()->activeInHierarchy() && b->IsInteractable(); };
  if (in.GetKeyDown(Key::Escape) || in.GetKeyDown(Key::Backspace) || in.GetPadButtonDown(PadButton::East)) {
    if (usable(cancel.get())) cancel->Press();
    return;
  }
  int n = static_cast<int>(row.size());
  if (n == 0) return;
  int step = 0;
  if (in.GetKeyDown(Key::Left) || in.GetPadButtonDown(PadButton::DpadLeft)) step = -1;
  if (in.GetKeyDown(Key::Right) || in.GetPadButtonDown(PadButton::DpadRight)) step = 1;
  if (step) {
    // Skip buttons that are hidden or not yet usable (the ad's skip button at first).
    for (int tries = 0; tries < n; ++tries) {
      focus = (focus + step + n) % n;
      if (usable(row[focus].get())) break;
    }
  }
  if (!usable(focused())) {
    for (int i = 0; i < n; ++i)
      if (usable(row[i].get())) {
        focus = i;
        break;
      }
  }
  if (Button* b = focused()) {
    if (auto* es = e.FindSystem<UIEventSystem>(); es && usable(b) && es->selected() != b) es->SetSelected(b);
    if (usable(b) && (in.GetKeyDown(Key::Return) || in.GetKeyDown(Key::Space) || in.GetPadButtonDown(PadButton::South)))
      b->Press();
  }
}

}  // namespace brim
