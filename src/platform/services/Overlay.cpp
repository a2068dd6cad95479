/*
 * Instantiates an overlay template and keeps it across scene loads, then lets callers reach its
 * texts and buttons by path. The lookups take the root that Spawn returned and pass a null
 * through, so callers check just the final pointer.
 */
#include "platform/services/Overlay.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/CancelHandler.h"

namespace brim {

GameObject* Overlay::Spawn(Engine& e, std::string_view resource, std::function<void()> onCancel) {
  PrefabRef p = e.LoadResource(resource);
  if (!p) {
    Log::Error("Overlay template '{}' is missing", resource);
    return nullptr;
  }
  GameObject* root = e.Instantiate(p);
  if (!root) return nullptr;
  e.DontDestroyOnLoad(root);
  // An empty onCancel is not registered, since calling an empty std::function throws.
  if (auto* cancel = root->GetComponent<CancelHandler>(); cancel && onCancel) cancel->onCancel.AddListener(std::move(onCancel));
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

}  // namespace brim
