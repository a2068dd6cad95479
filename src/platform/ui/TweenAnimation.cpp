/*
 * Builds one tween from a component's configured fields and offers commands to control it by
 * method name or by id. Awake calls CreateTween, which picks the tween by animation type, applies
 * the shared settings and stores the handle in tween_. The DO commands then act on every
 * TweenAnimation on the same object, not just the one called. The static functions reach further,
 * through a whole object tree, and report how many components matched.
 */
#include "platform/ui/TweenAnimation.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/TweenTargets.h"

namespace brim {

// Each name is paired with its enumerator's value, so reordering the enum does not break the
// mapping.
const std::vector<EnumName>& TweenAnimation::AnimationTypeNames() {
  static const std::vector<EnumName> names{
      {"Move", static_cast<int>(AnimationType::Move)},
      {"LocalMove", static_cast<int>(AnimationType::LocalMove)},
      {"Scale", static_cast<int>(AnimationType::Scale)},
      {"Rotate", static_cast<int>(AnimationType::Rotate)},
      {"Fade", static_cast<int>(AnimationType::Fade)},
      {"AnchorPos", static_cast<int>(AnimationType::AnchorPos)},
      {"LocalRotate", static_cast<int>(AnimationType::LocalRotate)},
  };
  return names;
}

const std::vector<EnumName>& TweenAnimation::LoopTypeNames() {
  static const std::vector<EnumName> names{
      {"Restart", static_cast<int>(LoopType::Restart)},
      {"Yoyo", static_cast<int>(LoopType::Yoyo)},
  };
  return names;
}

// Target and timing fields are read when CreateTween builds the tween, so a later change to one
// takes effect at the next CreateTween. The events are looked up through the component when they
// fire.
void TweenAnimation::Describe(Fields& f) {
  f.Field("id", id);
  f.Enum("animationType", animationType, AnimationTypeNames());
  f.Field("endValue", endValue);
  f.Field("endFloat", endFloat);
  f.Field("uniformScale", uniformScale);
  f.Field("duration", duration);
  f.Field("delay", delay);
  f.Enum("ease", ease, Easing::Names());
  f.Field("loops", loops);
  f.Enum("loopType", loopType, LoopTypeNames());
  f.Field("isFrom", isFrom);
  f.Field("isRelative", isRelative);
  f.Field("autoPlay", autoPlay);
  f.Field("autoKill", autoKill);
  f.Field("ignoreTimeScale", ignoreTimeScale);
  f.Field("onStart", onStart);
  f.Field("onComplete", onComplete);
}

// The ById entries take the id as their string argument and stay on this object; the tree-wide
// functions are not registered here.
void TweenAnimation::Methods(MethodTable& m) {
  m.Add("DOPlay", [this] { DOPlay(); });
  m.Add("DOPause", [this] { DOPause(); });
  m.Add("DOPlayForward", [this] { DOPlayForward(); });
  m.Add("DOPlayBackwards", [this] { DOPlayBackwards(); });
  m.Add("DORewind", [this] { DORewind(); });
  m.Add("DORestart", [this] { DORestart(); });
  m.Add("DOComplete", [this] { DOComplete(); });
  m.Add("DOKill", [this] { DOKill(); });
  m.AddString("DOPlayById", [this](const std::string& s) { DOPlayById(s); });
  m.AddString("DOPauseById", [this](const std::string& s) { DOPauseById(s); });
  m.AddString("DORewindById", [this](const std::string& s) { DORewindById(s); });
  m.AddString("DORestartById", [this](const std::string& s) { DORestartById(s); });
  m.AddString("DOPlayForwardById", [this](const std::string& s) { DOPlayForwardById(s); });
  m.AddString("DOPlayBackwardsById", [this](const std::string& s) { DOPlayBackwardsById(s); });
  m.AddString("DOKillById", [this](const std::string& s) { DOKillById(s); });
}

void TweenAnimation::Awake() { CreateTween(); }

// Returns false, after a warning, when a fade or anchored move finds no target that supports it.
// The previous tween is killed and its handle cleared first, so a rebuild does not leave two
// tweens driving one property, and a failed one leaves an empty handle.
bool TweenAnimation::CreateTween() {
  tween_.Kill();
  tween_ = Tween();
  auto& tweens = engine().System<TweenManager>();
  Transform& t = transform();
  Tween made;
  switch (animationType) {
    case AnimationType::Move:
      made = tweens.Move(t, endValue, duration);
      break;
    case AnimationType::LocalMove:
      made = tweens.LocalMove(t, endValue, duration);
      break;
    case AnimationType::Scale:
      // Uniform scaling uses endFloat on all three axes and ignores endValue: 1.5 gives (1.5, 1.5,
      // 1.5).
      made = tweens.Scale(t, uniformScale ? glm::vec3(endFloat) : endValue, duration);
      break;
    case AnimationType::Rotate:
      made = tweens.Rotate(t, endValue, duration);
      break;
    case AnimationType::LocalRotate:
      made = tweens.LocalRotate(t, endValue, duration);
      break;
    case AnimationType::Fade: {
      // The target is searched for by channel, so anything on the object that offers alpha can be
      // faded.
      TweenTarget* target = TweenTarget::Find(gameObject(), TweenChannel::Alpha);
      if (!target) {
        Log::Warning("TweenAnimation '{}' on '{}': nothing here has an opacity to fade", id,
                     gameObject()->Path());
        return false;
      }
      made = tweens.Fade(target, endFloat, duration);
      break;
    }
    case AnimationType::AnchorPos: {
      TweenTarget* target = TweenTarget::Find(gameObject(), TweenChannel::AnchoredPosition);
      if (!target) {
        Log::Warning("TweenAnimation '{}' on '{}': nothing here has an anchored position", id,
                     gameObject()->Path());
        return false;
      }
      // Only x and y of endValue count here.
      made = tweens.AnchorPos(target, glm::vec2(endValue), duration);
      break;
    }
  }
  // The settings are common to all the types above, so a new case only has to fill in made. Both
  // callbacks capture this and must not fire once the component is gone, so keep the SetLink call
  // that ties the tween to it.
  made.SetEase(ease)
      .SetDelay(delay)
      .SetLoops(loops, loopType)
      .SetUpdate(ignoreTimeScale)
      .SetAutoKill(autoKill)
      .SetId(id)
      .SetLink(this)
      .SetRelative(isRelative)
      .OnStart([this] { onStart.Invoke(); })
      .OnComplete([this] { onComplete.Invoke(); });
  if (isFrom) made.From();
  // With autoPlay off the tween still exists but is paused, ready for a command such as DOPlay.
  if (!autoPlay) made.Pause();
  tween_ = made;
  return true;
}

// The list includes this component, so a command gives the same result whichever of the object's
// animations receives it. It is a fresh vector on each call.
std::vector<TweenAnimation*> TweenAnimation::Siblings() const {
  return gameObject()->GetComponents<TweenAnimation>();
}

void TweenAnimation::DOPlay() {
  for (TweenAnimation* a : Siblings()) a->tween_.Play();
}

void TweenAnimation::DOPause() {
  for (TweenAnimation* a : Siblings()) a->tween_.Pause();
}

void TweenAnimation::DOPlayForward() {
  for (TweenAnimation* a : Siblings()) a->tween_.PlayForward();
}

void TweenAnimation::DOPlayBackwards() {
  for (TweenAnimation* a : Siblings()) a->tween_.PlayBackwards();
}

// Goes backwards because several tweens may drive one property. If A took x from 0 to 10 and B
// then took it from 10 to 20, rewinding B before A ends at 0; the other order would end at 10.
void TweenAnimation::DORewind() {
  auto all = Siblings();
  for (auto it = all.rbegin(); it != all.rend(); ++it) (*it)->tween_.Rewind();
}

// Uses two passes so that every tween is back at its start before the first one restarts. In a
// single pass, a later rewind could overwrite what an earlier restart had just set.
void TweenAnimation::DORestart() {
  auto all = Siblings();
  for (auto it = all.rbegin(); it != all.rend(); ++it) (*it)->tween_.Rewind();
  for (TweenAnimation* a : all) a->tween_.Restart();
}

void TweenAnimation::DOComplete() {
  for (TweenAnimation* a : Siblings()) a->tween_.Complete();
}

// Killing does not rebuild anything; CreateTween has to run again before these components can
// animate.
void TweenAnimation::DOKill() {
  for (TweenAnimation* a : Siblings()) a->tween_.Kill();
}

// The id must match exactly, including case. Several animations may share an id and all of them
// play; if none matches, nothing happens and nothing is logged.
void TweenAnimation::DOPlayById(const std::string& which) {
  for (TweenAnimation* a : Siblings())
    if (a->id == which) a->tween_.Play();
}

void TweenAnimation::DOPauseById(const std::string& which) {
  for (TweenAnimation* a : Siblings())
    if (a->id == which) a->tween_.Pause();
}

// Takes the matches last to first for the same reason as DORewind.
void TweenAnimation::DORewindById(const std::string& which) {
  auto all = Siblings();
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if ((*it)->id == which) (*it)->tween_.Rewind();
}

void TweenAnimation::DORestartById(const std::string& which) {
  for (TweenAnimation* a : Siblings())
    if (a->id == which) a->tween_.Restart();
}

void TweenAnimation::DOPlayForwardById(const std::string& which) {
  for (TweenAnimation* a : Siblings())
    if (a->id == which) a->tween_.PlayForward();
}

void TweenAnimation::DOPlayBackwardsById(const std::string& which) {
  for (TweenAnimation* a : Siblings())
    if (a->id == which) a->tween_.PlayBackwards();
}

void TweenAnimation::DOKillById(const std::string& which) {
  for (TweenAnimation* a : Siblings())
    if (a->id == which) a->tween_.Kill();
}

namespace {
// Shared walk behind the static functions; a null root counts as no matches. The count is of
// components whose id matches, whatever state their tweens are in.
template <class F>
int EachInTree(GameObject* root, const std::string& id, F f) {
  if (!root) return 0;
  int n = 0;
  for (TweenAnimation* a : root->GetComponentsInChildren<TweenAnimation>(true))
    if (a->id == id) {
      f(a->tween());
      ++n;
    }
  return n;
}
}  // namespace

// A result of 0 lets the caller notice that the id matched nothing under root.
int TweenAnimation::PlayById(GameObject* root, const std::string& id) {
  return EachInTree(root, id, [](Tween t) { t.Play(); });
}

int TweenAnimation::RewindById(GameObject* root, const std::string& id) {
  return EachInTree(root, id, [](Tween t) { t.Rewind(); });
}

int TweenAnimation::RestartById(GameObject* root, const std::string& id) {
  return EachInTree(root, id, [](Tween t) { t.Restart(); });
}

int TweenAnimation::KillById(GameObject* root, const std::string& id) {
  // The handle is passed by value, yet the kill reaches the tween the component refers to.
  return EachInTree(root, id, [](Tween t) { t.Kill(); });
}

}  // namespace brim
