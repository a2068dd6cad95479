#pragma once
// Timed routines as C++20 coroutines. A routine runs at once until its first wait, then the
// engine resumes it after Update each frame once its wait is over:
//   co_await Wait{1.0f};          // seconds of scaled game time (stands still at scale 0)
//   co_await WaitRealtime{1.0f};  // seconds of real time
//   co_await NextFrame{};
//   co_await Until{[&] { return ready; }};
//   co_await OtherRoutine();      // runs the other routine to its end
// No wait ends before the next frame.
#include "platform/engine/Coroutine.h"
#include <cstdint>
#include <functional>
#include <utility>

namespace brim {

struct Wait {
  float seconds;
};
struct WaitRealtime {
  float seconds;
};
struct NextFrame {};
struct Until {
  std::function<bool()> pred;
};

struct RoutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

class Routine;

namespace detail {
enum class WaitKind { None, Scaled, Realtime, Frame, Until, Child };
struct RoutineWait {
  WaitKind kind = WaitKind::None;
  double until = 0;  // time target for Scaled / Realtime
  std::function<bool()> pred;
  uint64_t child = 0;
};
struct RoutinePromise;
}  // namespace detail

class Routine {
 public:
  using promise_type = detail::RoutinePromise;
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }
  Handle Release() { return std::exchange(h_, {}); }
  bool valid() const { return static_cast<bool>(h_); }

 private:
  Handle h_;
};

class RoutineScheduler;

namespace detail {

struct RoutinePromise {
  RoutineWait wait;
  RoutineScheduler* scheduler = nullptr;
  uint64_t id = 0;

  Routine get_return_object() { return Routine(Routine::Handle::from_promise(*this)); }
  std::suspend_always initial_suspend() noexcept { return {}; }
  std::suspend_always final_suspend() noexcept { return {}; }
  void return_void() {}
  void unhandled_exception();

  struct Suspend {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    void await_resume() const noexcept {}
  };
  Suspend await_transform(Wait w);
  Suspend await_transform(WaitRealtime w);
  Suspend await_transform(NextFrame);
  Suspend await_transform(Until u);
  // Awaiting another routine starts it under the same owner; this one waits for its end.
  struct ChildAwait {
    bool done;
    bool await_ready() const noexcept { return done; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    void await_resume() const noexcept {}
  };
  ChildAwait await_transform(Routine r);
};

}  // namespace detail
}  // namespace brim
