/*
 * Builds the cores for value tweens, shakes, delayed calls and sequences, hands them to Add, and
 * returns weak handles. AfterRoutines is the frame pass: it advances the roots that were playing
 * when it began, then drops killed or parented cores and admits those made meanwhile. Lookups and
 * kills work on Roots, a snapshot of both lists. The transform and widget builders capture raw
 * pointers, so they depend on the core's target check to stop rendering once the object is gone.
 */
#include "platform/tween/TweenManager.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/tween/ShakeTweenCore.h"

namespace brim {

TweenManager::TweenManager(Engine& engine) : engine_(engine) {}

TweenManager::~TweenManager() {
  // Cores may hold callbacks that own other handles; drop them in one go.
  auto a = std::move(active_);
  // Both members are empty before the first core is destroyed, so code run by a callback's
  // destructor cannot meet a half-destroyed list.
  auto p = std::move(pending_);
}

// Ownership starts here. The handle given to the caller is weak, so a core that was not added
// would die with the builder's local pointer.
void TweenManager::Add(const std::shared_ptr<TweenCore>& core) {
  if (advancing_)
    pending_.push_back(core);
  else
    active_.push_back(core);
}

void TweenManager::AfterRoutines() {
  const Time& time = engine_.time();
  // Only what plays when the pass begins advances in it: a tween made, played or restarted
  // by a callback waits for the next frame, wherever it sits in the list.
  std::vector<TweenCore*> run;
  run.reserve(active_.size());
  for (auto& c : active_)
    if (!c->killed && !c->parent && c->playing) run.push_back(c.get());
  advancing_ = true;
  // active_ only shrinks after the pass, so the pointers stay valid.
  for (TweenCore* c : run) {
    // A callback earlier in this pass may have killed this core or moved it into a sequence since
    // the list was taken, so both are checked again.
    if (c->killed || c->parent) continue;
    c->Advance(c->unscaled ? time.unscaledDeltaTime : time.deltaTime);
  }
  advancing_ = false;
  // A tween that finished with auto-kill off is neither killed nor parented, so it stays listed
  // and can be restarted later. One made and killed within the same pass is never admitted.
  auto gone = [](const std::shared_ptr<TweenCore>& c) { return c->killed || c->parent; };
  std::erase_if(active_, gone);
  for (auto& c : pending_)
    if (!gone(c)) active_.push_back(std::move(c));
  pending_.clear();
}

// Returns copies of the shared pointers, so a caller can run callbacks that add tweens without
// upsetting its own loop, and each core stays alive until that loop is done.
std::vector<std::shared_ptr<TweenCore>> TweenManager::Roots() const {
  std::vector<std::shared_ptr<TweenCore>> out;
  out.reserve(active_.size() + pending_.size());
  for (const auto* list : {&active_, &pending_})
    for (const auto& c : *list)
      if (!c->killed && !c->parent) out.push_back(c);
  return out;
}

// --- transforms ---

Tween TweenManager::LocalMove(Transform& t, const glm::vec3& end, float duration) {
  Transform* tr = &t;
  return MakeValue<glm::vec3>(
      t.gameObject(), [tr] { return tr->localPosition; },
      [tr](const glm::vec3& v) { tr->localPosition = v; }, end, duration);
}

Tween TweenManager::Move(Transform& t, const glm::vec3& worldEnd, float duration) {
  Transform* tr = &t;
  return MakeValue<glm::vec3>(
      t.gameObject(), [tr] { return tr->position(); },
      [tr](const glm::vec3& v) { tr->SetPosition(v); }, worldEnd, duration);
}

Tween TweenManager::Scale(Transform& t, float uniform, float duration) {
  return Scale(t, glm::vec3(uniform), duration);
}

Tween TweenManager::Scale(Transform& t, const glm::vec3& end, float duration) {
  Transform* tr = &t;
  return MakeValue<glm::vec3>(
      t.gameObject(), [tr] { return tr->localScale; },
      [tr](const glm::vec3& v) { tr->localScale = v; }, end, duration);
}

Tween TweenManager::LocalRotate(Transform& t, const glm::vec3& eulerDeg, float duration,
                                RotateMode mode) {
  Transform* tr = &t;
  // Interpolating the angles themselves keeps whole turns. A quaternion cannot hold them: 720
  // degrees about one axis is the same rotation as 0.
  if (mode == RotateMode::Beyond360) {
    return MakeValue<glm::vec3>(
        t.gameObject(), [tr] { return tr->localEulerAngles(); },
        [tr](const glm::vec3& v) { tr->SetLocalEulerAngles(v); }, eulerDeg, duration);
  }
  // Build the end rotation the same way the transform reads its euler angles.
  Transform probe(nullptr);
  probe.SetLocalEulerAngles(eulerDeg);
  return MakeValue<glm::quat>(
      t.gameObject(), [tr] { return tr->localRotation; },
      [tr](const glm::quat& q) { tr->localRotation = q; }, probe.localRotation, duration);
}

Tween TweenManager::Rotate(Transform& t, const glm::vec3& worldEulerDeg, float duration) {
  Transform* tr = &t;
  // The probe is given no parent here, so its local rotation can stand for the world rotation
  // asked for.
  Transform probe(nullptr);
  probe.SetLocalEulerAngles(worldEulerDeg);
  return MakeValue<glm::quat>(
      t.gameObject(), [tr] { return tr->rotation(); },
      [tr](const glm::quat& q) { tr->SetRotation(q); }, probe.localRotation, duration);
}

Tween TweenManager::MakeShake(Transform& t, float duration, const glm::vec3& strength,
                              float shakesPerSecond, float randomness, bool fadeOut,
                              std::function<void()> captureBase,
                              std::function<void(const glm::vec3&)> apply) {
  auto core = std::make_shared<ShakeTweenCore>();
  core->duration = std::max(0.0f, duration);
  // Linear replaces the core's OutQuad default so that the points of the path are spaced evenly in
  // time.
  core->ease = Ease::Linear;
  core->strength = strength;
  core->shakesPerSecond = shakesPerSecond;
  core->randomness = randomness;
  core->fadeOut = fadeOut;
  core->seed = ++shakeSeed_;  // reproducible runs: the n-th shake always draws the same path
  core->captureBase = std::move(captureBase);
  core->apply = std::move(apply);
  core->SetTarget(t.gameObject());
  Add(core);
  return Tween(core);
}

Tween TweenManager::ShakeRotation(Transform& t, float duration, const glm::vec3& strength,
                                  float shakesPerSecond, float randomness, bool fadeOut) {
  Transform* tr = &t;
  // The two lambdas share this value: the first stores the resting rotation when the shake starts,
  // the second reads it at each render. A plain captured copy would leave the second with the
  // identity.
  auto base = std::make_shared<glm::quat>(1.0f, 0.0f, 0.0f, 0.0f);
  return MakeShake(
      t, duration, strength, shakesPerSecond, randomness, fadeOut,
      [tr, base] { *base = tr->localRotation; },
      [tr, base](const glm::vec3& off) {
        Transform probe(nullptr);
        probe.SetLocalEulerAngles(off);
        // The offset is multiplied on the right, so it turns the object about its own resting axes
        // and not its parent's.
        tr->localRotation = *base * probe.localRotation;
      });
}

Tween TweenManager::ShakePosition(Transform& t, float duration, const glm::vec3& strength,
                                  float shakesPerSecond, float randomness, bool fadeOut) {
  Transform* tr = &t;
  // Offsets are added to the saved position, not the current one. They therefore do not pile up
  // from frame to frame, and the closing zero offset lands exactly on the resting value.
  auto base = std::make_shared<glm::vec3>(0.0f);
  return MakeShake(
      t, duration, strength, shakesPerSecond, randomness, fadeOut,
      [tr, base] { *base = tr->localPosition; },
      [tr, base](const glm::vec3& off) { tr->localPosition = *base + off; });
}

Tween TweenManager::ShakeScale(Transform& t, float duration, const glm::vec3& strength,
                               float shakesPerSecond, float randomness, bool fadeOut) {
  Transform* tr = &t;
  // The offset is added, not multiplied, so equal strength looks stronger on small objects: 0.2 is
  // at most a 20% change at scale 1 but up to 100% at scale 0.2.
  auto base = std::make_shared<glm::vec3>(1.0f);
  return MakeShake(
      t, duration, strength, shakesPerSecond, randomness, fadeOut,
      [tr, base] { *base = tr->localScale; },
      [tr, base](const glm::vec3& off) { tr->localScale = *base + off; });
}

// --- widgets ---

namespace {
// Gives null when the widget is not also an Object. Such a tween has no life token to check, so it
// must be killed before the widget is destroyed.
const Object* AsObject(TweenTarget* t) { return dynamic_cast<const Object*>(t); }
}  // namespace

Tween TweenManager::Channel(TweenTarget* target, TweenChannel channel, const glm::vec4& end,
                            float duration) {
  // The empty handle ignores settings and controls, so callers can go on chaining without testing
  // for null.
  if (!target) return Tween();
  return MakeValue<glm::vec4>(
      AsObject(target), [target, channel] { return target->TweenGet(channel); },
      [target, channel](const glm::vec4& v) { target->TweenSet(channel, v); }, end, duration);
}

Tween TweenManager::Fade(TweenTarget* target, float alpha, float duration) {
  if (!target) return Tween();
  return MakeValue<float>(
      AsObject(target), [target] { return target->TweenGet(TweenChannel::Alpha).x; },
      [target](const float& a) {
        // Read, change, write: the other three components go back just as TweenGet reported them.
        glm::vec4 v = target->TweenGet(TweenChannel::Alpha);
        v.x = a;
        target->TweenSet(TweenChannel::Alpha, v);
      },
      alpha, duration);
}

Tween TweenManager::Fade(GameObject* o, float alpha, float duration) {
  TweenTarget* t = TweenTarget::Find(o, TweenChannel::Alpha);
  if (!t) {
    Log::Warning("Tween: nothing on '{}' has an opacity to fade", o ? o->Path() : "(none)");
    return Tween();
  }
  return Fade(t, alpha, duration);
}

Tween TweenManager::AnchorPos(TweenTarget* target, const glm::vec2& end, float duration) {
  if (!target) return Tween();
  return MakeValue<glm::vec2>(
      AsObject(target),
      [target] { return glm::vec2(target->TweenGet(TweenChannel::AnchoredPosition)); },
      [target](const glm::vec2& p) {
        // z and w are read again at each write, so changes made to them while the tween runs are
        // kept.
        glm::vec4 v = target->TweenGet(TweenChannel::AnchoredPosition);
        target->TweenSet(TweenChannel::AnchoredPosition, glm::vec4(p, v.z, v.w));
      },
      end, duration);
}

namespace {
// Reads the whole position at each write and replaces one component, so an X tween and a Y tween
// can run on the same widget without undoing each other. As a free function it goes through the
// public To, because MakeValue is private.
Tween AnchorAxis(TweenManager& m, TweenTarget* target, int axis, float value, float duration) {
  if (!target) return Tween();
  return m.To(
      dynamic_cast<const Object*>(target),
      [target, axis] { return target->TweenGet(TweenChannel::AnchoredPosition)[axis]; },
      [target, axis](float x) {
        glm::vec4 v = target->TweenGet(TweenChannel::AnchoredPosition);
        v[axis] = x;
        target->TweenSet(TweenChannel::AnchoredPosition, v);
      },
      value, duration);
}
}  // namespace

Tween TweenManager::AnchorPosX(TweenTarget* target, float x, float duration) {
  return AnchorAxis(*this, target, 0, x, duration);
}

Tween TweenManager::AnchorPosY(TweenTarget* target, float y, float duration) {
  return AnchorAxis(*this, target, 1, y, duration);
}

// --- calls and sequences ---

Tween TweenManager::DelayedCall(float seconds, std::function<void()> fn, bool unscaled) {
  // A plain TweenCore renders nothing, so the wait is its duration and fn is its OnComplete.
  // Setting OnComplete on the returned handle therefore replaces fn, and killing it with complete
  // = true runs fn early. Zero or negative seconds fire on the first pass that advances it.
  auto core = std::make_shared<TweenCore>();
  core->duration = std::max(0.0f, seconds);
  core->ease = Ease::Linear;
  core->unscaled = unscaled;
  core->onComplete = std::move(fn);
  Add(core);
  return Tween(core);
}

Sequence TweenManager::NewSequence() {
  auto core = std::make_shared<SequenceCore>();
  Add(core);
  return Sequence(core);
}

// --- lookups ---

int TweenManager::Kill(const Object* target, bool complete) {
  int n = 0;
  // Completing one tween can run a callback that kills another one in this snapshot, so killed is
  // tested again here and only tweens ended by this loop are counted. A null target matches
  // nothing, although cores without a target exist.
  for (auto& c : Roots())
    if (c->target == target && target && !c->killed) {
      c->Kill(complete);
      ++n;
    }
  return n;
}

int TweenManager::KillById(std::string_view id, bool complete) {
  int n = 0;
  for (auto& c : Roots())
    if (c->id == id && !c->killed) {
      c->Kill(complete);
      ++n;
    }
  return n;
}

int TweenManager::KillAll(bool complete) {
  int n = 0;
  // With complete = true, OnComplete callbacks may make new tweens. Those are not in the snapshot
  // and survive this call.
  for (auto& c : Roots())
    if (!c->killed) {
      c->Kill(complete);
      ++n;
    }
  return n;
}

std::vector<Tween> TweenManager::TweensOf(const Object* target) const {
  std::vector<Tween> out;
  if (!target) return out;
  // Paused tweens and finished ones kept by SetAutoKill(false) are included.
  for (auto& c : Roots())
    if (c->target == target) out.emplace_back(c);
  return out;
}

std::vector<Tween> TweenManager::TweensWithId(std::string_view id) const {
  std::vector<Tween> out;
  for (auto& c : Roots())
    if (c->id == id) out.emplace_back(c);
  return out;
}

bool TweenManager::IsTweening(const Object* target) const {
  // Stricter than TweensOf: a tween has to be playing to count, so a paused one gives false. One
  // still waiting out its delay gives true.
  for (auto& c : Roots())
    if (target && c->target == target && c->playing) return true;
  return false;
}

// Builds the whole snapshot just to measure it, so keep the result instead of calling this
// repeatedly in a loop.
size_t TweenManager::count() const { return Roots().size(); }

}  // namespace brim
