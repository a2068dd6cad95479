/*
 * Drives coroutines from a vector of entries sorted by id. Starting a routine resumes it at once
 * up to its first wait; await_transform records that wait in the promise, and Resume copies its
 * kind and time into the entry. Tick resumes the entries whose wait is over and stops those whose
 * owner has died. Stopping or finishing only sets a flag: Sweep destroys the frames once no resume
 * is on the stack, because a running routine may start or stop others, or itself.
 */
#include "platform/engine/RoutineScheduler.h"

#include <algorithm>
#include <exception>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace brim {
namespace detail {

namespace {
// Float sums of frame deltas land a hair short of round numbers; a wait of 1 s after 60
// frames of 1/60 s must still end on the 60th frame.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

// Swallowing the exception lets the coroutine reach its final suspend, so it counts as done and a
// parent waiting for it carries on as after a normal end.
void RoutinePromise::unhandled_exception() {
  try {
    std::rethrow_exception(std::current_exception());
  } catch (const std::exception& e) {
    Log::Error("Routine stopped by an exception: {}", e.what());
  } catch (...) {
    Log::Error("Routine stopped by an unknown exception");
  }
}

// The target is an absolute time: at time 5.0, Wait{1.5f} ends at 6.499999. The scheduler pointer
// is needed here, so it must be set before the first resume.
RoutinePromise::Suspend RoutinePromise::await_transform(Wait w) {
  wait = {};
  wait.kind = WaitKind::Scaled;
  wait.until = scheduler->time().time + w.seconds - kTimeEpsilon;
  return {};
}
RoutinePromise::Suspend RoutinePromise::await_transform(WaitRealtime w) {
  wait = {};
  wait.kind = WaitKind::Realtime;
  wait.until = scheduler->time().realtimeSinceStartup + w.seconds - kTimeEpsilon;
  return {};
}
RoutinePromise::Suspend RoutinePromise::await_transform(NextFrame) {
  wait = {};
  wait.kind = WaitKind::Frame;
  return {};
}
RoutinePromise::Suspend RoutinePromise::await_transform(Until u) {
  wait = {};
  wait.kind = WaitKind::Until;
  wait.pred = std::move(u.pred);
  return {};
}
// The child runs to its first wait inside StartChild. If it has already ended, returning true lets
// the parent continue without suspending, in the same frame.
RoutinePromise::ChildAwait RoutinePromise::await_transform(Routine r) {
  bool finished = false;
  uint64_t child = scheduler->StartChild(id, std::move(r), &finished);
  wait = {};
  if (finished || child == 0) return {true};
  wait.kind = WaitKind::Child;
  wait.child = child;
  return {false};
}

}  // namespace detail

RoutineScheduler::~RoutineScheduler() { Clear(); }

void RoutineScheduler::Clear() {
  for (auto& e : entries_)
    if (e.h) e.h.destroy();
  entries_.clear();
}

// Binary search, valid only while entries_ stays sorted by id. The pointer must not be kept across
// anything that adds or erases entries.
RoutineScheduler::Entry* RoutineScheduler::Find(uint64_t id) {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                             [](const Entry& e, uint64_t v) { return e.id < v; });
  return (it != entries_.end() && it->id == id) ? &*it : nullptr;
}
const RoutineScheduler::Entry* RoutineScheduler::Find(uint64_t id) const {
  return const_cast<RoutineScheduler*>(this)->Find(id);
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine r) {
  if (!r.valid()) return {};
  Entry e;
  e.h = r.Release();
  e.id = nextId_++;
  e.owner = owner;
  e.object = owner ? owner->gameObject() : nullptr;
  e.ownerLife = owner ? owner->life() : nullptr;
  e.startFrame = time_.frameCount;
  e.h.promise().scheduler = this;
  e.h.promise().id = e.id;
  uint64_t id = e.id;
  entries_.push_back(std::move(e));  // ids only grow, so the vector stays sorted by id
  // The routine may already have ended when this returns. The caller still gets a nonzero handle,
  // for which IsRunning is then false.
  Resume(entries_.size() - 1);
  return RoutineHandle{id};
}

// The child takes over the parent's owner, object and life token, so stopping by owner reaches
// both. These are read before push_back, which may move the parent's entry.
uint64_t RoutineScheduler::StartChild(uint64_t parentId, Routine r, bool* finishedAtOnce) {
  Entry* parent = Find(parentId);
  const Component* owner = parent ? parent->owner : nullptr;
  Entry e;
  e.h = r.Release();
  if (!e.h) {
    *finishedAtOnce = true;
    return 0;
  }
  e.id = nextId_++;
  e.parent = parentId;
  e.owner = owner;
  e.object = parent ? parent->object : nullptr;
  e.ownerLife = parent ? parent->ownerLife : nullptr;
  e.startFrame = time_.frameCount;
  e.h.promise().scheduler = this;
  e.h.promise().id = e.id;
  uint64_t id = e.id;
  entries_.push_back(std::move(e));
  Resume(entries_.size() - 1);
  const Entry* c = Find(id);
  *finishedAtOnce = !c || c->done || c->stopped;
  return id;
}

void RoutineScheduler::Resume(size_t index) {
  // The handle is copied out: resuming may start routines and grow the vector.
  Routine::Handle h = entries_[index].h;
  // The entry is found again by id after the resume, since the routine may have grown the vector
  // or cleared it.
  uint64_t id = entries_[index].id;
  // Without this reset, a routine that ends would keep the wait it has just left.
  h.promise().wait.kind = detail::WaitKind::None;
  ++running_;
  h.resume();
  --running_;
  Entry* e = Find(id);
  if (!e) return;
  if (h.done()) {
    e->done = true;
    needSweep_ = true;
  }
  // Remember the frame of this suspension so no wait ends within it.
  e->startFrame = time_.frameCount;
  e->kind = h.promise().wait.kind;
  e->until = h.promise().wait.until;
}

bool RoutineScheduler::Ready(Entry& e) {
  // A routine suspended in frame 10 is considered from frame 11 on, even after Wait{0}.
  if (time_.frameCount <= e.startFrame) return false;
  if (e.kind == detail::WaitKind::Scaled) return time_.time >= e.until;
  if (e.kind == detail::WaitKind::Realtime) return time_.realtimeSinceStartup >= e.until;
  auto& w = e.h.promise().wait;
  switch (w.kind) {
    case detail::WaitKind::None:
    case detail::WaitKind::Frame: return true;
    case detail::WaitKind::Scaled: return time_.time >= w.until;
    case detail::WaitKind::Realtime: return time_.realtimeSinceStartup >= w.until;
    case detail::WaitKind::Until: return !w.pred || w.pred();
    case detail::WaitKind::Child: {
      // A missing child has been swept, which means it ended.
      const Entry* c = Find(w.child);
      return !c || c->done || c->stopped;
    }
  }
  return true;
}

void RoutineScheduler::Tick() {
  const size_t n = entries_.size();
  // The count is fixed up front, so routines started during this pass are left for the next one. A
  // parent sits before its child, so it notices a child that ends in this pass one Tick later.
  for (size_t i = 0; i < n && i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (e.stopped || e.done) continue;
    if (e.ownerLife && !e.ownerLife->alive) {
      MarkStopped(e);
      continue;
    }
    if (!Ready(e)) continue;
    Resume(i);
  }
  Sweep();
}

// Stops the children too, at any depth, but not the parent, which resumes once Ready sees the
// stopped child. Top-level routines have parent 0, which matches no id because ids start at 1.
void RoutineScheduler::MarkStopped(Entry& e) {
  if (e.stopped || e.done) return;
  e.stopped = true;
  needSweep_ = true;
  uint64_t id = e.id;
  for (auto& c : entries_)
    if (c.parent == id) MarkStopped(c);
}

// When called from inside a routine, Sweep returns early, so a routine that stops itself still
// runs on to its next suspension.
void RoutineScheduler::Stop(RoutineHandle h) {
  if (Entry* e = Find(h.id)) MarkStopped(*e);
  Sweep();
}

void RoutineScheduler::StopOwnedBy(const Component* owner) {
  for (auto& e : entries_)
    if (e.owner == owner) MarkStopped(e);
  Sweep();
}

void RoutineScheduler::StopOwnedBy(const GameObject* object) {
  for (auto& e : entries_)
    if (e.object == object) MarkStopped(e);
  Sweep();
}

bool RoutineScheduler::IsRunning(RoutineHandle h) const {
  const Entry* e = Find(h.id);
  return e && !e->stopped && !e->done;
}

size_t RoutineScheduler::count() const {
  return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(),
                                           [](const Entry& e) { return !e.stopped && !e.done; }));
}

void RoutineScheduler::Sweep() {
  if (running_ > 0 || !needSweep_) return;
  // Cleared before the frames are destroyed, so a destructor that stops further routines can
  // request a new sweep.
  needSweep_ = false;
  // Frames are destroyed after compaction: a frame's destructors may touch the scheduler.
  std::vector<Routine::Handle> dead;
  // remove_if keeps the order of the survivors, which Find needs.
  auto it = std::remove_if(entries_.begin(), entries_.end(), [&](Entry& e) {
    if (e.stopped || e.done) {
      dead.push_back(e.h);
      return true;
    }
    return false;
  });
  entries_.erase(it, entries_.end());
  for (auto h : dead)
    if (h) h.destroy();
}

}  // namespace brim
