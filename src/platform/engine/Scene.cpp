/*
 * Owns a scene's objects in creation order and derives from them the component lists that the
 * per-frame passes walk. CreateObject, Take and Adopt raise structure_ when the object list
 * changes, and RefreshPassLists compares it with the value its lists were built at, so an
 * unchanged scene costs one comparison. Take and Adopt hand an object's ownership out of one scene
 * and into another without destroying it, while parent and child links are plain pointers that own
 * nothing.
 */
#include "platform/engine/Scene.h"

#include <algorithm>

#include "platform/engine/Engine.h"

namespace brim {

Scene::Scene(Engine& engine, std::string name, int buildIndex)
    : engine_(engine), name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() {
  // Systems (physics) go after the objects whose components refer to them.
  objects_.clear();
  // systemOrder_ holds raw pointers into systems_, so it is emptied before the owners go.
  systemOrder_.clear();
  systems_.clear();
}

GameObject* Scene::CreateObject(std::string name, GameObject* parent) {
  // Children live in their parent's scene.
  if (parent && &parent->scene() != this) return parent->scene().CreateObject(std::move(name), parent);
  auto o = std::make_unique<GameObject>(this, std::move(name));
  GameObject* raw = o.get();
  raw->serial_ = engine_.NextSerial();
  objects_.push_back(std::move(o));
  ++structure_;
  if (parent) {
    raw->parent_ = parent;
    parent->children_.push_back(raw);
  }
  engine_.OnObjectCreated(raw);
  return raw;
}

std::vector<GameObject*> Scene::roots() const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (!o->parent_ && !o->destroyQueued_) out.push_back(o.get());
  return out;
}

GameObject* Scene::FindRoot(std::string_view name) const {
  for (auto& o : objects_)
    if (!o->parent_ && !o->destroyQueued_ && o->name == name) return o.get();
  return nullptr;
}

GameObject* Scene::FindPath(std::string_view path) const {
  size_t slash = path.find('/');
  GameObject* root = FindRoot(path.substr(0, slash));
  // Without a slash, substr(0, npos) was the whole path and the root is the answer.
  // "Canvas/Lobby/Title" finds root "Canvas" and hands "Lobby/Title" to its Find.
  if (!root || slash == std::string_view::npos) return root;
  return root->Find(path.substr(slash + 1));
}

std::unique_ptr<GameObject> Scene::Take(GameObject* o) {
  auto it = std::find_if(objects_.begin(), objects_.end(), [o](auto& p) { return p.get() == o; });
  if (it == objects_.end()) return nullptr;
  auto out = std::move(*it);
  objects_.erase(it);
  ++structure_;
  ++removals_;
  return out;
}

void Scene::Adopt(std::unique_ptr<GameObject> o) {
  o->scene_ = this;
  // Keep creation order so tag lookups stay in creation order.
  auto pos = std::upper_bound(objects_.begin(), objects_.end(), o->serial_,
                              [](long s, auto& p) { return s < p->serial_; });
  objects_.insert(pos, std::move(o));
  ++structure_;
}

void Scene::RefreshPassLists() {
  // builtAt starts at -1 and structure_ at 0, so the first call builds the lists even for an empty
  // scene.
  if (passes_.builtAt == structure_) return;
  passes_.builtAt = structure_;
  for (auto* l : {&passes_.fixed, &passes_.update, &passes_.late, &passes_.unstarted}) l->clear();
  for (auto& o : objects_)
    for (auto& c : o->components_) {
      if (c->passes_ & Component::kFixedUpdatePass) passes_.fixed.push_back(c.get());
      if (c->passes_ & Component::kUpdatePass) passes_.update.push_back(c.get());
      if (c->passes_ & Component::kLateUpdatePass) passes_.late.push_back(c.get());
      if (!c->started_) passes_.unstarted.push_back(c.get());
    }
}

}  // namespace brim
