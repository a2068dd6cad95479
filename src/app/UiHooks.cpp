/*
 * Gives the automation hooks their UI lookups: pointOf finds an object's screen point and textOf
 * its plain text, and both return nothing when there is none.
 */
#include "app/App.h"
#include "app/Automation.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIPath.h"

namespace brim {

void InstallUiHooks(AutomationHooks& h) {
  h.pointOf = [](GameObject* o) -> std::optional<glm::vec2> {
    glm::vec2 p;
    if (!o || !o->activeInHierarchy() || !UIPath::ScreenCenter(o, &p)) return std::nullopt;
    return p;
  };
  h.textOf = [](GameObject* o) -> std::optional<std::string> {
    if (!o) return std::nullopt;
    Text* t = o->GetComponent<Text>();
    // The object's own text wins over a child's.
    if (!t) t = o->GetComponentInChildren<Text>();
    if (!t) return std::nullopt;
    return t->plainText();
  };
}

}  // namespace brim
