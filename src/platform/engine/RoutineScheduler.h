#pragma once
// Runs the routines of one engine. Owned by the engine; components reach it through
// Component::StartCoroutine.
#include <memory>
#include <vector>

#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Time.h"

namespace brim {

class Component;
class GameObject;

class RoutineScheduler {
 public:
  explicit RoutineScheduler(const Time& time) : time_(time) {}
  ~RoutineScheduler();

  RoutineHandle Start(Component* owner, Routine r);
  void Stop(RoutineHandle h);
  void StopOwnedBy(const Component* owner);
  void StopOwnedBy(const GameObject* object);
  bool IsRunning(RoutineHandle h) const;
  size_t count() const;

  // Resumes every routine whose wait is over. Called once per frame after Update.
  void Tick();
  void Clear();

  // Used by the awaitables.
  const Time& time() const { return time_; }
  uint64_t StartChild(uint64_t parentId, Routine r, bool* finishedAtOnce);

 private:
  struct Entry {
    Routine::Handle h;
    uint64_t id = 0;
    uint64_t parent = 0;
    const Component* owner = nullptr;
    const GameObject* object = nullptr;
    std::shared_ptr<LifeToken> ownerLife;
    long startFrame = 0;
    // Copy of the time wait, so the frame's scan does not touch every coroutine frame.
    detail::WaitKind kind = detail::WaitKind::None;
    double until = 0.0;
    bool stopped = false;
    bool done = false;
  };
  Entry* Find(uint64_t id);
  const Entry* Find(uint64_t id) const;
  bool Ready(Entry& e);
  void Resume(size_t index);
  void MarkStopped(Entry& e);
  void Sweep();

  const Time& time_;
  std::vector<Entry> entries_;
  uint64_t nextId_ = 1;
  int running_ = 0;  // resume depth; entries are only erased when nothing runs
  bool needSweep_ = false;
};

}  // namespace brim
