#pragma once
// Handle to a running tween, sequence or delayed call. Cheap to copy and always safe: once
// the tween is finished or killed every call on the handle does nothing and the queries
// read "inactive". Settings chain:
//
//   tweens.Scale(label->transform(), 2.0f, 0.5f).SetEase(Ease::OutQuad).SetUpdate(true);
//
// Settings meant for the start (delay, loops, From) should be given in the same frame the
// tween is made, before it first advances.
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Ref.h"
#include "platform/tween/Easing.h"
#include "platform/tween/TweenCore.h"

namespace brim {

class Tween {
 public:
  Tween() = default;
  explicit Tween(const std::shared_ptr<TweenCore>& core) : core_(core) {}

  // --- settings ---
  Tween& SetEase(Ease ease);
  Tween& SetDelay(float seconds);
  // loops: number of cycles, -1 = endless. Yoyo plays every second cycle backwards.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  // true: runs on unscaled time (menus, countdowns during pauses and slow motion).
  Tween& SetUpdate(bool unscaled);
  Tween& SetId(std::string id);
  // The object the tween animates; the tween dies silently with it.
  Tween& SetTarget(const Object* target);
  // A second object the tween dies with (usually the component that made it).
  Tween& SetLink(const Object* owner);
  // true (default): the tween is dropped when it completes. false: it stays, paused at
  // its end, to be rewound or restarted.
  Tween& SetAutoKill(bool on);
  // The end value is an offset from the start value.
  Tween& SetRelative(bool on = true);
  // Runs from the end value to the current one; jumps to the end value at once.
  Tween& From();
  Tween& OnStart(std::function<void()> fn);
  Tween& OnUpdate(std::function<void()> fn);
  Tween& OnComplete(std::function<void()> fn);
  Tween& OnRewind(std::function<void()> fn);

  // --- controls (ignored on a tween that belongs to a sequence: control the sequence) ---
  void Play();
  void Pause();
  void TogglePause();
  void PlayForward();
  // Plays back towards the start and pauses there.
  void PlayBackwards();
  // Back to the start values (the "from" value for From tweens), paused.
  void Rewind();
  // From the start, delay included, playing.
  void Restart();
  // Jumps to the end and calls OnComplete. No effect on endless loops.
  void Complete();
  // Ends the tween where it stands; with complete = true it first jumps to the end and
  // calls OnComplete. Allowed on sequence children (the sequence then skips them).
  void Kill(bool complete = false);

  // --- queries ---
  bool IsActive() const;
  bool IsPlaying() const;
  bool IsComplete() const;
  bool IsBackwards() const;
  bool InSequence() const;
  // Seconds played after the delay, over all loops.
  float Elapsed() const;
  // One cycle, or all cycles (infinity for endless loops).
  float Duration(bool includeLoops = true) const;
  float Delay() const;
  int CompletedLoops() const;
  const std::string& id() const;
  explicit operator bool() const { return IsActive(); }
  bool operator==(const Tween& o) const { return core() == o.core(); }

  std::shared_ptr<TweenCore> core() const { return core_.lock(); }

 protected:
  // The live core, or null.
  TweenCore* Live() const;
  // The live core when it may be controlled on its own (not inside a sequence), or null.
  TweenCore* Controllable() const;

  std::weak_ptr<TweenCore> core_;
};

}  // namespace brim
