// Story dialogues on the shipped overlay: the setting, which races play, the typewriter on
// game time with its sound, the tap rules and their fast delay, bad entries, start-up checks.
#include "presentation/DialogueManager.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/App.h"
#include "platform/audio/AudioClips.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SilentAudioBackend.h"
#include "platform/engine/SceneFile.h"
#include "platform/ui/Text.h"
#include "platform/ui/CancelHandler.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/ui/UIImage.h"
#include "presentation/SoundManager.h"
#include "profile/PrefKeys.h"
#include "race/GamePlayController.h"
#include "support/TestWorld.h"

namespace brim {
namespace {

// The length of one default frame in seconds. It turns a frame count from FramesUntilLine into a
// typing time.
constexpr float kFrame = 1.0f / 60.0f;
const char* kOverlay = "prefabs/race/DialogueOverlay.json";

enum class TapBy { Mouse, Enter, Space, PadA };

// Presses for one frame and releases for the next, so repeated taps are separate presses. A tap
// therefore takes two frames, and what callers check afterwards is the state one frame after the
// press was handled.
void Tap(TestWorld& w, TapBy by = TapBy::Mouse) {
  Input& in = w.engine().input();
  auto set = [&](bool on) {
    switch (by) {
      case TapBy::Mouse: in.SetPointerButton(on); break;
      case TapBy::Enter: in.SetKey(Key::Return, on); break;
      case TapBy::Space: in.SetKey(Key::Space, on); break;
      case TapBy::PadA:
        // The pad is connected before its button is set, and it stays connected after the tap.
        in.SetPadConnected(true);
        in.SetPadButton(PadButton::South, on);
        break;
    }
  };
  set(true);
  w.Frames(1);
  set(false);
  w.Frames(1);
}

// Plays dialogues from the shipped overlay in a bare world. Build makes the sound manager and the
// overlay, and Open also picks the race and runs the first frame, on which its exchange starts.
// The helpers then read what the player would see or hear. `w` must stay declared before `rec`,
// which is bound to a backend inside it.
struct DialogueTest : ::testing::Test {
  TestWorld w;
  SilentAudioBackend& rec = *w.engine().System<AudioSystem>().silent();
  DialogueManager* dm = nullptr;

  // The shipped overlay and the race scene's sound manager; `edit` changes the overlay first.
  void Build(const std::function<void(nlohmann::json&)>& edit = nullptr) {
    RegisterGameComponents();
    std::vector<LoadError> errors;
    PrefabRef sound = SceneFile::LoadPrefab(w.engine().contentDir(), "scenes/race.json", &errors);
    ASSERT_TRUE(sound) << (errors.empty() ? "" : errors.front().message());
    auto smDoc = std::make_shared<Prefab>();
    smDoc->path = "test/SoundManager.json";
    // Takes just the first object of the race scene, so no race comes along. This relies on the
    // sound manager staying first in that file.
    smDoc->doc = sound->doc["objects"][0];
    ASSERT_TRUE(w.engine().Instantiate(smDoc));
    PrefabRef overlay = SceneFile::LoadPrefab(w.engine().contentDir(), kOverlay, &errors);
    ASSERT_TRUE(overlay) << (errors.empty() ? "" : errors.front().message());
    if (edit) {
      // The edit goes to a copy, so the prefab that LoadPrefab returned keeps its shipped content.
      auto copy = std::make_shared<Prefab>(*overlay);
      edit(copy->doc);
      overlay = copy;
    }
    GameObject* o = w.engine().Instantiate(overlay);
    ASSERT_TRUE(o) << w.log().Dump();
    dm = o->GetComponent<DialogueManager>();
    ASSERT_TRUE(dm);
  }
  // Builds with the manager playing `race` of `chapter`, and runs its first frame.
  void Open(int chapter, int race) {
    Build([&](nlohmann::json& d) {
      // The manager has to be the second component in the overlay file for these edits to reach
      // it. Test mode makes it use the two keys below instead of the profile's progress.
      d["components"][1]["testMode"] = true;
      d["components"][1]["testChapterKey"] = chapter;
      d["components"][1]["testCurrentRace"] = race;
    });
    w.Frames(1);
  }
  bool PanelShown() const { return dm->dialoguePanel->activeSelf(); }
  std::vector<std::string> ShownPortraits() const {
    std::vector<std::string> out;
    // The result follows the order of SpeakerNames, not the order of appearance. Speakers without
    // an image are passed over, which the missing-portrait test needs.
    for (const auto& name : DialogueManager::SpeakerNames()) {
      const auto& e = dm->characterImages.at(name);
      if (e.image && e.image->gameObject()->activeSelf()) out.push_back(name);
    }
    return out;
  }
  std::string Line(const std::string& speaker) const { return dm->characterImages.at(speaker).label->text(); }
  void UntilWaiting() {
    // The limit of 2000 frames is about 33 s, so a dialogue that never waits fails instead of
    // hanging. The assert below leaves only this helper, and the calling test carries on.
    for (int i = 0; i < 2000 && !dm->waitingForTap; ++i) w.Frames(1);
    ASSERT_TRUE(dm->waitingForTap);
  }
  bool Typing() const { return rec.PlayingCount(AudioClips::kTypingTick) > 0; }
  // Frames until `speaker`'s line reads `text` (or `limit` frames pass).
  int FramesUntilLine(const std::string& speaker, const std::string& text, int limit = 2000) {
    // Returns the number of frames run, or `limit` if the text never came. That is not a failure
    // in itself, so callers check the count or the state afterwards.
    int n = 0;
    while (Line(speaker) != text && n < limit) {
      w.Frames(1);
      ++n;
    }
    return n;
  }
};

TEST_F(DialogueTest, SettingOffShowsNothingFromEitherEntryPoint) {
  // Stored before Open, since the exchange would otherwise start on the first frame.
  w.prefs().SetString(PrefKeys::PrefSettingsInGameDialogues, "Off");
  Open(0, 2);
  w.Run(2.0f);
  EXPECT_FALSE(PanelShown());
  // The second way in, used after a race. It has to respect the setting on its own, because it
  // does not pass through the pre-race call.
  dm->ShowSpecialRaceCompletionDialogue();
  w.Run(2.0f);
  EXPECT_FALSE(PanelShown());
  EXPECT_TRUE(ShownPortraits().empty());
  EXPECT_FALSE(w.log().Contains("not found")) << "the setting is checked before the key";
}

TEST_F(DialogueTest, RacesWithoutAnExchangeLeaveThePanelHidden) {
  Open(0, 10);
  w.Run(1.5f);
  EXPECT_FALSE(PanelShown()) << "race 10 on the first frame";
  // Chapter 0 has exchanges for races 0 to 9. These pairs go past the end of the list, to other
  // chapters and below zero, and each has to leave the panel hidden.
  const std::pair<int, int> cases[] = {{0, 11}, {1, 0}, {4, 3}, {0, -1}};
  for (auto [chapter, race] : cases) {
    SCOPED_TRACE(std::to_string(chapter) + "_" + std::to_string(race));
    dm->testChapterKey = chapter;
    dm->testCurrentRace = race;
    dm->ShowCurrentRaceDialogue();
    w.Run(1.5f);
    EXPECT_FALSE(PanelShown());
  }
}

TEST_F(DialogueTest, ProfileChoosesTheRaceOutsideTestMode) {
  // Both values are written before Build, and the overlay is built without edits, so the race
  // comes from the profile: chapter 0, race 7.
  w.prefs().SetInt(PrefKeys::PrefChapterProgress, 0);
  w.prefs().SetInt(PrefKeys::PrefLevel, 7);
  Build();
  w.Frames(1);
  EXPECT_TRUE(PanelShown());
  EXPECT_EQ(ShownPortraits(), std::vector<std::string>{"Announcer"});
  FramesUntilLine("Announcer", "It's full throttle as you weave through traffic to escape.");
  // The full text appears a little before the wait begins, because the last character still has
  // its pause. A tap in that gap would speed up typing instead of moving on.
  UntilWaiting();
  Tap(w);
  w.Frames(1);
  EXPECT_EQ(ShownPortraits(), std::vector<std::string>{"Police"});
}

// Two lines, each: 1 s lead-in, typed at 0.05 s a character with the typing sound, a tap,
// then the next portrait; after the last tap everything hides.
TEST_F(DialogueTest, PlaysBothLinesTypedOutAndTappedThrough) {
  Open(0, 4);
  ASSERT_TRUE(PanelShown());
  EXPECT_EQ(ShownPortraits(), std::vector<std::string>{"Reaper"});
  EXPECT_EQ(Line("Reaper"), "");
  // With the frame run by Open this makes about 0.97 s, just short of the 1 s lead-in.
  w.Run(0.95f);
  EXPECT_EQ(Line("Reaper"), "") << "still in the lead-in";
  EXPECT_FALSE(Typing());
  const std::string first = "You don't belong on these roads. Prove me wrong!";
  const int frames = FramesUntilLine("Reaper", first);
  EXPECT_TRUE(Typing());
  // The first 0.05 covers what is left of the lead-in. The line has 48 characters, so 47 gaps of
  // 0.05 s follow and the total is 2.4 s, with six frames of slack either way.
  EXPECT_NEAR(frames * kFrame, 0.05f + 0.05f * (first.size() - 1), 0.1f) << "0.05 s per character";
  w.Run(3.0f);
  EXPECT_EQ(ShownPortraits(), std::vector<std::string>{"Reaper"}) << "waits for a tap as long as it takes";
  EXPECT_TRUE(dm->waitingForTap);

  Tap(w, TapBy::Enter);
  EXPECT_EQ(ShownPortraits(), std::vector<std::string>{"Player's Crew"});
  FramesUntilLine("Player's Crew", "Stay sharp, Reaper doesn't play fair.");
  // Five frames are about 0.083 s, longer than the 0.05 s pause after the last character, so the
  // tap lands in the wait.
  w.Frames(5);
  Tap(w, TapBy::Space);
  w.Frames(1);
  EXPECT_FALSE(PanelShown());
  EXPECT_TRUE(ShownPortraits().empty());
}

TEST_F(DialogueTest, EveryTapKindEndsAWait) {
  // Each kind gets a manager of its own, destroyed at the end of the pass. The trace shows the
  // kind as its position in TapBy, so 3 is PadA.
  for (TapBy by : {TapBy::Mouse, TapBy::Enter, TapBy::Space, TapBy::PadA}) {
    SCOPED_TRACE(static_cast<int>(by));
    Open(0, 2);
    FramesUntilLine("Announcer", "Lap after lap, prove you have the skill and endurance to dominate.");
    UntilWaiting();
    Tap(w, by);
    EXPECT_FALSE(dm->waitingForTap);
    EXPECT_EQ(ShownPortraits(), std::vector<std::string>{"Rival"});
    w.engine().Destroy(dm->gameObject());
    w.Frames(1);
  }
}

// The ellipsis (U+2026) and the dash (U+2014) are three bytes each: every step of the
// typewriter shows whole characters only.
TEST_F(DialogueTest, TypesWholeCharactersOfNonAsciiText) {
  const std::pair<int, std::string> cases[] = {
      {3, "I'll be waiting for you at the finish\u2026 if you make it."},
      {5, "Drifting ain't just about speed\u2014it's about control. You got any?"},
  };
  for (const auto& [race, line] : cases) {
    SCOPED_TRACE(race);
    Open(0, race);
    UntilWaiting();
    // The line under test is the second of its exchange, so the first is tapped away.
    Tap(w);
    std::vector<std::string> seen;
    for (int i = 0; i < 400 && Line("Rival") != line; ++i) {
      w.Frames(1);
      // Keeps each distinct text the label shows. One frame is shorter than the 0.05 s typing
      // delay, so no step is missed.
      if (seen.empty() || seen.back() != Line("Rival")) seen.push_back(Line("Rival"));
    }
    ASSERT_EQ(Line("Rival"), line);
    const auto chars = DialogueManager::SplitCharacters(line);
    EXPECT_EQ(chars.size(), line.size() - 2) << "one character, three bytes";
    std::string expect;
    std::vector<std::string> prefixes{""};
    // The += hands back the grown string, so the list collects every prefix that ends on a whole
    // character. It starts with the empty text, which the label shows during the lead-in.
    for (const auto& c : chars) prefixes.push_back(expect += c);
    for (const std::string& s : seen)
      EXPECT_NE(std::find(prefixes.begin(), prefixes.end(), s), prefixes.end()) << "a split character in: " << s;
    w.engine().Destroy(dm->gameObject());
    w.Frames(1);
  }
}

TEST_F(DialogueTest, SplitCharactersKeepsSequencesAndBrokenBytesApart) {
  using V = std::vector<std::string>;
  EXPECT_EQ(DialogueManager::SplitCharacters("a\u2026b"), (V{"a", "\u2026", "b"}));
  // A two-byte and a four-byte sequence side by side: each has to stay whole and neither may take
  // bytes from the other.
  EXPECT_EQ(DialogueManager::SplitCharacters("\xC3\xA9\xF0\x9F\x8F\x81"), (V{"\xC3\xA9", "\xF0\x9F\x8F\x81"}));
  // The first byte announces three and only two are there, so each becomes an entry of its own. No
  // byte is dropped, and joining the entries gives the input back.
  EXPECT_EQ(DialogueManager::SplitCharacters("\xE2\x80"), (V{"\xE2", "\x80"})) << "cut sequence";
  EXPECT_TRUE(DialogueManager::SplitCharacters("").empty());
}

TEST_F(DialogueTest, TapDuringTheLeadInTypesTheWholeLineFast) {
  Open(0, 0);
  w.Run(0.3f);
  Tap(w);
  EXPECT_FLOAT_EQ(dm->typeWriterSpeed, DialogueManager::kFastTypeSpeed);
  const std::string line = "Welcome to the streets! First one to the finish line takes the glory.";
  // The first frame, 0.3 s, the tap's two frames and 0.6 s add up to 0.95 s. That leaves about
  // three frames of lead-in, the 3 allowed in the limit below.
  w.Run(0.6f);  // rest of the lead-in
  const int frames = FramesUntilLine("Announcer", line);
  // The line has 69 characters, so the limit is 72 frames. At the normal 0.05 s, three frames a
  // character, it would take about 207.
  EXPECT_LE(frames, static_cast<int>(line.size()) + 3) << "about one character a frame";
  w.Frames(2);
  Tap(w);
  EXPECT_FLOAT_EQ(dm->typeWriterSpeed, 0.05f) << "the tap that ends a wait restores the normal delay";
}

TEST_F(DialogueTest, TapOutsideAWaitKeepsTheFastDelayForTheNextDialogue) {
  Open(0, 1);
  // Through the pre-race exchange.
  for (int line = 0; line < 2; ++line) {
    UntilWaiting();
    Tap(w);
  }
  w.Frames(2);
  ASSERT_FALSE(PanelShown());
  Tap(w);  // a tap in the race, no dialogue playing
  EXPECT_FLOAT_EQ(dm->typeWriterSpeed, DialogueManager::kFastTypeSpeed);
  // Race 2 has a completion line and race 1 has none, as the next test shows, so the race is
  // switched before the call.
  dm->testCurrentRace = 2;
  dm->ShowSpecialRaceCompletionDialogue();
  const std::string line =
      "Not bad, rookie. But speed isn't everything. Let's see if you can keep up when the stakes are real.";
  w.Run(1.0f);
  // Still typed fast: the delay set by the stray tap lasts until a tap ends a wait, and starting
  // another dialogue does not reset it.
  EXPECT_LE(FramesUntilLine("Reaper", line), static_cast<int>(line.size()) + 3);
  w.Frames(1);
  Tap(w);
  EXPECT_FLOAT_EQ(dm->typeWriterSpeed, 0.05f);
  w.Frames(1);
  EXPECT_FALSE(PanelShown()) << "one line, then hidden";
}

TEST_F(DialogueTest, CompletionDialogueWithoutAnEntryWarnsWithItsKey) {
  Open(0, 1);
  dm->ShowSpecialRaceCompletionDialogue();
  // The key is the chapter and the race joined by an underscore. The warning is there without a
  // frame having run, so the look-up happens inside the call.
  EXPECT_TRUE(w.log().Contains(LogLevel::Warning, "Special dialogue with key 0_1 not found"));
}

TEST_F(DialogueTest, TypingSoundStopsAfterThePauseThatFollowsTheLastCharacter) {
  Open(0, 6);
  const std::string line = "Raw power, perfect shifts. This is where legends are made!";
  FramesUntilLine("Announcer", line);
  EXPECT_TRUE(Typing()) << "the last character is shown, its pause is still running";
  // The stops fall at about 0.03 s and 0.07 s after the last character, on either side of its 0.05
  // s pause.
  w.Run(0.03f);
  EXPECT_TRUE(Typing());
  w.Run(0.04f);
  EXPECT_FALSE(Typing());
}

// Bad entries never stop a sequence: an empty one goes by without a tap, an unknown speaker
// keeps the portrait on screen and still waits.
TEST_F(DialogueTest, BadEntriesAreSkippedOrKeepThePortrait) {
  // Chapter 0 ends at race 9, so nothing plays yet, and the exchange pushed below becomes number
  // 10, the race already selected.
  Open(0, 10);
  using D = DialogueManager::Dialogue;
  dm->chapterDialogues[0].push_back(
      {D{"Rival", "One."}, D{"Rival", ""}, D{"", "Nobody."}, D{"Ghost", "Boo."}, D{"Police", "Two."}});
  dm->ShowCurrentRaceDialogue();
  FramesUntilLine("Rival", "One.");
  UntilWaiting();
  // Clears earlier messages so that the counts below cover only what this one tap sets off.
  w.log().Clear();
  Tap(w);
  // The two are the entry without text and the one without a speaker. Both go by within the tap's
  // two frames, and the sequence stops at "Ghost", which has a speaker and a text but no portrait.
  EXPECT_EQ(w.log().Count("Invalid dialogue entry"), 2);
  EXPECT_TRUE(w.log().Contains(LogLevel::Warning, "No image found for speaker: Ghost"));
  EXPECT_TRUE(dm->waitingForTap) << "the unknown speaker waits for a tap";
  EXPECT_EQ(ShownPortraits(), std::vector<std::string>{"Rival"});
  EXPECT_EQ(Line("Rival"), "One.");
  Tap(w);
  EXPECT_EQ(ShownPortraits(), std::vector<std::string>{"Police"});
  EXPECT_FALSE(w.log().Contains("No dialogues to play"));
  // An exchange that exists but holds no lines, as number 11. It is reported instead of being
  // played.
  dm->chapterDialogues[0].push_back({});
  dm->testCurrentRace = 11;
  dm->ShowCurrentRaceDialogue();
  EXPECT_TRUE(w.log().Contains(LogLevel::Warning, "No dialogues to play"));
}

// Missing portraits and labels are reported once at start, then skipped: the line still
// waits for a tap.
TEST_F(DialogueTest, MissingPortraitOrLabelIsReportedAtStartAndSkipped) {
  Build([](nlohmann::json& d) {
    // Rival loses its image and with it the label, which is looked up among the image's children,
    // so two errors are expected. The Announcer keeps its image and loses only the labels, which
    // gives one.
    d["components"][1]["rivalImage"] = nullptr;
    d["components"][1]["testMode"] = true;
    d["components"][1]["testCurrentRace"] = 0;
    for (auto& child : d["children"][0]["children"])
      if (child["name"] == "Announcer") child["children"] = nlohmann::json::array();  // no labels at all
  });
  w.Frames(1);
  EXPECT_TRUE(w.log().Contains(LogLevel::Error, "Character image for Rival is not assigned!"));
  EXPECT_TRUE(w.log().Contains(LogLevel::Error, "Text component for Rival is not found in children!"));
  EXPECT_TRUE(w.log().Contains(LogLevel::Error, "Text component for Announcer is not found in children!"));
  EXPECT_FALSE(w.log().Contains("Character image for Announcer"));
  EXPECT_EQ(ShownPortraits(), std::vector<std::string>{"Announcer"});
  // Three frames in all, about 0.05 s, so a line without a label skips the 1 s lead-in as well as
  // the typing.
  w.Frames(2);
  EXPECT_TRUE(dm->waitingForTap) << "nothing to type: straight to the tap";
  Tap(w);
  w.Run(3.0f);
  EXPECT_TRUE(dm->waitingForTap) << "the Rival line waits without a portrait";
  Tap(w);
  w.Frames(1);
  EXPECT_FALSE(PanelShown());
}

// Each speaker's line wraps inside the dialogue box on a wide, a 16:9 and a 4:3 screen.
TEST_F(DialogueTest, LinesStayInsideTheBoxOnEveryScreenShape) {
  Build();
  w.Frames(1);
  GameObject* box = nullptr;
  for (GameObject* c : dm->dialoguePanel->children())
    if (c->name == "Box") box = c;
  ASSERT_NE(box, nullptr);
  for (glm::ivec2 screen : {glm::ivec2{2400, 1080}, glm::ivec2{1920, 1080}, glm::ivec2{1024, 768}}) {
    SCOPED_TRACE(std::to_string(screen.x) + "x" + std::to_string(screen.y));
    w.engine().screen().width = screen.x;
    w.engine().screen().height = screen.y;
    // The frames are asked for again after each size change, with no engine frame in between, so
    // they have to follow the current screen size.
    const Rect inside = RectTransform::FrameOf(box).Bounds();
    for (const std::string& name : DialogueManager::SpeakerNames()) {
      const Rect line = RectTransform::FrameOf(dm->characterImages.at(name).label->gameObject()).Bounds();
      EXPECT_GE(line.x, inside.x) << name;
      EXPECT_LE(line.x + line.w, inside.x + inside.w) << name;
      // Without this a line squeezed to no width would pass both checks above.
      EXPECT_GE(line.w, 0.5f * inside.w) << name << ": room for the words";
    }
  }
}

// The race scene: race 0 is the tutorial and plays no exchange; race 1 opens with its own.
TEST(DialogueInRaceScene, TutorialRacePlaysNoneOtherRacesTheirOwn) {
  for (int race : {0, 1}) {
    SCOPED_TRACE(race);
    TestWorld w;
    RegisterGameComponents();
    RegisterGameScenes(w.engine());
    // The level is stored before the scene loads, so that the race scene opens on it. Each pass
    // has its own world, and nothing carries over from race 0 to race 1.
    w.prefs().SetInt(PrefKeys::PrefLevel, race);
    ASSERT_TRUE(w.engine().LoadSceneNow(2));
    w.Frames(1);
    ASSERT_TRUE(GamePlayController::Instance);
    DialogueManager* dm = GamePlayController::Instance->gamePlayModel->dialogueSystem.get();
    ASSERT_TRUE(dm) << "the race scene's model refers to its dialogue component";
    // Long enough to pass the 1 s lead-in, so race 1 already has some text in its label when it is
    // checked below.
    w.Run(1.5f);
    EXPECT_EQ(dm->enabled(), race != 0);
    EXPECT_EQ(dm->dialoguePanel->activeSelf(), race != 0);
    if (race == 1) {
      EXPECT_TRUE(dm->announcerImage->gameObject()->activeSelf());
      EXPECT_NE(dm->characterImages.at("Announcer").label->text(), "");
    }
  }
}

// Enter, Space and pad A go to the dialogue while it shows, never to the lobby's buttons behind it.
TEST(DialogueInRaceScene, KeysTapThroughWithoutPressingTheLobby) {
  for (TapBy by : {TapBy::Enter, TapBy::Space, TapBy::PadA}) {
    SCOPED_TRACE(static_cast<int>(by));
    TestWorld w;
    RegisterGameComponents();
    RegisterGameScenes(w.engine());
    w.prefs().SetInt(PrefKeys::PrefLevel, 4);
    ASSERT_TRUE(w.engine().LoadSceneNow(2));
    w.Frames(1);
    // Held as a Ref and not as a raw pointer, because the keys could make the game leave the scene
    // and destroy the manager. The tests of `dm` below rely on it then reading as null.
    Ref<DialogueManager> dm = GamePlayController::Instance->gamePlayModel->dialogueSystem;
    int backs = 0;
    w.engine().System<UIEventSystem>().onUnhandledCancel = [&](UIEventSystem::CancelSource) { ++backs; };
    // The other handlers only count here (the lobby's would leave for the menu).
    for (CancelHandler* h : w.engine().FindObjectsOfType<CancelHandler>(true))
      if (h->gameObject() != dm->dialoguePanel.get()) {
        // Swaps the handler's real effect for the counter. The dialogue's own handler is left as
        // it is, so a back press that it kept to itself would not be counted.
        h->onCancel.bindings.clear();
        h->onCancel.AddListener([&] { ++backs; });
      }
    ASSERT_TRUE(w.engine().RunUntil([&] { return dm && dm->dialoguePanel->activeSelf(); }, 2.0f));
    // Once the scene's opening curtain has gone: until then no key counts.
    ASSERT_TRUE(w.engine().RunUntil([&] { return !w.engine().System<UIEventSystem>().inputHeld(); }, 5.0f));
    w.engine().input().SetKey(Key::Escape, true);
    w.Frames(1);
    w.engine().input().SetKey(Key::Escape, false);
    w.Frames(1);
    // Paused, the pause menu above owns the keys; running again, the dialogue does.
    UIEventSystem& es = w.engine().System<UIEventSystem>();
    CancelHandler* own = dm->dialoguePanel->GetComponent<CancelHandler>();
    EXPECT_EQ(es.ActiveModal(), own);
    w.engine().time().timeScale = 0.0f;
    w.Frames(1);
    EXPECT_NE(es.ActiveModal(), own);
    w.engine().time().timeScale = 1.0f;
    w.Frames(1);
    EXPECT_EQ(es.ActiveModal(), own);
    for (int line = 0; line < 2; ++line) {
      // Checking `dm` first keeps the condition from reaching into a manager that has gone. In
      // that case the wait runs out and the assert reports it.
      ASSERT_TRUE(w.engine().RunUntil([&] { return dm && dm->waitingForTap; }, 20.0f)) << "the race scene went";
      Tap(w, by);
    }
    w.Run(1.0f);
    ASSERT_TRUE(dm) << "the keys left the race scene";
    // The one count comes from Escape. If Enter, Space or the pad button had also worked as a back
    // press, there would be more.
    EXPECT_EQ(backs, 1) << "a back press during the dialogue still goes where it would without it";
    EXPECT_FALSE(dm->dialoguePanel->activeSelf());
    EXPECT_FALSE(w.engine().sceneLoadPending());
    EXPECT_EQ(w.engine().activeScene().buildIndex(), 2) << "still in the race scene";
    EXPECT_FALSE(GamePlayController::Instance->loadingStarted()) << "the race was not started by the keys";
  }
}

// The results screen brings the completion line of the race just run, over the results; race
// 0's comes although its dialogue component was switched off before its first frame.
TEST(DialogueInRaceScene, ResultsScreenShowsTheCompletionLine) {
  // The speaker expected on the results screen for each race. A null one means that race has no
  // completion entry, so a warning is expected and the panel stays hidden.
  const std::pair<int, const char*> cases[] = {{0, "Announcer"}, {2, "Reaper"}, {1, nullptr}};
  for (auto [race, speaker] : cases) {
    SCOPED_TRACE(race);
    TestWorld w;
    RegisterGameComponents();
    RegisterGameScenes(w.engine());
    w.prefs().SetInt(PrefKeys::PrefLevel, race);
    ASSERT_TRUE(w.engine().LoadSceneNow(2));
    w.Frames(1);
    DialogueManager* dm = GamePlayController::Instance->gamePlayModel->dialogueSystem.get();
    // Race 0 has no exchange before the start. The others have two lines, which must be tapped
    // away first so that the panel seen later can only belong to the completion line.
    if (race != 0) {  // through the pre-race exchange first
      for (int line = 0; line < 2; ++line) {
        ASSERT_TRUE(w.engine().RunUntil([&] { return dm->waitingForTap; }, 20.0f));
        Tap(w);
      }
      w.Frames(1);
      ASSERT_FALSE(dm->dialoguePanel->activeSelf());
    }
    // Called directly, so the results come up without a race being driven.
    GamePlayController::Instance->ShowRaceFinishedUI();
    w.Frames(1);
    if (!speaker) {
      EXPECT_FALSE(dm->dialoguePanel->activeSelf());
      EXPECT_TRUE(w.log().Contains(LogLevel::Warning, "Special dialogue with key 0_1 not found"));
      continue;
    }
    ASSERT_TRUE(dm->dialoguePanel->activeSelf());
    EXPECT_TRUE(dm->characterImages.at(speaker).image->gameObject()->activeSelf());
    ASSERT_TRUE(w.engine().RunUntil([&] { return dm->waitingForTap; }, 30.0f));
    // Compared with the manager's own data, so rewording a line does not break the test. The
    // profile has no chapter progress stored, and the key starts with chapter 0.
    EXPECT_EQ(dm->characterImages.at(speaker).label->text(), dm->specialDialogues.at("0_" + std::to_string(race))[0].text);
    Tap(w, TapBy::Enter);  // a key taps it on as well, and the results stay
    w.Frames(1);
    EXPECT_FALSE(dm->dialoguePanel->activeSelf());
    EXPECT_FALSE(w.engine().sceneLoadPending());
    EXPECT_EQ(w.engine().activeScene().buildIndex(), 2);
  }
}

}  // namespace
}  // namespace brim
