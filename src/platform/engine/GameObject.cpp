/*
 * Keeps the object tree and delivers component callbacks as objects are activated, moved or given
 * components. Attach, SetActive and SetParent lead to the same rules: Awake runs once, on first
 * activation, and OnEnable and OnDisable alternate. The flags awoken_ and enabledCalled_ record
 * what has been delivered, and are set before the callback so that re-entrant calls do not repeat
 * it. While pendingAwake_ is set, an object's state changes without callbacks. Component methods
 * reach the engine through their owner.
 */
#include "platform/engine/GameObject.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"

namespace brim {

GameObject::GameObject(Scene* scene, std::string n) : name(std::move(n)), scene_(scene), transform_(this) {}

GameObject::~GameObject() = default;

Engine& GameObject::engine() const { return scene_->engine(); }

void GameObject::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->owner_ = this;
  // Passes() is used only when the object's exact type is the one PassesClass names; a further
  // subclass gets kAllPasses.
  raw->passes_ = typeid(*raw) == raw->PassesClass() ? raw->Passes() : Component::kAllPasses;
  components_.push_back(std::move(c));
  ++scene_->structure_;
  engine().TouchTree();
  // An inactive object's component is woken later by UpdateActiveInHierarchy.
  if (pendingAwake_ || !activeInHierarchy_) return;
  Engine::Scope scope(engine());
  raw->awoken_ = true;
  raw->Awake();
  // Awake can run arbitrary code, so the state is read again: it may have disabled the component,
  // deactivated the object, or already caused OnEnable.
  if (raw->enabled_ && activeInHierarchy_ && !raw->destroyQueued_ && !raw->enabledCalled_) {
    raw->enabledCalled_ = true;
    raw->OnEnable();
  }
}

// Under an inactive parent only the object's own flag changes; callbacks wait until the parent
// becomes active.
void GameObject::SetActive(bool on) {
  if (activeSelf_ == on) return;
  Engine::Scope scope(engine());
  activeSelf_ = on;
  UpdateActiveInHierarchy();
}

void GameObject::UpdateActiveInHierarchy() {
  bool now = activeSelf_ && (!parent_ || parent_->activeInHierarchy_) && !destroyQueued_;
  // Descendants depend on this object only through activeInHierarchy_, so an unchanged value ends
  // the walk.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  engine().TouchTree();
  if (pendingAwake_) {
    for (GameObject* ch : std::vector<GameObject*>(children_)) ch->UpdateActiveInHierarchy();
    return;
  }
  if (now) {
    // Components added by an Awake or OnEnable here are handled by Attach itself.
    size_t n = components_.size();
    // Indexing, with the size tested again, stays valid when a callback adds components and the
    // vector reallocates.
    for (size_t i = 0; i < n && i < components_.size(); ++i) {
      Component* c = components_[i].get();
      // An earlier callback may have deactivated the object. The nested call has then already sent
      // OnDisable, so the rest must not be enabled.
      if (!activeInHierarchy_) break;
      if (c->destroyQueued_) continue;
      if (!c->awoken_) {
        c->awoken_ = true;
        c->Awake();
      }
      if (c->enabled_ && !c->enabledCalled_ && activeInHierarchy_) {
        c->enabledCalled_ = true;
        c->OnEnable();
      }
    }
  } else {
    for (size_t i = 0; i < components_.size(); ++i) {
      Component* c = components_[i].get();
      if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        c->OnDisable();
      }
    }
    // activeInHierarchy_ is already false, so StartCoroutine refuses new routines from OnDisable.
    engine().routines().StopOwnedBy(this);
  }
  // Iterates over a copy, because callbacks may reparent children and change children_ during the
  // loop.
  for (GameObject* ch : std::vector<GameObject*>(children_)) ch->UpdateActiveInHierarchy();
}

void GameObject::SetParent(GameObject* p, bool worldPositionStays) {
  if (p == parent_ || p == this) return;
  // Walks up from the new parent. Meeting this object means the move would close a loop, which
  // would make Path and the parent walks endless.
  for (GameObject* a = p; a; a = a->parent_)
    if (a == this) {
      Log::Error("Cannot parent {} under its own descendant {}", name, p->name);
      return;
    }
  // Read before the links change, then applied under the new parent. Scale is not preserved.
  glm::vec3 wp = transform_.position();
  glm::quat wr = transform_.rotation();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = p;
  if (p) p->children_.push_back(this);
  engine().TouchTree();
  if (worldPositionStays) {
    transform_.SetPosition(wp);
    transform_.SetRotation(wr);
  }
  // A child lives in its parent's scene, so it survives (or dies) with it.
  if (p && p->scene_ != scene_) engine().SettleScene(this, false);
  // Comes last, so callbacks triggered by the new parent's state see the final parent and scene.
  UpdateActiveInHierarchy();
}

// Each name picks the first child not queued for destruction, active or not. An empty path returns
// this object, and a missing name gives null.
GameObject* GameObject::Find(std::string_view path) const {
  const GameObject* cur = this;
  while (!path.empty() && cur) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const GameObject* next = nullptr;
    for (GameObject* ch : cur->children_)
      if (!ch->destroyQueued_ && ch->name == part) {
        next = ch;
        break;
      }
    cur = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return const_cast<GameObject*>(cur);
}

// Starts with the root's own name, whereas Find starts below the object it is called on: for
// "Root/Child/Leaf", Root needs "Child/Leaf".
std::string GameObject::Path() const {
  return parent_ ? parent_->Path() + "/" + name : name;
}

// --- Component ---

Component::~Component() = default;

// These accessors need an owner, so they are usable only once Attach has set it.
Transform& Component::transform() const { return owner_->transform(); }
Engine& Component::engine() const { return owner_->engine(); }
Scene& Component::scene() const { return owner_->scene(); }

void Component::TouchTree() const {
  if (owner_) owner_->engine().TouchTree();
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && owner_ && owner_->activeInHierarchy() && !destroyQueued_;
}

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  if (owner_) owner_->engine().TouchTree();
  // The flag is stored even when no callback can run yet; activation reads it later.
  if (!owner_ || owner_->pendingAwake_ || !owner_->activeInHierarchy() || destroyQueued_) return;
  if (on) {
    // Reached when a sibling's callback enables this component before the activation loop gets to
    // it. The loop then sees awoken_ and does not wake it twice.
    if (!awoken_) {
      awoken_ = true;
      Awake();
    }
    if (enabled_ && !enabledCalled_) {
      enabledCalled_ = true;
      OnEnable();
    }
  } else if (enabledCalled_) {
    enabledCalled_ = false;
    OnDisable();
  }
}

// Only the object's active state counts, so a disabled component on an active object can still
// start one. A refusal logs a warning and returns a default handle.
RoutineHandle Component::StartCoroutine(Routine r) {
  if (!owner_ || !owner_->activeInHierarchy()) {
    Log::Warning("Routine not started: {} is inactive", owner_ ? owner_->name : std::string("?"));
    return {};
  }
  return engine().routines().Start(this, std::move(r));
}

void Component::StopCoroutine(RoutineHandle h) {
  if (owner_) engine().routines().Stop(h);
}

void Component::StopAllCoroutines() {
  if (owner_) engine().routines().StopOwnedBy(this);
}

}  // namespace brim
