/*
 * Forwards each call to a core that is held weakly, after checking that it still exists and has
 * not been killed. Settings, queries and Kill go through Live; the playback controls go through
 * Controllable, which also turns away a core with a parent. On a dead handle setters just return
 * the handle, and queries fall back to false, zero or an empty id.
 */
#include "platform/tween/Tween.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"

namespace brim {

namespace {
// id() returns a reference, so a dead handle needs a string that outlives the call.
const std::string kNoId;
}

TweenCore* Tween::Live() const {
  // The temporary shared_ptr is gone after this line, so the raw pointer is good only while
  // someone else owns the core. Use it at once and do not store it.
  TweenCore* c = core_.lock().get();
  return (c && !c->killed) ? c : nullptr;
}

TweenCore* Tween::Controllable() const {
  TweenCore* c = Live();
  return (c && !c->parent) ? c : nullptr;
}

Tween& Tween::SetEase(Ease ease) {
  if (TweenCore* c = Live()) c->ease = ease;
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  if (TweenCore* c = Live()) {
    if (c->parent)
      Log::Warning("Tween: delay set after the tween joined a sequence; ignored");
    else
      c->delay = std::max(0.0f, seconds);
  }
  return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  if (TweenCore* c = Live()) {
    if (c->parent) {
      Log::Warning("Tween: loops set after the tween joined a sequence; ignored");
    } else {
      // Any negative count becomes -1 and 0 becomes 1: -5 runs endlessly, 0 plays once.
      c->loops = loops < 0 ? -1 : std::max(loops, 1);
      c->loopType = type;
    }
  }
  return *this;
}

Tween& Tween::SetUpdate(bool unscaled) {
  if (TweenCore* c = Live()) c->unscaled = unscaled;
  return *this;
}

Tween& Tween::SetId(std::string id) {
  if (TweenCore* c = Live()) c->id = std::move(id);
  return *this;
}

Tween& Tween::SetTarget(const Object* target) {
  if (TweenCore* c = Live()) c->SetTarget(target);
  return *this;
}

Tween& Tween::SetLink(const Object* owner) {
  if (TweenCore* c = Live()) c->SetLink(owner);
  return *this;
}

Tween& Tween::SetAutoKill(bool on) {
  if (TweenCore* c = Live()) c->autoKill = on;
  return *this;
}

Tween& Tween::SetRelative(bool on) {
  if (TweenCore* c = Live()) c->relative = on;
  return *this;
}

Tween& Tween::From() {
  if (TweenCore* c = Live()) c->MakeFrom();
  return *this;
}

Tween& Tween::OnStart(std::function<void()> fn) {
  if (TweenCore* c = Live()) c->onStart = std::move(fn);
  return *this;
}

Tween& Tween::OnUpdate(std::function<void()> fn) {
  if (TweenCore* c = Live()) c->onUpdate = std::move(fn);
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
  if (TweenCore* c = Live()) c->onComplete = std::move(fn);
  return *this;
}

Tween& Tween::OnRewind(std::function<void()> fn) {
  if (TweenCore* c = Live()) c->onRewind = std::move(fn);
  return *this;
}

void Tween::Play() {
  if (TweenCore* c = Controllable()) c->Play();
}

void Tween::Pause() {
  if (TweenCore* c = Controllable()) c->Pause();
}

void Tween::TogglePause() {
  if (TweenCore* c = Controllable()) {
    // A tween that finished forwards is not playing, so it takes the Play branch, and Play leaves
    // it where it is.
    if (c->playing)
      c->Pause();
    else
      c->Play();
  }
}

void Tween::PlayForward() {
  if (TweenCore* c = Controllable()) c->PlayForward();
}

void Tween::PlayBackwards() {
  if (TweenCore* c = Controllable()) c->PlayBackwards();
}

void Tween::Rewind() {
  if (TweenCore* c = Controllable()) c->Rewind();
}

void Tween::Restart() {
  if (TweenCore* c = Controllable()) c->Restart();
}

void Tween::Complete() {
  if (TweenCore* c = Controllable()) c->Complete();
}

void Tween::Kill(bool complete) {
  if (TweenCore* c = Live()) {
    if (c->parent) complete = false;  // a child's end is the sequence's business
    c->Kill(complete);
  }
}

bool Tween::IsActive() const { return Live() != nullptr; }

bool Tween::IsPlaying() const {
  TweenCore* c = Live();
  // A finished tween sent backwards keeps completed set until its first step off the end, so
  // backwards has to be checked as well.
  return c && c->playing && !(c->completed && !c->backwards);
}

bool Tween::IsComplete() const {
  TweenCore* c = Live();
  return c && c->completed;
}

bool Tween::IsBackwards() const {
  TweenCore* c = Live();
  return c && c->backwards;
}

bool Tween::InSequence() const {
  TweenCore* c = Live();
  return c && c->parent;
}

float Tween::Elapsed() const {
  TweenCore* c = Live();
  // time includes the delay, so during the delay the difference is negative and reads as 0.
  return c ? static_cast<float>(std::max(0.0, c->time - c->delay)) : 0.0f;
}

float Tween::Duration(bool includeLoops) const {
  TweenCore* c = Live();
  if (!c) return 0.0f;
  return static_cast<float>(includeLoops ? c->LoopedDuration() : c->CycleDuration());
}

float Tween::Delay() const {
  TweenCore* c = Live();
  return c ? static_cast<float>(c->delay) : 0.0f;
}

int Tween::CompletedLoops() const {
  TweenCore* c = Live();
  if (!c) return 0;
  const double d = c->CycleDuration();
  // Answered before the zero-length check, so a finished tween of no duration still reports its
  // loops.
  if (c->completed) return c->loops < 0 ? 0 : std::max(c->loops, 1);
  if (d <= 0.0) return 0;
  // The epsilon stops a boundary reached a hair early from reading one loop low: 2.9999999 cycles
  // count as 3.
  return static_cast<int>(std::floor(std::max(0.0, c->time - c->delay) / d + TweenCore::kEpsilon));
}

const std::string& Tween::id() const {
  TweenCore* c = Live();
  // The reference points into the core, so copy the id if the tween may be released before it is
  // used.
  return c ? c->id : kNoId;
}

}  // namespace brim
