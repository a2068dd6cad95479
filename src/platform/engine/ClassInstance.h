#pragma once
// A class-wide instance (`LevelController::Instance`) that belongs to an engine. Each engine
// keeps its own value, held as a weak handle: two engines in one process (tests) never see
// each other's objects, and a destroyed object reads as null. Reads and writes go to the
// engine running now (see Engine::Current()); assigning an object stores it in the engine
// of that object.
//
//   class LevelController : public Component {
//    public:
//     static ClassInstance<LevelController> Instance;   // in the .cpp: ... Instance;
//     void Awake() override { Instance = this; }
//   };
//   if (LevelController* lc = LevelController::Instance) lc->LevelComplete();
#include <cstddef>
#include <vector>

#include "platform/engine/Engine.h"

namespace brim {

template <class T>
class ClassInstance {
 public:
  ClassInstance() = default;
  ClassInstance(const ClassInstance&) = delete;
  ClassInstance& operator=(const ClassInstance&) = delete;

  T* get() const {
    Engine* e = Engine::Current();
    return e ? static_cast<T*>(e->InstanceSlot(this)) : nullptr;
  }
  operator T*() const { return get(); }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }

  ClassInstance& operator=(T* p) {
    Engine* e = p ? &p->engine() : Engine::Current();
    if (e) e->SetInstanceSlot(this, p, p ? static_cast<const Object*>(p)->life() : nullptr);
    return *this;
  }
  ClassInstance& operator=(std::nullptr_t) { return *this = static_cast<T*>(nullptr); }
};

}  // namespace brim

namespace brim {

// A process-wide list of one kind of component (the cars, the enabled cameras), kept per
// engine as weak handles: reach it as engine.System<EngineList<T>>().
template <class T>
class EngineList : public EngineSystem {
 public:
  explicit EngineList(Engine&) {}
  // Adds `t` at the end (moving it there if listed).
  void Add(T* t) {
    Remove(t);
    items_.push_back(Ref<T>(t));
    stale_ = true;
  }
  void Remove(const T* t) {
    std::erase_if(items_, [&](const Ref<T>& r) { return !r || r.get() == t; });
    stale_ = true;
  }
  // The live entries, oldest first. Read every step by every car, so the list is kept and
  // rebuilt only when an entry was added, removed or has died. A rebuild goes to the other of
  // two buffers: a loop over the list that asks for it again sees its own copy unchanged.
  const std::vector<T*>& Live() const {
    if (!stale_) {
      for (const Ref<T>& r : items_)
        if (!r) {
          stale_ = true;
          break;
        }
    }
    if (stale_) {
      std::vector<T*>& out = live_[1 - current_];
      out.clear();
      for (const Ref<T>& r : items_)
        if (T* p = r.get()) out.push_back(p);
      current_ = 1 - current_;
      stale_ = false;
    }
    return live_[current_];
  }

 private:
  std::vector<Ref<T>> items_;
  mutable std::vector<T*> live_[2];
  mutable int current_ = 0;
  mutable bool stale_ = true;
};

}  // namespace brim
