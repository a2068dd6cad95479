/*
 * Moves one tween along its time line and decides which callbacks run. Advance and Complete end in
 * SetTime, which clamps the time, captures start values once the delay has passed, renders, and
 * then reports progress and completion. Rewind and Restart use ResetTo when values were captured,
 * which renders without those callbacks. Split and Progress turn a position into eased progress
 * for subclasses. A callback may redirect the tween midway, so generation is compared after each
 * one.
 */
#include "platform/tween/TweenCore.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brim {

double TweenCore::LoopedDuration() const {
  const double d = CycleDuration();
  if (d <= 0.0) return 0.0;
  if (loops < 0) return std::numeric_limits<double>::infinity();
  return d * std::max(loops, 1);
}

bool TweenCore::TargetAlive() const {
  return (!targetLife || targetLife->alive) && (!linkLife || linkLife->alive);
}

void TweenCore::SetTarget(const Object* o) {
  target = o;
  targetLife = o ? o->life() : nullptr;
}

void TweenCore::SetLink(const Object* o) { linkLife = o ? o->life() : nullptr; }

void TweenCore::Split(double pos, long& cycle, double& progress) const {
  const double d = CycleDuration();
  if (d <= 0.0) {
    cycle = 0;
    progress = 1.0;
    return;
  }
  const double looped = LoopedDuration();
  if (!endless() && pos >= looped) {
    cycle = std::max(loops, 1) - 1;
    progress = 1.0;
  } else {
    cycle = static_cast<long>(std::floor(pos / d));
    progress = std::clamp((pos - static_cast<double>(cycle) * d) / d, 0.0, 1.0);
  }
  // With two 1 s cycles, pos 1.25 is cycle 1 at 0.25, reversed to 0.75. At pos 2 the last cycle's
  // 1 becomes 0, so an even Yoyo ends on its start value.
  if (loopType == LoopType::Yoyo && (cycle % 2) == 1) progress = 1.0 - progress;
}

float TweenCore::Progress(double pos) const {
  long cycle;
  double p;
  Split(pos, cycle, p);
  return Easing::Evaluate(ease, static_cast<float>(p));
}

void TweenCore::SetTime(double t, bool fire) {
  if (killed) return;
  const double full = FullDuration();
  if (t < 0.0) t = 0.0;
  if (!endless() && t >= full - kEpsilon) t = full;
  const bool forward = t >= time;
  time = t;

  if (t < delay - kEpsilon) {
    // Stepping back into the delay restores the start values and lets OnStart run again on the
    // next forward pass.
    if (!forward) {
      if (captured) RenderIfAlive(0.0, false);
      started = false;
      completed = false;
    }
    return;
  }
  if (!captured) {
    captured = true;
    if (TargetAlive()) Capture();
  }
  const unsigned gen = generation;
  if (!started && forward) {
    started = true;
    if (fire && onStart) {
      onStart();
      if (Interrupted(gen)) return;
    }
  }
  const double looped = LoopedDuration();
  double pos = std::max(0.0, t - delay);
  const bool atEnd = !endless() && pos >= looped - kEpsilon;
  if (atEnd) pos = looped;

  RenderIfAlive(pos, fire && forward);
  if (Interrupted(gen)) return;
  if (fire && onUpdate) {
    onUpdate();
    if (Interrupted(gen)) return;
  }
  if (!atEnd) {
    completed = false;
    return;
  }
  // Reaching the end again while already completed must not call OnComplete twice.
  if (!forward || completed) return;
  completed = true;
  if (!parent) playing = false;
  if (fire && onComplete) {
    onComplete();
    if (Interrupted(gen)) return;
  }
  // Comes after the interruption check, so an OnComplete that restarts the tween keeps it alive.
  if (!parent && autoKill) killed = true;
}

void TweenCore::ResetTo(double t) {
  if (killed) return;
  t = std::clamp(t, 0.0, FullDuration());
  time = t;
  if (captured) RenderIfAlive(std::clamp(t - delay, 0.0, LoopedDuration()), false);
  started = t > delay + kEpsilon;
  completed = false;
}

void TweenCore::Advance(double dt) {
  if (killed || !playing) return;
  if (!Alive()) {
    killed = true;
    return;
  }
  if (!backwards) {
    if (completed) {
      playing = false;
      return;
    }
    SetTime(time + dt, true);
    return;
  }
  if (!captured || time <= delay + kEpsilon) {
    playing = false;
    return;
  }
  // Backward play stops at the end of the delay: time 0.3, dt 0.5 and delay 0.2 land on 0.2.
  // OnUpdate runs inside this call and may kill or pause the tween, hence the checks that follow
  // before OnRewind.
  SetTime(std::max(time - dt, delay), true);
  if (!killed && playing && time <= delay + kEpsilon) {
    playing = false;
    started = false;
    if (onRewind) onRewind();
  }
}

void TweenCore::Play() {
  // A tween finished forwards has nothing left to play; it needs Rewind, Restart or PlayBackwards.
  if (killed || (completed && !backwards)) return;
  playing = true;
}

void TweenCore::Pause() { playing = false; }

void TweenCore::PlayForward() {
  if (killed) return;
  backwards = false;
  if (!completed) playing = true;
}

void TweenCore::PlayBackwards() {
  if (killed) return;
  backwards = true;
  playing = captured && time > delay + kEpsilon;
}

void TweenCore::Rewind() {
  if (killed) return;
  ++generation;
  // Read before the reset zeroes time, so rewinding a tween already at 0 does not call OnRewind.
  const bool moved = time > 0.0;
  backwards = false;
  playing = false;
  if (captured) {
    ResetTo(0.0);
  } else {
    time = 0.0;
    started = completed = false;
  }
  if (moved && onRewind) onRewind();
}

void TweenCore::Restart() {
  if (killed) return;
  ++generation;
  backwards = false;
  if (captured) {
    ResetTo(0.0);
  } else {
    time = 0.0;
    started = completed = false;
  }
  playing = true;
}

void TweenCore::Complete() {
  if (killed || endless() || (completed && !backwards)) return;
  // Makes a SetTime that is already on the stack give up when a callback completes the tween from
  // inside it.
  ++generation;
  backwards = false;
  if (!Alive()) {
    killed = true;
    return;
  }
  SetTime(FullDuration(), true);
}

void TweenCore::Kill(bool complete) {
  if (killed) return;
  if (complete && !completed) Complete();
  killed = true;
}

}  // namespace brim
