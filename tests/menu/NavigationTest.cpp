// The menu's screen states: every move from every state, back chains, guards, the showroom
// and particles pair, the swap delay, the first frame and the garage-only variant.
#include <map>
#include <set>

#include "menu/MenuWorld.h"
#include "platform/engine/Prefs.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/UIImage.h"
#include "presentation/TransitionController.h"

namespace brim::menutest {
namespace {

using S = SceneState;
// The states cannot be enumerated from the type, so a new one has to be added here by hand, and to
// BackFrom, Reach and Expected as well. BackFrom needs the most care: its default would quietly
// send the new state to landing.
const std::vector<S> kAllStates = {S::Landing, S::Career,  S::LevelSelection, S::Settings, S::Garage,
                                   S::Shop,    S::tunning, S::engine,         S::nitro,    S::tires,
                                   S::suspension, S::brakes, S::achievements};

// One row of the move table. The target is a function of the starting state because NavigateBack
// depends on it; the other moves ignore the argument.
struct MoveCase {
  const char* name;
  std::function<void(UIManager&)> call;
  // The state the move leads to from `from`; `from` itself when a guard refuses.
  std::function<S(S from)> target;
  bool guarded;  // refuses (silently) when already in its target
};

// The expected parent of each state, written out apart from the menu's own logic. The five kit
// screens return to tunning, tunning to the garage and a race list to the career page; the rest
// end on landing, which is its own parent.
S BackFrom(S s) {
  switch (s) {
    case S::Landing: return S::Landing;
    case S::LevelSelection: return S::Career;
    case S::tunning: return S::Garage;
    case S::engine:
    case S::nitro:
    case S::tires:
    case S::suspension:
    case S::brakes: return S::tunning;
    default: return S::Landing;
  }
}

std::vector<MoveCase> Moves() {
  // Builds a target that ignores where the move starts. The state is captured by value, as the
  // returned function is used long after this call has ended.
  auto to = [](S t) { return [t](S) { return t; }; };
  return {
      {"NavigateToLanding", [](UIManager& u) { u.NavigateToLanding(); }, to(S::Landing), false},
      {"NavigateToCareer", [](UIManager& u) { u.NavigateToCareer(); }, to(S::Career), true},
      {"NavigateToSettings", [](UIManager& u) { u.NavigateToSettings(); }, to(S::Settings), true},
      {"NavigateToGarage", [](UIManager& u) { u.NavigateToGarage(); }, to(S::Garage), true},
      {"NavigateToShop", [](UIManager& u) { u.NavigateToShop(); }, to(S::Shop), true},
      {"NavigateToAchivements", [](UIManager& u) { u.NavigateToAchivements(); }, to(S::achievements), true},
      {"OpenLevel(0)", [](UIManager& u) { u.OpenLevel(0); }, to(S::LevelSelection), false},
      {"OpenTuning", [](UIManager& u) { u.OpenTuning(); }, to(S::tunning), false},
      {"OpenEngine", [](UIManager& u) { u.OpenEngine(); }, to(S::engine), false},
      {"OpenNitro", [](UIManager& u) { u.OpenNitro(); }, to(S::nitro), false},
      {"OpenTires", [](UIManager& u) { u.OpenTires(); }, to(S::tires), false},
      {"OpenSuspension", [](UIManager& u) { u.OpenSuspension(); }, to(S::suspension), false},
      {"OpenBrakes", [](UIManager& u) { u.OpenBrakes(); }, to(S::brakes), false},
      {"NavigateBack", [](UIManager& u) { u.NavigateBack(); }, BackFrom, false},
  };
}

// Puts the menu into `s` the way a player gets there.
void Reach(MenuWorld& m, S s) {
  // Moves there with a single call, whatever screen is showing. If the menu is already in that
  // state a guarded move is refused, and the check below still holds.
  UIManager& u = *m.ui;
  switch (s) {
    case S::Landing: u.NavigateToLanding(); break;
    case S::Career: u.NavigateToCareer(); break;
    case S::LevelSelection: u.OpenLevel(0); break;
    case S::Settings: u.NavigateToSettings(); break;
    case S::Garage: u.NavigateToGarage(); break;
    case S::Shop: u.NavigateToShop(); break;
    case S::tunning: u.OpenTuning(); break;
    case S::engine: u.OpenEngine(); break;
    case S::nitro: u.OpenNitro(); break;
    case S::tires: u.OpenTires(); break;
    case S::suspension: u.OpenSuspension(); break;
    case S::brakes: u.OpenBrakes(); break;
    case S::achievements: u.NavigateToAchivements(); break;
  }
  // Settling outlasts the swap delay, so the new state is in place. The ASSERT leaves just this
  // function; a caller carries on after a failure.
  m.Settle();
  ASSERT_EQ(u.currentSceneState, s);
}

// The managed screens that are switched on, by field name.
std::set<std::string> Shown(UIManager& u) {
  // Holds pointers to the references, so the menu's own fields are read. Of the race lists just
  // the first is included, which is why the moves here open chapter 0.
  std::map<std::string, const Ref<GameObject>*> all = {
      {"landingPage", &u.pages.landingPage},
      {"careerPage", &u.pages.careerPage},
      {"settingsPage", &u.pages.settingsPage},
      {"GaragePage", &u.pages.GaragePage},
      {"ShopPage", &u.pages.ShopPage},
      {"AchivementsPage", &u.pages.AchivementsPage},
      {"chapterSelectionScreen", &u.pages.chapterSelectionScreen},
      {"TunningUpgradeBar", &u.pages.TunningUpgradeBar},
      {"EngineUpgradeBar", &u.pages.EngineUpgradeBar},
      {"NitroUpgradeBar", &u.pages.NitroUpgradeBar},
      {"TiresUpgradeBar", &u.pages.TiresUpgradeBar},
      {"SuspensionUpgradeBar", &u.pages.SuspensionUpgradeBar},
      {"BrakesUpgradeBar", &u.pages.BrakesUpgradeBar},
      {"SideDetailObject", &u.pages.SideDetailObject},
      {"CarSelectionScroller", &u.pages.CarSelectionScroller},
      {"levelSelectionScreens[0]", &u.pages.levelSelectionScreens.at(0)},
  };
  std::set<std::string> on;
  // An empty reference counts as switched off, so a screen missing from the scene shows up as a
  // difference from the expected set and not as a crash.
  for (auto& [name, ref] : all)
    if (*ref && (*ref)->activeSelf()) on.insert(name);
  return on;
}

// The complete set for each state, compared for equality, so a screen left on by mistake fails
// just like one that is missing. The garage family keeps GaragePage on and changes what lies over
// it: the scroller, the tuning bar, or one kit bar together with SideDetailObject.
std::set<std::string> Expected(S s) {
  switch (s) {
    case S::Landing: return {"landingPage"};
    case S::Career: return {"careerPage", "chapterSelectionScreen"};
    case S::LevelSelection: return {"careerPage", "levelSelectionScreens[0]"};
    case S::Settings: return {"settingsPage"};
    case S::Garage: return {"GaragePage", "CarSelectionScroller"};
    case S::Shop: return {"ShopPage"};
    case S::tunning: return {"GaragePage", "TunningUpgradeBar"};
    case S::engine: return {"GaragePage", "EngineUpgradeBar", "SideDetailObject"};
    case S::nitro: return {"GaragePage", "NitroUpgradeBar", "SideDetailObject"};
    case S::tires: return {"GaragePage", "TiresUpgradeBar", "SideDetailObject"};
    case S::suspension: return {"GaragePage", "SuspensionUpgradeBar", "SideDetailObject"};
    case S::brakes: return {"GaragePage", "BrakesUpgradeBar", "SideDetailObject"};
    case S::achievements: return {"AchivementsPage"};
  }
  return {};
}

// Relies on the order of the enum: the states from tunning to brakes must stay together with no
// foreign state between them.
bool GarageStateOf(S s) { return s == S::Garage || (s >= S::tunning && s <= S::brakes); }

// Tries 13 states with 14 moves, 182 pairs, in one menu without a restart, so leftovers of one
// pair can also show up in the next.
TEST(MenuNavigation, EveryMoveFromEveryState) {
  MenuWorld m;
  UIManager& u = *m.ui;
  for (S from : kAllStates) {
    for (const MoveCase& mv : Moves()) {
      SCOPED_TRACE(std::string(SceneStateName(from)) + " + " + mv.name);
      Reach(m, from);
      // Read after Reach, because whether the showroom is on depends on the path taken and not on
      // the state alone.
      const bool showroomBefore = u.pages.Garage->activeSelf();
      const int clicks = m.clicks();
      const S want = mv.target(from);
      // A guard refuses when the menu is already there: NavigateToShop from the shop does nothing,
      // while OpenEngine from the engine screen runs again and clicks.
      const bool refused = mv.guarded && want == from;
      mv.call(u);
      m.Settle();
      EXPECT_EQ(u.currentSceneState, want);
      EXPECT_EQ(Shown(u), Expected(want));
      if (refused) {
        EXPECT_EQ(m.clicks(), clicks) << "a refused move is silent";
        continue;
      }
      // A lower bound, since NavigateBack plays its own click and the move it forwards to plays
      // another.
      EXPECT_GE(m.clicks(), clicks + 1);
      // The showroom is on in the garage screens; leaving them by a top-level page (or by back
      // from the garage) turns it off. The landing move alone leaves it as it was.
      if (GarageStateOf(want) && want != S::tunning && !(want >= S::engine && want <= S::brakes)) {
        // The condition above leaves the garage itself as the one target checked here; tunning and
        // the kit screens are excluded because opening them does not switch the showroom on.
        EXPECT_TRUE(u.pages.Garage->activeSelf());
      } else if (std::string(mv.name) == "NavigateToLanding" || std::string(mv.name).starts_with("Open")) {
        // Decided by the move's name, not its target. Landing reached by NavigateToLanding keeps
        // the showroom as it was, while landing reached by back from the garage turns it off.
        EXPECT_EQ(u.pages.Garage->activeSelf(), showroomBefore);
      } else if (GarageStateOf(from) && !GarageStateOf(want)) {
        // What remains here is leaving the garage family by a tab or by back, for example from
        // brakes to the shop.
        EXPECT_FALSE(u.pages.Garage->activeSelf());
      }
      // Unequal flags mean that exactly one of the two is on, whichever branch was taken above.
      EXPECT_NE(u.pages.Garage->activeSelf(), u.pages.sparkelParticles->activeSelf()) << "showroom and particles take turns";
    }
  }
}

// Brakes is opened straight from the garage, yet back passes through tunning: it follows fixed
// parents, not the screens visited. Going through the garage first also turns the showroom on, so
// that its being off at the end says something.
TEST(MenuNavigation, BackChainFromBrakesToLanding) {
  MenuWorld m;
  UIManager& u = *m.ui;
  Reach(m, S::Garage);
  Reach(m, S::brakes);
  const int clicks = m.clicks();
  for (S want : {S::tunning, S::Garage, S::Landing}) {
    u.NavigateBack();
    m.Settle();
    EXPECT_EQ(u.currentSceneState, want);
  }
  EXPECT_FALSE(u.pages.Garage->activeSelf());
  EXPECT_TRUE(u.pages.sparkelParticles->activeSelf());
  // Remembers the screen that was left last, not the one the walk began from.
  EXPECT_EQ(u.PreviouscurrentSceneState, PreviousSceneState::Garage);
  // Back plays its click, the forwarded move another; the garage exit adds none.
  EXPECT_EQ(m.clicks() - clicks, 2 + 2 + 1);
  const int before = m.clicks();
  u.NavigateBack();
  m.Settle();
  EXPECT_EQ(u.currentSceneState, S::Landing);
  EXPECT_EQ(m.clicks(), before + 1) << "back on the landing page clicks and changes nothing";
}

TEST(MenuNavigation, ShopFromGarageTurnsShowroomOffBeforeShowing) {
  MenuWorld m;
  Reach(m, S::Garage);
  // Both flags are checked in the garage first, so the opposite pair after the move to the shop
  // proves a real change.
  EXPECT_TRUE(m.ui->pages.Garage->activeSelf());
  EXPECT_FALSE(m.ui->pages.sparkelParticles->activeSelf());
  Reach(m, S::Shop);
  EXPECT_FALSE(m.ui->pages.Garage->activeSelf());
  EXPECT_TRUE(m.ui->pages.sparkelParticles->activeSelf());
  m.ui->NavigateBack();
  m.Settle();
  EXPECT_EQ(m.ui->currentSceneState, S::Landing);
  EXPECT_FALSE(m.ui->pages.ShopPage->activeSelf());
}

// Pins the delay between two and four frames, about 0.033 s and 0.067 s. The state keeps its old
// value in the meantime, which code reading it right after a move has to allow for.
TEST(MenuNavigation, SwapWaitsForTheDelayAndRunsAtOnceWithoutCurtain) {
  MenuWorld m;
  UIManager& u = *m.ui;
  m.w.Run(1.0f);  // the opening curtain is done
  u.NavigateToCareer();
  EXPECT_TRUE(u.transitionController->isTransitioning) << "the curtain runs first";
  m.w.Frames(2);  // 0.033 s: still before the swap
  EXPECT_EQ(u.currentSceneState, S::Landing);
  m.w.Frames(2);
  EXPECT_EQ(u.currentSceneState, S::Career);

  // From here no frame is run, so the check can pass just when the swap is done inside the call.
  u.transitionController = {};
  u.NavigateToSettings();
  EXPECT_EQ(u.currentSceneState, S::Settings) << "no curtain: the swap happens inside the call";
}

TEST(MenuNavigation, TwoTapsBeforeTheSwapBothPass) {
  MenuWorld m;
  UIManager& u = *m.ui;
  const int clicks = m.clicks();
  // Two swaps to the same screen are now under way, and the second has to leave the shop showing
  // as the first did.
  u.NavigateToShop();
  u.NavigateToShop();  // the state changes only at the swap, so the guard lets it through
  EXPECT_EQ(m.clicks(), clicks + 2);
  m.Settle();
  EXPECT_EQ(u.currentSceneState, S::Shop);
}

TEST(MenuNavigation, MiddleBarLightsOneTab) {
  MenuWorld m;
  UIManager& u = *m.ui;
  // Collects the place of each tab that carries the selected sprite. Comparing the whole list
  // catches a second lit tab as well as a missing one; landing expects none.
  auto lit = [&] {
    std::vector<int> on;
    for (size_t i = 0; i < u.pages.middleBarImages.size(); ++i)
      if (u.pages.middleBarImages[i]->GetComponent<UIImage>()->sprite == u.pages.selectedTextures) on.push_back(static_cast<int>(i));
    return on;
  };
  struct Case {
    S state;
    std::vector<int> tabs;
  };
  for (const Case& c : std::vector<Case>{{S::Career, {0}},
                                         {S::LevelSelection, {0}},
                                         {S::Garage, {1}},
                                         {S::tunning, {1}},
                                         {S::achievements, {2}},
                                         {S::Shop, {3}},
                                         {S::Settings, {4}},
                                         {S::Landing, {}}}) {
    SCOPED_TRACE(SceneStateName(c.state));
    // Screens without a tab of their own are opened from the page whose tab they share, so a case
    // does not hang on the one before it.
    if (c.state == S::tunning) Reach(m, S::Garage);
    if (c.state == S::LevelSelection) Reach(m, S::Career);
    Reach(m, c.state);
    EXPECT_EQ(lit(), c.tabs);
  }
}

// Two things are put out of place by hand, the race list's position and the settings flag, and one
// ordinary move to the career page has to reset both.
TEST(MenuNavigation, EverySwapRewindsListsAndClearsTheSettingsTabFlag) {
  MenuWorld m;
  UIManager& u = *m.ui;
  Reach(m, S::LevelSelection);
  m.w.Frames(1);  // layout
  ScrollRect* races = u.pages.scrollRects.at(1).get();
  ASSERT_NE(races, nullptr);
  races->SetHorizontalNormalizedPosition(1.0f);
  // Proves that the list really moved. One that fits its view could stay at 0, and the rewind
  // check below would then pass without testing anything.
  ASSERT_GT(races->horizontalNormalizedPosition(), 0.5f) << "the race list is wider than its view";
  u.menuSettings.playSettingForceSound = true;
  Reach(m, S::Career);
  EXPECT_FLOAT_EQ(races->horizontalNormalizedPosition(), 0.0f);
  EXPECT_FALSE(u.menuSettings.playSettingForceSound);
}

// The stack holds the path from the landing page to the screen in view, however it was reached,
// and back walks it down one screen at a time.
TEST(MenuNavigation, TheStackIsThePathToTheScreenInView) {
  // The moves are those the player makes, the stack is what has to result. Parents that were
  // skipped are filled in, so brakes from landing gives four entries, and a sibling takes the
  // place of the top one: nitro replaces engine instead of lying over it.
  struct Case {
    const char* name;
    std::vector<S> moves;  // reached in this order
    std::vector<S> stack;
  } cases[] = {
      {"the landing page alone", {S::Landing}, {S::Landing}},
      {"a race list over its career page", {S::Career, S::LevelSelection}, {S::Landing, S::Career, S::LevelSelection}},
      {"a kit screen straight from the landing page", {S::brakes}, {S::Landing, S::Garage, S::tunning, S::brakes}},
      {"one kit screen for another", {S::Garage, S::tunning, S::engine, S::nitro},
       {S::Landing, S::Garage, S::tunning, S::nitro}},
      {"a tab replaces the garage's screens", {S::Garage, S::tunning, S::engine, S::Shop}, {S::Landing, S::Shop}},
      {"a tab for another", {S::Settings, S::achievements}, {S::Landing, S::achievements}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new menu for each case, so that no stack is inherited.
    MenuWorld m;
    for (S s : c.moves) Reach(m, s);
    EXPECT_EQ(m.ui->ScreenStack(), c.stack);
    // Each cancel must uncover the entry below the top: with four entries the first one leads to
    // index 2, tunning. The loop stops with landing alone, where a cancel would open the quit
    // question instead.
    for (size_t depth = c.stack.size(); depth > 1; --depth) {
      m.ui->OnCancel();
      m.Settle();
      EXPECT_EQ(m.ui->currentSceneState, c.stack[depth - 2]);
      EXPECT_EQ(m.ui->ScreenStack().size(), depth - 1);
    }
  }
}

// Both answers are expected within the call, with no frame between them. The second cancel has to
// reach the open question first; acting on the landing page instead would only ask again.
TEST(MenuNavigation, CancelClosesTheQuitQuestionBeforeAnythingElse) {
  MenuWorld m;
  m.ui->OnCancel();
  ASSERT_TRUE(m.ui->quitDialog.quitConfirmPanel->activeSelf()) << "cancel on the landing page asks";
  m.ui->OnCancel();
  EXPECT_FALSE(m.ui->quitDialog.quitConfirmPanel->activeSelf());
  EXPECT_FALSE(m.e().quitRequested());
}

// The checks after loading rest on the single frame that MenuWorld has already run.
TEST(MenuFirstFrame, FullMenuMarksTheTutorialDoneAndOpensTheCurtain) {
  MenuWorld m;
  EXPECT_EQ(m.w.prefs().GetInt("Tutorial", 0), 1);
  EXPECT_EQ(m.w.prefs().GetInt("isFirtsPlay", 0), 1) << "a menu opened first still initialises the profile";
  EXPECT_TRUE(m.w.log().Contains("TransitionForSceneExit"));
  EXPECT_TRUE(m.w.log().Contains("current open levels are 1"));
  EXPECT_EQ(m.ui->currentSceneState, S::Landing);
  m.ui->startRaceFromGarageUI();
  m.w.Run(2.0f);
  EXPECT_EQ(m.scene(), "UI") << "the garage race button does nothing in the full menu";
  // The garage-only variant stores storyProgress as 1 on the same call, so the missing key shows
  // that the full menu turned it down before writing anything.
  EXPECT_FALSE(m.w.prefs().HasKey("storyProgress"));
}

// The state is still Landing after the first frame, and one more frame brings the garage. Unlike
// the full menu, this one must leave Tutorial unset.
TEST(MenuFirstFrame, GarageOnlyVariantOpensTheGarageAndRacesTheTutorial) {
  MenuWorld m("UI Garage Only");
  UIManager& u = *m.ui;
  EXPECT_TRUE(u.isGarageOnlyScene);
  EXPECT_EQ(u.currentSceneState, S::Landing);
  m.w.Frames(1);  // 0.017 s > 0.01 s
  EXPECT_EQ(u.currentSceneState, S::Garage) << "no curtain in the variant: shown within the call";
  EXPECT_TRUE(u.pages.Garage->activeSelf());
  EXPECT_FALSE(m.w.prefs().HasKey("Tutorial"));
  u.startRaceFromGarageUI();
  // Stored inside the call, well before the race scene loads. The race that follows is the first
  // one, level 0.
  EXPECT_EQ(m.w.prefs().GetInt("storyProgress", 0), 1);
  m.w.Run(2.0f);
  EXPECT_EQ(m.scene(), "Race");
  EXPECT_EQ(m.w.prefs().GetInt("level", -1), 0);
}

}  // namespace
}  // namespace brim::menutest
