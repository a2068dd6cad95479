// The message pop-up, built from a template the way the menu scene authors it: the
// controller on an always-active object, the box under a root that starts hidden, the scale
// tweens on the panel and the fade tweens on the shade behind it.
#include "services/PopUpController.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/App.h"
#include "platform/audio/AudioClips.h"
#include "platform/audio/AudioComponents.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SilentAudioBackend.h"
#include "platform/engine/SceneFile.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "platform/ui/TweenAnimation.h"
#include "presentation/SoundManager.h"
#include "support/TestWorld.h"

namespace brim {
namespace {

using json = nlohmann::json;
using Kind = AudioCall::Kind;

// These texts have to match what PopUpController logs, so rewording a message there means changing
// it here too.
constexpr const char* kNotAssigned = "PopUpController: One or more UI elements are not assigned!";
constexpr const char* kAnimMissing = "PopUpController: ScaleAnimation or FadeAnimation component is missing!";
constexpr const char* kShowAnim = "Playing popup show animation";
constexpr const char* kHideAnim = "Playing popup hide animation";

// Entrance 0.3 s, exit 0.2 s, linear, kept after completion so they can be replayed.
json MenuTemplate() {
  // With isFrom, endFloat 0 is the starting value, so an entrance runs from 0 up to the object's
  // own value; an exit lacks it and runs from the current value down to 0. Both sit on the same
  // object and are told apart by id. The root and the blocker each start inactive, so a show has
  // to raise both.
  return json::parse(R"({
    "name": "Menu",
    "components": [{"type": "PopUpController",
                    "blocker": {"ref": "./PopUp/Blocker"},
                    "scaleAnimation": {"ref": "./PopUp/Panel"},
                    "fadeAnimation": {"ref": "./PopUp/Shade"},
                    "popUpText": {"ref": "./PopUp/Panel/Message"},
                    "popupTitle": {"ref": "./PopUp/Panel/Title"}}],
    "children": [
      {"name": "PopUp", "active": false, "children": [
        {"name": "Blocker", "active": false, "components": [{"type": "Image"}]},
        {"name": "Shade", "components": [
          {"type": "CanvasGroup"},
          {"type": "TweenAnimation", "id": "FadeIn", "animationType": "Fade", "endFloat": 0,
           "isFrom": true, "duration": 0.3, "ease": "Linear", "autoPlay": false, "autoKill": false},
          {"type": "TweenAnimation", "id": "FadeOut", "animationType": "Fade", "endFloat": 0,
           "duration": 0.2, "ease": "Linear", "autoPlay": false, "autoKill": false}]},
        {"name": "Panel", "components": [
          {"type": "TweenAnimation", "id": "ScaleIn", "animationType": "Scale", "uniformScale": true,
           "endFloat": 0, "isFrom": true, "duration": 0.3, "ease": "Linear", "autoPlay": false,
           "autoKill": false},
          {"type": "TweenAnimation", "id": "ScaleOut", "animationType": "Scale", "uniformScale": true,
           "endFloat": 0, "duration": 0.2, "ease": "Linear", "autoPlay": false, "autoKill": false}],
         "children": [
          {"name": "Title", "components": [{"type": "Text", "text": "old title"}]},
          {"name": "Message", "components": [{"type": "Text", "text": "old message"}]},
          {"name": "Close", "components": [{"type": "Image"},
            {"type": "Button", "onClick": [{"target": ".", "method": "HidePopUp"}]}]}]}]}]})");
}

// Click and Typing have playOnAwake off, so a recorded play of ButtonClick means that something
// asked for it. Music has no such setting, and SetUp clears the record before a test begins.
json SoundTemplate() {
  return json::parse(R"({
    "name": "SoundManager",
    "components": [{"type": "SoundManager",
                    "BackgroundMusic": {"ref": "./Music"}, "ButtonClickSound": {"ref": "./Click"},
                    "TypingSound": {"ref": "./Typing"}}],
    "children": [
      {"name": "Music", "components": [{"type": "AudioSource", "clip": "Music", "loop": true}]},
      {"name": "Click", "components": [{"type": "AudioSource", "clip": "ButtonClick", "playOnAwake": false}]},
      {"name": "Typing", "components": [{"type": "AudioSource", "clip": "TypingTick", "playOnAwake": false}]}]})");
}

// Wraps the JSON in an in-memory prefab and instantiates it. Callers check the result for null and
// print the world's log if it is.
GameObject* Build(Engine& e, const char* path, json doc) {
  auto p = std::make_shared<Prefab>();
  p->path = path;
  p->doc = std::move(doc);
  return e.Instantiate(p);
}

// Clears one reference of the controller for the length of a case, then puts them all back.
class Unassign {
 public:
  // The initializer list copies the five references before the body runs clear; the other way
  // round, the gap itself would be saved.
  Unassign(PopUpController& p, const std::function<void(PopUpController&)>& clear)
      : p_(p), blocker_(p.blocker), scale_(p.scaleAnimation), fade_(p.fadeAnimation), text_(p.popUpText),
        title_(p.popupTitle) {
    clear(p);
  }
  // Putting back all five means the destructor need not know which one was cleared. It runs at the
  // end of a loop round, also when a fatal assertion returns early, so the next case starts with a
  // complete controller.
  ~Unassign() {
    p_.blocker = blocker_;
    p_.scaleAnimation = scale_;
    p_.fadeAnimation = fade_;
    p_.popUpText = text_;
    p_.popupTitle = title_;
  }

 private:
  // Held by reference, so the controller has to outlive this object.
  PopUpController& p_;
  Ref<GameObject> blocker_;
  Ref<TweenAnimation> scale_, fade_;
  Ref<Text> text_, title_;
};

// Keeps the sound manager and the menu in one world, with direct pointers to the parts of the box.
// These do not go through the controller, so a test can still read a label after clearing the
// controller's reference to it.
struct PopUp : ::testing::Test {
  TestWorld w;
  SilentAudioBackend* audio = nullptr;
  PopUpController* pop = nullptr;
  GameObject *root = nullptr, *blocker = nullptr, *panel = nullptr, *shade = nullptr;
  Text *message = nullptr, *title = nullptr;

  void SetUp() override {
    // Registration comes before the builds, because the templates name their component types as
    // strings.
    RegisterGameComponents();
    AudioComponents::Register();
    ComponentRegistry::Register<SoundManager>();
    audio = w.engine().System<AudioSystem>().silent();
    ASSERT_NE(Build(w.engine(), "prefabs/SoundManager.json", SoundTemplate()), nullptr) << w.log().Dump();
    GameObject* menu = Build(w.engine(), "prefabs/Menu.json", MenuTemplate());
    ASSERT_NE(menu, nullptr) << w.log().Dump();
    pop = menu->GetComponent<PopUpController>();
    ASSERT_NE(pop, nullptr);
    root = menu->Find("PopUp");
    blocker = menu->Find("PopUp/Blocker");
    panel = menu->Find("PopUp/Panel");
    shade = menu->Find("PopUp/Shade");
    message = menu->Find("PopUp/Panel/Message")->GetComponent<Text>();
    title = menu->Find("PopUp/Panel/Title")->GetComponent<Text>();
    // One frame lets start-up run; the sounds and log lines recorded so far are then dropped, so
    // clicks() and the log checks see what the test itself causes.
    w.Frames(1);
    audio->Clear();
    w.log().Clear();
  }

  // The tween of the animation with this id on `o` (inactive before the root first shows).
  static Tween Anim(GameObject* o, const std::string& id) {
    // Entrance and exit are components of the same type on one object, so the id decides. Without
    // a match the result is a default-constructed Tween.
    for (TweenAnimation* a : o->GetComponents<TweenAnimation>())
      if (a->id == id) return a->tween();
    return Tween();
  }
  bool Playing(GameObject* o, const char* id) const { return Anim(o, id).IsPlaying(); }
  // The template scales uniformly, so x stands for the three axes.
  float scale() const { return panel->transform().localScale.x; }
  float alpha() const { return shade->GetComponent<CanvasGroup>()->alpha; }
  int clicks() const { return audio->Count(Kind::Play, AudioClips::kButtonClick); }
};

TEST_F(PopUp, ShowTakesMessageFirstAndPlaysTheEntrance) {
  // Both arguments are strings, so swapping them would still compile; the two distinct texts catch
  // that. The colour tags have to reach the label unchanged.
  pop->ShowPopUp("You need <color=#FFD700>500</color> more credits", "Garage");
  EXPECT_EQ(message->text(), "You need <color=#FFD700>500</color> more credits");
  EXPECT_EQ(title->text(), "Garage");
  EXPECT_TRUE(blocker->activeSelf());
  EXPECT_TRUE(root->activeSelf()) << "the blocker's parent is the box's root";
  EXPECT_TRUE(w.log().Contains(LogLevel::Info,
                               "Showing popup with title: Garage and message: You need <color=#FFD700>500</color> more credits"));
  EXPECT_TRUE(w.log().Contains(LogLevel::Info, kShowAnim));

  EXPECT_TRUE(Playing(panel, "ScaleIn"));
  EXPECT_TRUE(Playing(shade, "FadeIn"));
  EXPECT_FALSE(Playing(panel, "ScaleOut"));
  EXPECT_FALSE(Playing(shade, "FadeOut"));
  EXPECT_EQ(clicks(), 0) << "only closing clicks";

  // Half of the 0.3 s linear entrance gives 0.5, and the margin of 0.05 equals 0.015 s of tween
  // time. The next run brings the total to 0.4 s, past the end, so the values are then exactly 1.
  w.Run(0.15f);
  EXPECT_NEAR(scale(), 0.5f, 0.05f);
  EXPECT_NEAR(alpha(), 0.5f, 0.05f);
  w.Run(0.25f);
  EXPECT_FLOAT_EQ(scale(), 1.0f);
  EXPECT_FLOAT_EQ(alpha(), 1.0f);
}

// A second message replaces the first and its entrance starts over: both components are
// rewound (scale, then fade) before "ScaleIn" and "FadeIn" play. Play alone would leave a
// finished entrance where it is; a rewind after the play would leave it paused.
TEST_F(PopUp, ShowingAgainRewindsThenReplaysTheEntrance) {
  // Declared outside the loop because the callbacks capture it by reference and may still be
  // attached in the next round.
  std::vector<std::string> rewound;
  // The first value interrupts the entrance part-way; the second comes after its end at 0.3 s.
  for (float shownFor : {0.1f, 0.5f}) {
    SCOPED_TRACE(shownFor);
    pop->ShowPopUp("first message", "First");
    w.Run(shownFor);
    // The first show of a round can also rewind, through callbacks attached in the round before.
    // Clearing here leaves the calls made by the second show.
    rewound.clear();
    Anim(panel, "ScaleIn").OnRewind([&] { rewound.push_back("ScaleIn"); });
    Anim(shade, "FadeIn").OnRewind([&] { rewound.push_back("FadeIn"); });

    pop->ShowPopUp("second message", "Second");
    EXPECT_EQ(message->text(), "second message");
    EXPECT_EQ(title->text(), "Second");
    EXPECT_EQ(rewound, (std::vector<std::string>{"ScaleIn", "FadeIn"}));
    // Checked before another frame runs. A finished entrance left alone would not be playing, and
    // one that simply carried on would have about 0.1 s elapsed, so playing at zero means it was
    // restarted.
    for (auto [o, id] : {std::pair{panel, "ScaleIn"}, std::pair{shade, "FadeIn"}}) {
      EXPECT_TRUE(Anim(o, id).IsPlaying()) << id;
      EXPECT_FLOAT_EQ(Anim(o, id).Elapsed(), 0.0f) << id;
    }
    EXPECT_FLOAT_EQ(scale(), 0.0f) << "back at the entrance's start";
    w.Run(0.5f);
    EXPECT_FLOAT_EQ(scale(), 1.0f);
    EXPECT_FLOAT_EQ(alpha(), 1.0f);
  }
}

TEST_F(PopUp, CloseButtonClicksPlaysTheExitAndDropsTheBlockerAtOnce) {
  pop->ShowPopUp("Purchase complete", "Shop");
  // Longer than the 0.3 s entrance, so the exit starts from full scale and alpha.
  w.Run(0.5f);
  w.log().Clear();

  // Going through the button also covers the template's onClick entry, which names HidePopUp as a
  // string.
  ASSERT_TRUE(panel->Find("Close")->GetComponent<Button>()->Press());
  EXPECT_EQ(clicks(), 1);
  EXPECT_TRUE(Playing(panel, "ScaleOut"));
  EXPECT_TRUE(Playing(shade, "FadeOut"));
  EXPECT_FALSE(blocker->activeSelf()) << "input is released without waiting for the tweens";
  EXPECT_TRUE(root->activeSelf()) << "the root stays up while the box leaves";
  EXPECT_TRUE(w.log().Contains(LogLevel::Info, kHideAnim));
  EXPECT_EQ(message->text(), "Purchase complete") << "closing leaves the texts";

  // Outlasts the 0.2 s exit.
  w.Run(0.3f);
  EXPECT_FLOAT_EQ(scale(), 0.0f);
  EXPECT_FLOAT_EQ(alpha(), 0.0f);

  // And it can come back after leaving.
  pop->ShowPopUp("again", "Shop");
  EXPECT_TRUE(blocker->activeSelf());
  // The exit left scale and alpha at 0. Reaching 1 again shows that the entrance keeps its end
  // value and does not take the current one in its place.
  w.Run(0.5f);
  EXPECT_FLOAT_EQ(scale(), 1.0f);
  EXPECT_FLOAT_EQ(alpha(), 1.0f);
}

// HidePopUp does not ask whether a message is up: a call clicks and plays the exit regardless, so
// the second call below brings the count to 2.
TEST_F(PopUp, HidingWhileNothingIsShownStillClicksAndPlaysTheExit) {
  root->SetActive(true);  // the box's root is up, no message on it
  pop->HidePopUp();
  EXPECT_EQ(clicks(), 1);
  EXPECT_TRUE(Playing(panel, "ScaleOut"));
  EXPECT_TRUE(Playing(shade, "FadeOut"));
  EXPECT_FALSE(blocker->activeSelf());
  EXPECT_TRUE(w.log().Contains(LogLevel::Info, kHideAnim));

  pop->HidePopUp();  // twice in a row is harmless
  EXPECT_EQ(clicks(), 2);
  EXPECT_FALSE(blocker->activeSelf());
}

// The controller checks these three references before it writes anything. With one of them missing
// it logs an error, and both texts, the blocker and the root stay as the template made them, even
// the label whose reference is still set.
TEST_F(PopUp, MissingLabelOrBlockerShowsNothing) {
  struct Case {
    const char* missing;
    std::function<void(PopUpController&)> clear;
  };
  const Case cases[] = {
      {"popUpText", [](PopUpController& p) { p.popUpText.reset(); }},
      {"popupTitle", [](PopUpController& p) { p.popupTitle.reset(); }},
      {"blocker", [](PopUpController& p) { p.blocker.reset(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    // Lives for one round of the loop, so the cases do not add up and a single reference is
    // missing at a time.
    Unassign gap(*pop, c.clear);
    w.log().Clear();

    pop->ShowPopUp("message", "title");
    EXPECT_TRUE(w.log().Contains(LogLevel::Error, kNotAssigned));
    EXPECT_FALSE(w.log().Contains("Showing popup"));
    EXPECT_EQ(message->text(), "old message");
    EXPECT_EQ(title->text(), "old title");
    EXPECT_FALSE(blocker->activeSelf());
    EXPECT_FALSE(root->activeSelf());
  }
}

// A missing animation costs the tweens but not the message: the texts are set and the box is
// raised, with a warning in the log. Both animations are needed before either is played.
TEST_F(PopUp, WithoutAnAnimationTheBoxShowsPlainAndCannotClose) {
  struct Case {
    const char* missing;
    std::function<void(PopUpController&)> clear;
    // Pointer to the fixture member whose object still has its animation assigned; this->* turns
    // it into the object for the current test.
    GameObject* PopUp::*kept;
    const char* keptIn;
  };
  const Case cases[] = {
      {"scaleAnimation", [](PopUpController& p) { p.scaleAnimation.reset(); }, &PopUp::shade, "FadeIn"},
      {"fadeAnimation", [](PopUpController& p) { p.fadeAnimation.reset(); }, &PopUp::panel, "ScaleIn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    Unassign gap(*pop, c.clear);
    // The round before ends with the blocker still up, because hiding stopped early. Lowering it
    // here makes the next show raise it again.
    blocker->SetActive(false);
    w.log().Clear();

    pop->ShowPopUp("plain message", "Plain");
    EXPECT_EQ(message->text(), "plain message");
    EXPECT_EQ(title->text(), "Plain");
    EXPECT_TRUE(blocker->activeSelf());
    EXPECT_TRUE(root->activeSelf());
    EXPECT_TRUE(w.log().Contains(LogLevel::Info, "Showing popup with title: Plain and message: plain message"));
    EXPECT_TRUE(w.log().Contains(LogLevel::Warning, kAnimMissing));
    EXPECT_FALSE(w.log().Contains(kShowAnim));
    EXPECT_FALSE(Playing(this->*c.kept, c.keptIn)) << "the remaining animation is left alone too";

    // Drops the warning logged by the show, so the one checked next has to come from the hide.
    w.log().Clear();
    // The hide gives up at the animation check, ahead of the click and of lowering the blocker.
    // The box therefore stays open until the references are back.
    pop->HidePopUp();
    EXPECT_TRUE(w.log().Contains(LogLevel::Warning, kAnimMissing));
    EXPECT_TRUE(blocker->activeSelf()) << "the blocker stays up";
    EXPECT_EQ(clicks(), 0);
    EXPECT_FALSE(w.log().Contains(kHideAnim));
  }
}

// A plain TEST, because the PopUp fixture would build a sound manager. Instance is static, so the
// assertion also confirms that no earlier test in the process left one behind.
TEST(PopUpAlone, WorksWithoutASoundManager) {
  TestWorld w;
  RegisterGameComponents();
  ASSERT_EQ(SoundManager::Instance, nullptr);
  GameObject* menu = Build(w.engine(), "prefabs/Menu.json", MenuTemplate());
  ASSERT_NE(menu, nullptr) << w.log().Dump();
  auto* pop = menu->GetComponent<PopUpController>();
  // No frame runs between building the menu and these two calls, so the controller has to work
  // straight after instantiation, with no sound manager to play the click.
  pop->ShowPopUp("m", "t");
  pop->HidePopUp();
  EXPECT_TRUE(w.log().Contains(kHideAnim));
  EXPECT_FALSE(menu->Find("PopUp/Blocker")->activeSelf());
}

}  // namespace
}  // namespace brim
