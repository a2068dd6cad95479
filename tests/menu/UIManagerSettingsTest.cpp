// The menu's settings page on the shipped menu scene: the page's buttons reach their
// options, the quality ceiling and steppers, the cycles, notifications, the control-scheme
// rows, the first-tab click, and the options surviving a restart.
#include <algorithm>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include <unistd.h>

#include "menu/MenuWorld.h"
#include "menu/UIManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "presentation/SoundManager.h"

namespace brim::menutest {
namespace {

constexpr const char* kPage = "Canvas/SettingsPage/Screens/";

// Also inside pages that are not open.
GameObject* FindAny(Engine& e, const std::string& path) {
  // The walk does not stop at a match, so the !o test keeps the first object found when several
  // share a path. Null means no object has that path.
  GameObject* o = nullptr;
  e.ForEachObject([&](GameObject* g) {
    if (!o && g->Path() == path) o = g;
  });
  return o;
}

// The full menu on a device of the given platform and memory, past its first frame.
struct SettingsMenu {
  TestWorld w;
  UIManager* ui = nullptr;
  explicit SettingsMenu(int memoryMB = 8192, const char* platform = "Linux",
                        const std::function<void(Prefs&)>& profile = {}) {
    RegisterScenes(w.engine());
    // Memory, platform and stored options are set before the scene loads because the menu acts on
    // them as it starts. With 3700 MB, for example, a stored quality of 3 has already become 1
    // when this constructor returns.
    w.engine().device().systemMemoryMB = memoryMB;
    w.engine().device().platform = platform;
    if (profile) profile(w.prefs());
    EXPECT_TRUE(w.engine().LoadSceneNow("UI")) << w.log().Dump();
    ui = w.engine().FindObjectOfType<UIManager>();
    // The ASSERT macros cannot be used in a constructor, so a failed load is only recorded here
    // and the test body still runs, with ui possibly null.
    EXPECT_NE(ui, nullptr) << w.log().Dump();
    w.Frames(1);
  }
  Engine& e() { return w.engine(); }
  Prefs& prefs() { return w.prefs(); }
  // A running total, not a count since some reset, so tests take a first reading and compare
  // against it.
  int clicks() { return e().System<AudioSystem>().silent()->Count(AudioCall::Kind::Play, AudioClips::kButtonClick); }
  GameObject* At(const std::string& path) { return FindAny(e(), path); }
  Button* ButtonAt(const std::string& rel) {
    GameObject* o = At(kPage + rel);
    return o ? o->GetComponent<Button>() : nullptr;
  }
  std::string TextAt(const std::string& rel) {
    GameObject* o = At(kPage + rel);
    Text* t = o ? o->GetComponent<Text>() : nullptr;
    // A missing object or component gives a string no label shows, so the comparison fails with a
    // readable message instead of a crash.
    return t ? t->text() : "<none>";
  }
  // Opens the settings page on the tab that holds `rel`, then presses it as a tap would.
  void Press(const std::string& rel) {
    // Navigation happens only when the page is not already open, so several presses in one test do
    // not repeat the move and its click.
    if (ui->currentSceneState != SceneState::Settings) {
      ui->NavigateToSettings();
      w.Run(0.2f);
    }
    const std::vector<std::string> tabs = {"Race", "HUD", "Controls", "Sound", "Graphics", "Notifications"};
    const std::string screen = rel.substr(0, rel.find('/'));
    // The index in this list is the number settingType takes, so the order has to match the menu's
    // tabs. "Sound/Music/Slider" gives the screen "Sound", which is index 3. A name not in the
    // list leaves the current tab open.
    for (size_t i = 0; i < tabs.size(); ++i)
      if (tabs[i] == screen) ui->settingType(static_cast<int>(i));
    Button* b = ButtonAt(rel);
    // A fatal failure returns from Press only; the calling test carries on with its next line.
    ASSERT_NE(b, nullptr) << rel;
    b->Press();
  }
};

TEST(MenuSettings, EveryPageButtonFlipsItsOwnOption) {
  SettingsMenu m;
  struct Case {
    const char* button;
    const char* key;
    const char* after;  // from the first-run profile
  };
  // All cases share one menu and each key appears once, so every expected value is one step from
  // the first-run profile. The frequency, for instance, starts at "Frequently", and one step back
  // gives "Sometimes".
  for (Case c : {Case{"Race/AutoSpeed/Value", "isAutoSpeed", "On"}, Case{"Race/Dialogues/Value", "InGameDialogues", "Off"},
                 Case{"Race/Vibration/Value", "Vibration", "Off"}, Case{"HUD/SpeedoMeter/Value", "speedoMeterType", "Off"},
                 Case{"HUD/MiniMap/Value", "miniMap", "Off"}, Case{"HUD/LapTimer/Value", "LapTimer", "Off"},
                 Case{"HUD/PositionIndicator/Value", "PositionIndicator", "Off"},
                 Case{"Race/Difficulty/Next", "DifficultyLevel", "Hard"},
                 Case{"Notifications/RaceReminders/Value", "NotificationRaceReminders", "Off"},
                 Case{"Notifications/Frequency/Prev", "NotificationFrequency", "Sometimes"}}) {
    m.Press(c.button);
    EXPECT_EQ(m.prefs().GetString(c.key), c.after) << c.button;
    std::string label = std::string(c.button);
    // A toggle keeps its text in a child of the button, a stepper in a sibling.
    // "Race/Vibration/Value" becomes "Race/Vibration/Value/Label", while "Race/Difficulty/Next"
    // becomes "Race/Difficulty/Value".
    label = label.substr(0, label.rfind('/')) + (label.ends_with("Value") ? "/Value/Label" : "/Value");
    EXPECT_EQ(m.TextAt(label), c.after) << label;
  }
}

TEST(MenuSettings, StoredQualityAboveTheCeilingIsLoweredStoredAndApplied) {
  SettingsMenu m(3700, "Linux", [](Prefs& p) { p.SetInt("GraphicsQuality", 3); });
  EXPECT_EQ(m.TextAt("Graphics/Quality/Value"), "Medium");
  // The lowered level has to reach three places: the label, the store and the engine's live
  // quality. Checking one alone would miss a menu that shows Medium while still rendering at the
  // stored level.
  EXPECT_EQ(m.prefs().GetInt("GraphicsQuality"), 1);
  EXPECT_EQ(m.e().quality().level, 1);
  EXPECT_EQ(m.TextAt("Graphics/Shadows/Value"), "On");
  EXPECT_EQ(m.TextAt("Graphics/AntiAliasing/Value"), "Off");
  // Next is disabled at this device's ceiling of 1, not at the top level of 3, which the stepper
  // test reaches with 8192 MB.
  EXPECT_FALSE(m.ButtonAt("Graphics/Quality/Next")->interactable);
  EXPECT_TRUE(m.ButtonAt("Graphics/Quality/Prev")->interactable);
}

TEST(MenuSettings, SteppersApplyEachLevelAndStopAtTheEnds) {
  SettingsMenu m(8192, "Linux", [](Prefs& p) { p.SetInt("GraphicsQuality", 1); });
  const int c0 = m.clicks();
  m.ui->DecreaseQuality();
  EXPECT_EQ(m.e().quality().level, 0);
  EXPECT_EQ(m.TextAt("Graphics/Quality/Value"), "Low");
  m.ui->DecreaseQuality();  // at Low: a click, nothing else
  EXPECT_EQ(m.prefs().GetInt("GraphicsQuality"), 0);
  EXPECT_FALSE(m.ButtonAt("Graphics/Quality/Prev")->interactable);
  // Three of these calls move the level from 0 to 3; the fourth meets the upper end and must leave
  // it there.
  for (int i = 0; i < 4; ++i) m.ui->IncreaseQuality();
  EXPECT_EQ(m.prefs().GetInt("GraphicsQuality"), 3);
  EXPECT_EQ(m.e().quality().level, 3);
  EXPECT_EQ(m.TextAt("Graphics/Reflections/Value"), "On");
  EXPECT_FALSE(m.ButtonAt("Graphics/Quality/Next")->interactable);
  // Two decreases and four increases make six clicks, so the two calls that changed nothing
  // clicked as well.
  EXPECT_EQ(m.clicks(), c0 + 6);
}

TEST(MenuSettings, DifficultyAndFrequencyCycleBothWays) {
  SettingsMenu m;
  // Written straight to the store with no refresh of the page, so the next step must start from
  // the stored value: Hard wraps forward to Easy, and one step back wraps to Hard again.
  m.prefs().SetString("DifficultyLevel", "Hard");
  m.ui->DifficultyButtonForward();
  EXPECT_EQ(m.prefs().GetString("DifficultyLevel"), "Easy");
  m.ui->DifficultyButtonBackward();
  EXPECT_EQ(m.prefs().GetString("DifficultyLevel"), "Hard");
  EXPECT_EQ(m.TextAt("Race/Difficulty/Value"), "Hard");

  std::vector<std::string> seen;
  // Starting from "Frequently", three steps forward go once round the cycle and end where they
  // began.
  for (int i = 0; i < 3; ++i) {
    m.ui->NotificationFrequencyButtonForward();
    seen.push_back(m.prefs().GetString("NotificationFrequency"));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"Occasionally", "Sometimes", "Frequently"}));
  EXPECT_EQ(m.prefs().pendingWrites(), 0u);  // the frequency steppers save the store
  m.ui->NotificationFrequencyButtonBackward();
  EXPECT_EQ(m.TextAt("Notifications/Frequency/Value"), "Sometimes");
}

TEST(MenuSettings, NotificationsOffThenOnResetsFrequencyAndCategories) {
  SettingsMenu m;
  // Frequency and one category are moved off their defaults first. Switching back on must then
  // give "Frequently" and "On", which tells a reset apart from a restore of the earlier choices,
  // "Occasionally" and "Off".
  m.ui->NotificationFrequencyButtonForward();
  m.ui->NotificationShopOfferButton();
  m.ui->NotificationButton();  // off
  EXPECT_EQ(m.prefs().GetString("Notification"), "Off");
  EXPECT_EQ(m.prefs().GetString("NotificationFrequency"), "Off");
  EXPECT_EQ(m.TextAt("Notifications/Frequency/Value"), "Off");
  EXPECT_FALSE(m.ButtonAt("Notifications/Frequency/Next")->interactable);
  EXPECT_FALSE(m.ButtonAt("Notifications/DailyRewards/Value")->interactable);
  EXPECT_EQ(m.prefs().pendingWrites(), 0u);

  const int clicks = m.clicks();
  // These calls go to the methods directly, past the disabled buttons, so the methods themselves
  // must refuse while notifications are off.
  m.ui->NotificationFrequencyButtonForward();
  m.ui->NotificationDailyRewardsButton();
  EXPECT_EQ(m.clicks(), clicks);  // nothing at all while off
  // The category reads Off at this point, so a toggle that got through would show as On.
  EXPECT_EQ(m.prefs().GetString("NotificationDailyRewards"), "Off");

  m.ui->NotificationButton();  // on again
  EXPECT_EQ(m.prefs().GetString("NotificationFrequency"), "Frequently");
  for (const char* k : {"NotificationRaceReminders", "NotificationDailyRewards", "NotificationShopOffer",
                        "NotificationEventChallenge"})
    EXPECT_EQ(m.prefs().GetString(k), "On") << k;
  EXPECT_EQ(m.TextAt("Notifications/ShopOffers/Value/Label"), "On");
  EXPECT_TRUE(m.ButtonAt("Notifications/Frequency/Next")->interactable);
}

TEST(MenuSettings, DesktopStoresKeyboardControlsOnEveryMenuStart) {
  // The phone scheme 2 from an earlier profile must be replaced by 4, the value a desktop menu
  // stores at each start.
  SettingsMenu m(8192, "Linux", [](Prefs& p) { p.SetInt("ControllerType", 2); });
  EXPECT_EQ(m.prefs().GetInt("ControllerType"), 4);
  EXPECT_FALSE(m.At(std::string(kPage) + "Controls/Rows")->activeSelf());
  EXPECT_TRUE(m.At(std::string(kPage) + "Controls/DesktopNote")->activeSelf());
}

TEST(MenuSettings, DesktopControlsPageListsTheKeyboardAndGamepadBindings) {
  SettingsMenu m(8192, "Linux");
  const std::string table = "Controls/DesktopNote/Bindings/";
  const std::string actions = m.TextAt(table + "Actions"), keys = m.TextAt(table + "Keyboard"),
                    pad = m.TextAt(table + "Gamepad");
  // Counts line breaks. The columns are separate texts that line up only by row, so an extra or
  // missing line in one would shift its bindings against the actions.
  auto lines = [](const std::string& s) { return std::count(s.begin(), s.end(), '\n'); };
  EXPECT_EQ(lines(keys), lines(actions)) << "one line per action in every column";
  EXPECT_EQ(lines(pad), lines(actions));
  struct Binding {
    const char* action;
    const char* key;
    const char* button;
  } bindings[] = {{"Steer", "Left, Right", "left stick"}, {"Handbrake", "Space", "B"}, {"Boost", "Shift", "LB"},
                  {"Camera", "C", "RB"},     {"Pause", "Escape", "Start"},        {"Rescue", "R", "Y"}};
  // Each word is looked for anywhere in its column; the row it stands on is not checked.
  for (const Binding& b : bindings) {
    EXPECT_NE(actions.find(b.action), std::string::npos) << b.action;
    EXPECT_NE(keys.find(b.key), std::string::npos) << b.key;
    EXPECT_NE(pad.find(b.button), std::string::npos) << b.button;
  }
}

TEST(MenuSettings, PhoneControlSchemeRowsShowTheChoice) {
  SettingsMenu m(4096, "Android");
  m.prefs().SetInt("ControllerType", 1);
  // The store was changed behind the page's back, so CheckSettings is what brings the rows up to
  // date. On a phone it must show scheme 1 without replacing it, unlike the desktop start.
  m.ui->CheckSettings();
  EXPECT_EQ(m.prefs().GetInt("ControllerType"), 1);  // shown, not stored
  EXPECT_TRUE(m.At(std::string(kPage) + "Controls/Rows")->activeSelf());
  m.Press("Controls/Rows/Scheme2/Value");
  EXPECT_EQ(m.prefs().GetInt("ControllerType"), 2);
  // Exactly one row may be marked. After scheme 2 is pressed, its label is green and both of its
  // buttons are disabled, while the other four rows are white and can be pressed, including row 1,
  // which was chosen before.
  for (int j = 0; j < 5; ++j) {
    const std::string row = "Controls/Rows/Scheme" + std::to_string(j);
    GameObject* label = m.At(kPage + row + "/Value/Label");
    const Text* t = label->GetComponent<Text>();
    EXPECT_EQ(t->text(), j == 2 ? "Selected" : "Select") << row;
    EXPECT_EQ(t->color, j == 2 ? (Color{0, 1, 0, 1}) : (Color{1, 1, 1, 1})) << row;
    EXPECT_EQ(m.ButtonAt(row + "/Value")->interactable, j != 2) << row;
    EXPECT_EQ(m.ButtonAt(row + "/Pick")->interactable, j != 2) << row;
  }
}

TEST(MenuSettings, FirstTabClicksOnlyAfterAnotherTab) {
  SettingsMenu m;
  const int c0 = m.clicks();
  m.ui->NavigateToSettings();
  m.w.Run(0.2f);
  EXPECT_EQ(m.clicks(), c0 + 1);  // the move's own click
  EXPECT_TRUE(m.At(std::string(kPage) + "Race")->activeSelf());
  m.ui->settingType(0);
  // Tab 0 is already showing and no other tab has been opened, so choosing it stays silent. After
  // tab 3 the same call clicks, which takes the total from c0 + 2 to c0 + 3.
  EXPECT_EQ(m.clicks(), c0 + 1);
  m.ui->settingType(3);
  EXPECT_EQ(m.clicks(), c0 + 2);
  EXPECT_TRUE(m.At(std::string(kPage) + "Sound")->activeSelf());
  EXPECT_FALSE(m.At(std::string(kPage) + "Race")->activeSelf());
  m.ui->settingType(0);
  EXPECT_EQ(m.clicks(), c0 + 3);
}

TEST(MenuSettings, VolumeSlidersApplyAtOnceAndShowingThemWritesNothing) {
  SettingsMenu m(8192, "Linux", [](Prefs& p) { p.SetFloat("MusicVolume", 0.5f); });
  // The menu has been built and shown by now, yet the key is still absent: displaying a default
  // must not store it.
  EXPECT_FALSE(m.prefs().HasKey("MasterVolume"));
  Slider* music = m.At(std::string(kPage) + "Sound/Music/Slider")->GetComponent<Slider>();
  EXPECT_FLOAT_EQ(music->value(), 0.5f);
  music->SetValue(0.25f);
  EXPECT_FLOAT_EQ(m.prefs().GetFloat("MusicVolume"), 0.25f);
  ASSERT_NE(SoundManager::Instance, nullptr);
  // The target is the master volume times the music volume. With no master stored the default 0.8
  // applies, so 0.8 × 0.25 gives 0.2.
  EXPECT_NEAR(SoundManager::Instance->targetMusicVolume, 0.8f * 0.25f, 1e-5f);
}

// Options set in the menu are in the profile after the game restarts; a damaged value reads
// as its default.
TEST(MenuSettings, OptionsSurviveARestartAndDamagedValuesReadAsDefaults) {
  // The process id in the name keeps test runs going on at the same time out of each other's
  // profile.
  const auto dir = std::filesystem::temp_directory_path() / ("brim-settings-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "profile.sqlite3").string();
  {
    LogCapture log;
    Engine e(std::make_unique<Prefs>(file));
    e.device().systemMemoryMB = 8192;
    RegisterScenes(e);
    ASSERT_TRUE(e.LoadSceneNow("UI"));
    e.RunFrames(1);
    UIManager* ui = e.FindObjectOfType<UIManager>();
    ASSERT_NE(ui, nullptr);
    ui->SpeedoMeterButton();
    ui->DifficultyButtonBackward();
    // With 8192 MB and nothing stored the level starts at 3, so one step down leaves 2, which the
    // second run must read back and show as "High".
    ui->DecreaseQuality();
    ui->NotificationButton();
    FindAny(e, "Canvas/SettingsPage/Screens/Sound/Effects/Slider")->GetComponent<Slider>()->SetValue(0.3f);
    e.prefs().SetString("MasterVolume", "loud");  // damage no screen writes
    // The first engine is shut down and leaves scope before the second opens the same file, so the
    // second run can know these options only from the stored profile.
    e.Shutdown();
  }
  {
    LogCapture log;
    Engine e(std::make_unique<Prefs>(file));
    e.device().systemMemoryMB = 8192;
    RegisterScenes(e);
    ASSERT_TRUE(e.LoadSceneNow("UI"));
    e.RunFrames(1);
    Prefs& p = e.prefs();
    EXPECT_EQ(p.GetString("speedoMeterType"), "Off");
    EXPECT_EQ(p.GetString("DifficultyLevel"), "Easy");
    EXPECT_EQ(p.GetInt("GraphicsQuality"), 2);
    EXPECT_EQ(p.GetString("Notification"), "Off");
    EXPECT_FLOAT_EQ(p.GetFloat("SfxVolume"), 0.3f);
    EXPECT_EQ(e.quality().level, 2);
    auto text = [&](const char* path) { return FindAny(e, path)->GetComponent<Text>()->text(); };
    EXPECT_EQ(text("Canvas/SettingsPage/Screens/HUD/SpeedoMeter/Value/Label"), "Off");
    EXPECT_EQ(text("Canvas/SettingsPage/Screens/Graphics/Quality/Value"), "High");
    // The text "loud" cannot be read as a number, so the slider falls back to the default of 0.8.
    EXPECT_FLOAT_EQ(FindAny(e, "Canvas/SettingsPage/Screens/Sound/Master/Slider")->GetComponent<Slider>()->value(), 0.8f);
    e.Shutdown();
  }
  // Both engines are gone by now, so neither still has the database open when its directory is
  // removed.
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace brim::menutest
