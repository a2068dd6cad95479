// Tween animations authored in scene files: building, ids, rewind-then-play, bindings.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneFile.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/TweenTargets.h"
#include "platform/ui/TweenAnimation.h"

namespace brim {
namespace {

// Stands in for the widgets: an opacity and an anchored position for tweens to drive.
class FakeWidget : public Component, public TweenTarget {
  // TweenTarget is implemented beside Component, so a tween looking for something to fade or move
  // on the object finds this class without any real widget.
  BRIM_COMPONENT(FakeWidget)

 public:
  float alpha = 1.0f;
  glm::vec2 anchored{0.0f};
  // Leaving a channel out here makes the fake no target for it, so the two accessors below can
  // assume one of these two.
  bool TweenSupports(TweenChannel c) const override {
    return c == TweenChannel::Alpha || c == TweenChannel::AnchoredPosition;
  }
  // Whatever is not Alpha is read as the anchored position, so a third supported channel would
  // need its own branch both here and in TweenSet.
  glm::vec4 TweenGet(TweenChannel c) const override {
    return c == TweenChannel::Alpha ? glm::vec4(alpha, 0, 0, 0) : glm::vec4(anchored, 0, 0);
  }
  void TweenSet(TweenChannel c, const glm::vec4& v) override {
    if (c == TweenChannel::Alpha)
      alpha = v.x;
    else
      anchored = glm::vec2(v);
  }
};

class TweenAnimationTest : public ::testing::Test {
 protected:
  // Both types are registered before any test builds a scene, because the documents below refer to
  // them by type string.
  TweenAnimationTest() {
    Log::SetConsoleLevel(LogLevel::Off);
    ComponentRegistry::Register<TweenAnimation>();
    ComponentRegistry::Register<FakeWidget>();
  }
  // Without an error list the load errors land in a local one and each becomes a test failure. A
  // caller that passes its own list expects errors and must check them itself, since the local
  // list then stays empty.
  GameObject* Build(const nlohmann::json& doc, std::vector<LoadError>* errors = nullptr) {
    Prefab p;
    p.path = "test/tween_animation.json";
    p.doc = doc;
    std::vector<LoadError> local;
    GameObject* o = SceneFile::Instantiate(e, e.activeScene(), p, nullptr, errors ? errors : &local);
    for (auto& err : local) ADD_FAILURE() << err.message();
    return o;
  }
  // Returns the first animation with the id, or null when there is none. Most callers dereference
  // the result at once, so a wrong id crashes the test instead of failing an assertion.
  TweenAnimation* Anim(GameObject* o, const std::string& id) {
    for (auto* a : o->GetComponents<TweenAnimation>())
      if (a->id == id) return a;
    return nullptr;
  }
  // Turns seconds into 60 Hz frames. Adding one half before the cast rounds to the nearest frame:
  // 0.25 s gives 15.5, cut to 15, and a product slightly under a whole number does not lose a
  // frame.
  void Run(float seconds) { e.RunFrames(static_cast<int>(seconds * 60.0f + 0.5f)); }

  Engine e;
};

// The pop-up's four animations: scale and opacity, each in and out.
nlohmann::json PopUp() {
  // The four differ only in id, type and direction: with endFloat 0, isFrom runs from 0 up to the
  // present value, and without it the run goes down to 0. autoKill is off because a finished tween
  // has to survive to be rewound and played again.
  auto anim = [](const char* id, const char* type, bool from) {
    return nlohmann::json{{"type", "TweenAnimation"}, {"id", id},        {"animationType", type},
                          {"uniformScale", true},     {"endFloat", 0.0}, {"isFrom", from},
                          {"duration", 0.5},          {"ease", "Linear"}, {"autoPlay", false},
                          {"autoKill", false}};
  };
  return {{"name", "PopUp"},
          {"components",
           {{{"type", "FakeWidget"}}, anim("ScaleIn", "Scale", true), anim("ScaleOut", "Scale", false),
            anim("FadeIn", "Fade", true), anim("FadeOut", "Fade", false)}}};
}

TEST_F(TweenAnimationTest, PopUpRewindsThenPlaysItsEntranceAndExitById) {
  GameObject* o = Build(PopUp());
  ASSERT_NE(o, nullptr);
  auto* w = o->GetComponent<FakeWidget>();
  Transform& t = o->transform();
  // From animations show their from value as soon as they exist; nothing plays yet.
  EXPECT_EQ(t.localScale.x, 0.0f);
  EXPECT_EQ(w->alpha, 0.0f);
  // Twice the duration passes, so an animation that ignored autoPlay being false would have
  // reached full scale by now.
  Run(1.0f);
  EXPECT_EQ(t.localScale.x, 0.0f);

  // Rewinding comes before playing, as the tweens outlive their first run and would otherwise
  // still stand at their end. The play calls go through InvokeMethod to cover calling by method
  // name with a string argument. A failed ASSERT leaves only this lambda, not the test.
  auto show = [&] {
    Anim(o, "ScaleIn")->DORewind();
    Anim(o, "FadeIn")->DORewind();
    ASSERT_TRUE(InvokeMethod(Anim(o, "ScaleIn"), "DOPlayById", std::string("ScaleIn")));
    ASSERT_TRUE(InvokeMethod(Anim(o, "FadeIn"), "DOPlayById", std::string("FadeIn")));
  };
  // The calls are made on the entrance components but name the exits, so DOPlayById must look
  // through the object's other animations and not just play its own.
  auto hide = [&] {
    Anim(o, "ScaleIn")->DOPlayById("ScaleOut");
    Anim(o, "FadeIn")->DOPlayById("FadeOut");
  };

  show();
  // Half of a linear 0.5 s run from 0 to 1 gives 0.5 on both scale and alpha.
  Run(0.25f);
  EXPECT_FLOAT_EQ(t.localScale.x, 0.5f);
  EXPECT_FLOAT_EQ(w->alpha, 0.5f);
  Run(0.25f);
  EXPECT_EQ(t.localScale, glm::vec3(1.0f));
  EXPECT_EQ(w->alpha, 1.0f);

  hide();
  Run(0.5f);
  EXPECT_EQ(t.localScale, glm::vec3(0.0f));
  EXPECT_EQ(w->alpha, 0.0f);

  // Shown again: the exits are rewound too, so the entrance runs from its beginning.
  show();
  // No frame has run since show, so the rewind itself must write the starting value.
  EXPECT_EQ(t.localScale.x, 0.0f);
  Run(0.25f);
  EXPECT_FLOAT_EQ(t.localScale.x, 0.5f);
  show();  // twice in a row: the entrance restarts
  EXPECT_EQ(t.localScale.x, 0.0f);
  Run(0.5f);
  EXPECT_EQ(t.localScale.x, 1.0f);
  EXPECT_EQ(w->alpha, 1.0f);
}

TEST_F(TweenAnimationTest, FieldsComeFromTheSceneFileByName) {
  GameObject* o = Build({{"name", "Banner"},
                         {"components",
                          {{{"type", "FakeWidget"}},
                           {{"type", "TweenAnimation"},
                            {"id", "Slide"},
                            {"animationType", "AnchorPos"},
                            {"endValue", {100, 50, 0}},
                            {"duration", 1.0},
                            {"delay", 0.5},
                            {"ease", "InOutQuad"},
                            {"loops", 2},
                            {"loopType", "Yoyo"},
                            {"ignoreTimeScale", true}}}}});
  ASSERT_NE(o, nullptr);
  TweenAnimation* a = o->GetComponent<TweenAnimation>();
  EXPECT_EQ(a->ease, Ease::InOutQuad);
  EXPECT_EQ(a->loopType, LoopType::Yoyo);
  auto* w = o->GetComponent<FakeWidget>();
  // With the time scale at zero, only a tween that honours ignoreTimeScale can move at all.
  e.time().timeScale = 0.0f;  // unscaled: runs anyway
  Run(0.5f);
  EXPECT_NEAR(w->anchored.x, 0.0f, 1e-4f);  // the delay has just run out
  Run(0.25f);
  EXPECT_NEAR(w->anchored.x, 12.5f, 1e-3f);  // InOutQuad at a quarter: 0.125
  // This completes the one second of the first loop, so both axes stand at the authored end value.
  Run(0.75f);
  EXPECT_NEAR(w->anchored.x, 100.0f, 1e-3f);
  EXPECT_NEAR(w->anchored.y, 50.0f, 1e-3f);
  // The second of the two Yoyo loops runs backwards and ends where the first began. The delay is
  // not repeated between loops, or the widget would still be on its way.
  Run(1.0f);
  EXPECT_EQ(w->anchored, glm::vec2(0.0f));  // back again
  EXPECT_FALSE(a->tween().IsActive());      // autoKill by default

  std::vector<LoadError> errors;
  // An unknown enum name fails the whole load with a null object instead of falling back to a
  // default ease.
  EXPECT_EQ(Build({{"components", {{{"type", "TweenAnimation"}, {"ease", "Bouncy"}}}}}, &errors),
            nullptr);
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors[0].pointer.find("ease"), std::string::npos) << errors[0].message();
}

// Grow takes 30 frames to reach 2, then its completion binding calls DOPlayById on the same
// object, written as the target ".". Shrink does not play by itself, so a return to 1 proves that
// the binding fired.
TEST_F(TweenAnimationTest, CompletionBindingChainsTheNextAnimation) {
  GameObject* o = Build({{"name", "Badge"},
                         {"components",
                          {{{"type", "TweenAnimation"},
                            {"id", "Grow"},
                            {"uniformScale", true},
                            {"endFloat", 2.0},
                            {"duration", 0.5},
                            {"onComplete", {{{"target", "."}, {"method", "DOPlayById"}, {"arg", "Shrink"}}}}},
                           {{"type", "TweenAnimation"},
                            {"id", "Shrink"},
                            {"uniformScale", true},
                            {"endFloat", 1.0},
                            {"duration", 0.5},
                            {"autoPlay", false}}}}});
  ASSERT_NE(o, nullptr);
  Run(0.5f);
  // The chained tween has started by now but must not have moved the scale within the completing
  // frame.
  EXPECT_EQ(o->transform().localScale.x, 2.0f);
  Run(0.5f);
  EXPECT_EQ(o->transform().localScale.x, 1.0f);
}

TEST_F(TweenAnimationTest, TreeHelpersReachChildrenWithTheId) {
  GameObject* root = e.CreateObject("Root");
  GameObject* a = e.CreateObject("A", root);
  GameObject* b = e.CreateObject("B", a);
  // B sits below A, so finding both from the root takes a search of the whole subtree, not just of
  // direct children.
  for (GameObject* o : {a, b}) {
    auto* anim = o->AddComponent<TweenAnimation>();
    anim->id = "In";
    anim->autoPlay = false;
    anim->endValue = glm::vec3(3.0f);
    anim->duration = 0.5f;
    anim->CreateTween();  // fields changed after Awake: build again
  }
  // The return value counts matching animations, and an id that matches nothing gives 0 without an
  // error.
  EXPECT_EQ(TweenAnimation::PlayById(root, "Out"), 0);
  EXPECT_EQ(TweenAnimation::PlayById(root, "In"), 2);
  Run(0.5f);
  EXPECT_EQ(b->transform().localScale, glm::vec3(3.0f));
  // The count is still 2 because the components match, although no tween is left to rewind. The
  // scale therefore stays at 3 and does not go back to 1.
  EXPECT_EQ(TweenAnimation::RewindById(root, "In"), 2);  // completed tweens are gone by now
  EXPECT_EQ(b->transform().localScale, glm::vec3(3.0f));
}

TEST_F(TweenAnimationTest, MissingFadeTargetIsReportedAndHarmless) {
  LogCapture cap;
  GameObject* o = e.CreateObject("Plain");
  auto* a = o->AddComponent<TweenAnimation>();
  a->id = "FadeIn";
  a->animationType = TweenAnimation::AnimationType::Fade;
  EXPECT_FALSE(a->CreateTween());
  EXPECT_TRUE(cap.Contains("nothing here has an opacity to fade"));
  // Playing and rewinding with no tween built must do nothing, and later frames must not bring one
  // to life.
  a->DOPlayById("FadeIn");
  a->DORewind();
  e.RunFrames(5);
  EXPECT_FALSE(a->tween().IsActive());
}

TEST_F(TweenAnimationTest, DestroyingTheObjectMidTweenEndsItQuietly) {
  GameObject* o = Build(PopUp());
  ASSERT_NE(o, nullptr);
  Anim(o, "ScaleIn")->DOPlay();  // every animation on the object
  // Three frames are far less than the 0.5 s duration, so all four tweens are still running when
  // the object goes.
  e.RunFrames(3);
  auto& tweens = e.System<TweenManager>();
  EXPECT_EQ(tweens.count(), 4u);
  e.Destroy(o);
  e.RunFrames(3);
  // These tweens have autoKill off, so losing their target is what removes them, not reaching
  // their end.
  EXPECT_EQ(tweens.count(), 0u);
}

}  // namespace
}  // namespace brim
