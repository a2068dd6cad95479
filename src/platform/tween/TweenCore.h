#pragma once
// State and timing shared by every kind of tween: value tweens, shakes, delayed calls and
// sequences. Game code never holds a TweenCore; it holds the weak Tween handle.
//
// Time line of one tween: [delay][cycle][cycle]... with `loops` cycles (-1 = endless).
// `time` is the position on that line, delay included. A Yoyo loop plays every odd cycle
// backwards. Callbacks may create, kill or restart tweens (this one included).
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Ref.h"
#include "platform/tween/Easing.h"

namespace brim {

enum class LoopType { Restart, Yoyo };

class SequenceCore;

class TweenCore {
 public:
  // Frame deltas add up a hair short of round numbers; 30 frames of 1/60 s must still
  // reach a 0.5 s end on the 30th frame.
  static constexpr double kEpsilon = 1e-6;

  virtual ~TweenCore() = default;

  // --- settings ---
  double duration = 0.0;  // one cycle; sequences compute theirs
  Ease ease = Ease::OutQuad;
  double delay = 0.0;
  int loops = 1;
  LoopType loopType = LoopType::Restart;
  bool unscaled = false;
  bool autoKill = true;
  bool relative = false;
  std::string id;
  const Object* target = nullptr;  // identity only, for lookups
  std::shared_ptr<LifeToken> targetLife;
  std::shared_ptr<LifeToken> linkLife;
  std::function<void()> onStart, onUpdate, onComplete, onRewind;

  // --- state ---
  double time = 0.0;
  bool captured = false;   // start values taken (kept across rewinds and restarts)
  bool started = false;    // OnStart delivered in this run
  bool completed = false;
  bool playing = true;
  bool backwards = false;
  bool killed = false;
  unsigned generation = 0;  // bumped by rewinds, restarts and completes
  SequenceCore* parent = nullptr;

  virtual double CycleDuration() const { return duration; }
  // All cycles, without the delay. Infinite for endless loops.
  double LoopedDuration() const;
  double FullDuration() const { return delay + LoopedDuration(); }
  bool endless() const { return loops < 0 && CycleDuration() > 0.0; }

  // False once the target or the linked object is gone; such a tween never renders again.
  bool TargetAlive() const;
  virtual bool Alive() const { return TargetAlive(); }

  void SetTarget(const Object* o);
  void SetLink(const Object* o);

  // Root tweens: one frame of `dt` seconds in the current direction.
  void Advance(double dt);
  // Moves to `t` on the time line. Forward moves deliver OnStart / OnUpdate / OnComplete
  // when `fire`; backward moves deliver OnUpdate only.
  void SetTime(double t, bool fire);
  // Sequences stepping back: position `t`, values rendered, run flags cleared.
  void ResetTo(double t);

  void Play();
  void Pause();
  void PlayForward();
  void PlayBackwards();
  void Rewind();
  void Restart();
  void Complete();
  void Kill(bool complete);

  // Returns true when a callback changed this tween's course (killed, rewound, restarted).
  bool Interrupted(unsigned gen) const { return killed || gen != generation; }

  // Switches a value tween to run from its end value to the current one, at once.
  virtual void MakeFrom() {}

 protected:
  virtual void Capture() {}
  // Shows the state at `pos` (after the delay, 0..LoopedDuration()).
  virtual void Render(double pos, bool fire) {
    (void)pos;
    (void)fire;
  }
  // Splits `pos` into the cycle it falls in and the linear progress inside that cycle
  // (0..1, already reversed on Yoyo's backward cycles). The very end belongs to the last
  // cycle.
  void Split(double pos, long& cycle, double& progress) const;
  // Eased progress at `pos`.
  float Progress(double pos) const;
  void RenderIfAlive(double pos, bool fire) {
    if (TargetAlive()) Render(pos, fire);
  }
};

}  // namespace brim
