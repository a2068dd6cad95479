/*
 * Checks the automation scripts in two stages: ParseScript turns text into steps or errors, and
 * ScriptRunner plays the steps through the ui hooks against a TestWorld. The parser tests need no
 * world. The runner tests call BeforeFrame ahead of an engine frame, so that the frame sees the
 * input a step produced. A tap is observed from outside, by a click counter and by the label that
 * the button's listener changes.
 */
#include <gtest/gtest.h>

#include "app/App.h"
#include "app/Automation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIImage.h"
#include "support/TestWorld.h"

namespace brim {
namespace {

TEST(ScriptParse, StepsAndErrorsWithLineNumbers) {
  auto ok = ParseScript("# start\ntap Canvas/Start\n\nhold Space 1.5\nwait 2\nwait-scene Race\n"
                        "expect-text Canvas/Title \"Hello there\"\nscreenshot a.png\nwindow 1024 768\nquit\n",
                        "s.txt");
  ASSERT_TRUE(ok.errors.empty());
  // The comment and the blank line yield no step, which leaves eight.
  ASSERT_EQ(ok.steps.size(), 8u);
  EXPECT_EQ(ok.steps[0].line, 2);
  EXPECT_EQ(ok.steps[1].target, "Space");
  EXPECT_FLOAT_EQ(ok.steps[1].seconds, 1.5f);
  EXPECT_EQ(ok.steps[4].text, "Hello there");
  EXPECT_EQ(ok.steps[6].width, 1024);
  EXPECT_EQ(ok.steps[6].height, 768);

  struct Case {
    const char* src;
    const char* error;
  };
  for (Case c : {Case{"tapp X", "s.txt:1: unknown command 'tapp'"}, Case{"wait\n", "s.txt:1: wait needs seconds"},
                 Case{"\nwait -1", "s.txt:2: wait needs seconds"}, Case{"hold Nokey 1", "s.txt:1: unknown key 'Nokey'"},
                 Case{"hold Space", "s.txt:1: hold needs a key and seconds"}, Case{"tap", "s.txt:1: tap needs a ui path"},
                 Case{"key Upp", "s.txt:1: unknown key 'Upp'"}, Case{"key", "s.txt:1: key needs a key name"},
                 Case{"pad Z", "s.txt:1: pad needs a button"}, Case{"type", "s.txt:1: type needs a text"},
                 Case{"window 800", "s.txt:1: window needs a width and a height"},
                 Case{"window 0 600", "s.txt:1: window needs a width and a height"},
                 Case{"window 800 600 2", "s.txt:1: window needs a width and a height"}}) {
    auto r = ParseScript(c.src, "s.txt");
    ASSERT_EQ(r.errors.size(), 1u) << c.src;
    // rfind with position 0 matches only at the start, so a message must begin with the expected
    // text but may say more after it.
    EXPECT_EQ(r.errors[0].rfind(c.error, 0), 0u) << r.errors[0];
  }
}

// Paths with spaces are quoted or escaped in every step that takes a path.
TEST(ScriptParse, PathsWithSpacesAreQuotedOrEscaped) {
  struct Case {
    const char* src;
    const char* target;
    const char* text;
  };
  // For expect-text the path ends at the first space that is neither quoted nor escaped, and the
  // rest is the text. A tap has no second operand, so its path may hold a bare space. The quotes
  // and escaping backslashes must be gone from the target.
  for (Case c : {Case{"expect-text \"Canvas/Wrong Way\" WRONG WAY", "Canvas/Wrong Way", "WRONG WAY"},
                 Case{"expect-text Canvas/Wrong\\ Way \"WRONG WAY\"", "Canvas/Wrong Way", "WRONG WAY"},
                 Case{"expect-text \"Canvas/Say \\\"Hi\\\"\" hello", "Canvas/Say \"Hi\"", "hello"},
                 Case{"expect-text Canvas/Title Ready now", "Canvas/Title", "Ready now"},
                 Case{"tap \"Canvas/Menu Button\"", "Canvas/Menu Button", ""},
                 Case{"tap Canvas/Menu Button", "Canvas/Menu Button", ""},
                 Case{"wait-scene \"UI Garage Only\"", "UI Garage Only", ""},
                 Case{"screenshot \"my shots/a b.png\"", "my shots/a b.png", ""},
                 Case{"screenshot my\\ shots/a.png", "my shots/a.png", ""}}) {
    auto r = ParseScript(c.src, "s.txt");
    // The streamed part runs only when the assertion fails, so errors[0] is not touched while the
    // list is empty.
    ASSERT_TRUE(r.errors.empty()) << c.src << ": " << r.errors[0];
    ASSERT_EQ(r.steps.size(), 1u);
    EXPECT_EQ(r.steps[0].target, c.target) << c.src;
    EXPECT_EQ(r.steps[0].text, c.text) << c.src;
  }
  // An unclosed quote, a word after the closing quote and a backslash with nothing to escape are
  // each one error.
  for (const char* bad : {"expect-text \"Canvas/Wrong Way WRONG", "tap \"Canvas/A\" extra", "tap Canvas/A\\"}) {
    auto r = ParseScript(bad, "s.txt");
    EXPECT_EQ(r.errors.size(), 1u) << bad;
  }
}

TEST(ScriptRunPaths, ExpectTextFindsAnObjectWhoseNameHasASpace) {
  TestWorld w;
  auto* canvas = w.Create("Canvas");
  w.Create("Wrong Way", canvas)->AddComponent<Text>()->SetText("WRONG WAY");
  AutomationHooks hooks;
  InstallUiHooks(hooks);
  auto parsed = ParseScript("expect-text \"Canvas/Wrong Way\" WRONG WAY\n", "s.txt");
  ASSERT_TRUE(parsed.errors.empty());
  ScriptRunner r(parsed.steps, "s.txt", hooks);
  // A single call has to be enough: the text already matches, so the runner finishes without a
  // frame being played.
  r.BeforeFrame(w.engine());
  EXPECT_EQ(r.status(), ScriptRunner::Status::Done) << r.failure();
}

// A canvas with one button and one label, built afresh for each test. Clicks are counted, and the
// first one changes the label from Ready to Go.
struct ScriptRun : ::testing::Test {
  TestWorld w;
  int clicks = 0;
  Text* label = nullptr;
  AutomationHooks hooks;
  void SetUp() override {
    w.engine().screen().width = 1920;
    w.engine().screen().height = 1080;
    auto* canvas = w.Create("Canvas");
    canvas->AddComponent<Canvas>();
    auto* b = w.Create("Start", canvas);
    auto* rt = b->AddComponent<RectTransform>();
    rt->sizeDelta = {300, 100};
    b->AddComponent<UIImage>();  // the graphic that catches the pointer
    // The listener reads `label` when the click comes, not now, so it may be registered before the
    // label exists.
    b->AddComponent<Button>()->onClick.AddListener([this] {
      ++clicks;
      // The word sits inside a colour tag, yet the tap test has to match it as plain Go.
      label->SetText("<color=#FFD700>Go</color>");
    });
    auto* t = w.Create("Title", canvas);
    t->AddComponent<RectTransform>()->anchoredPosition = {0, -300};  // clear of the button
    label = t->AddComponent<Text>();
    label->SetText("Ready");
    InstallUiHooks(hooks);
  }
  // Plays frames until the runner leaves Running or maxFrames is reached. A stuck script therefore
  // returns Running and fails the caller's expectation instead of hanging the test. It can also
  // continue a runner that has already been stepped by hand.
  ScriptRunner::Status RunScript(const std::string&, ScriptRunner& r, int maxFrames = 600) {
    for (int i = 0; i < maxFrames && r.status() == ScriptRunner::Status::Running; ++i) {
      r.BeforeFrame(w.engine());
      w.Frames(1);
    }
    return r.status();
  }
};

TEST_F(ScriptRun, TapGoesThroughThePointerAndTextIsChecked) {
  // The wait gives the tap some frames to become a click before the label is checked again.
  auto parsed = ParseScript("expect-text Canvas/Title Ready\ntap Canvas/Start\nwait 0.5\nexpect-text Canvas/Title Go\n", "t");
  ScriptRunner r(parsed.steps, "t", hooks);
  EXPECT_EQ(RunScript("", r), ScriptRunner::Status::Done) << r.failure();
  EXPECT_EQ(clicks, 1);
}

TEST_F(ScriptRun, KeysAndPadButtonsPressTheFocusedButtonOnce) {
  auto parsed = ParseScript("key Down\nkey Return\npad South\nkey Enter\n", "k");
  ASSERT_TRUE(parsed.errors.empty());
  ScriptRunner r(parsed.steps, "k", hooks);
  EXPECT_EQ(RunScript("", r), ScriptRunner::Status::Done) << r.failure();
  EXPECT_EQ(clicks, 3);  // Down shows the focus on Start, then three presses
}

TEST_F(ScriptRun, FailedExpectationNamesTheLine) {
  auto parsed = ParseScript("wait 0.1\n\nexpect-text Canvas/Title Nope\nquit\n", "t.script");
  ScriptRunner r(parsed.steps, "t.script", hooks);
  EXPECT_EQ(RunScript("", r), ScriptRunner::Status::Failed);
  EXPECT_EQ(r.failedLine(), 3);
  EXPECT_NE(r.failure().find("t.script:3"), std::string::npos);
  EXPECT_NE(r.failure().find("\"Ready\""), std::string::npos);
  EXPECT_FALSE(w.engine().quitRequested());
}

TEST_F(ScriptRun, HoldKeepsTheKeyDownForItsTime) {
  auto parsed = ParseScript("hold Space 0.5\n", "t");
  ScriptRunner r(parsed.steps, "t", hooks);
  // The first frame is played by hand to catch the key while it is down; RunScript then takes the
  // same runner to its end. The clock finally reads about 0.5, so the hold is measured in engine
  // time from the first frame.
  r.BeforeFrame(w.engine());
  w.Frames(1);
  EXPECT_TRUE(w.engine().input().GetKey(Key::Space));
  RunScript("", r);
  EXPECT_FALSE(w.engine().input().GetKey(Key::Space));
  EXPECT_NEAR(w.engine().time().unscaledTime, 0.5, 0.05);
}

TEST_F(ScriptRun, TapOnMissingWidgetTimesOut) {
  auto parsed = ParseScript("tap Canvas/Nothing\n", "t");
  ScriptRunner r(parsed.steps, "t", hooks);
  // Has to run out within RunScript's 600 frames, or the status would still be Running instead of
  // Failed.
  r.timeoutSeconds = 1.0f;
  EXPECT_EQ(RunScript("", r), ScriptRunner::Status::Failed);
  EXPECT_NE(r.failure().find("no visible widget"), std::string::npos);
}

}  // namespace
}  // namespace brim
