// The menu without mouse or touch: every button of every screen is reachable with the focus
// keys, Submit presses, Cancel goes back (or asks to quit where there is no back).
#include <queue>
#include <set>

#include "menu/MenuWorld.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/UIEventSystem.h"
#include "services/PopUpController.h"

namespace brim::menutest {
namespace {

// The tests call this system directly for focus, Submit and Cancel, so no key events are simulated
// here.
UIEventSystem& Events(MenuWorld& m) { return m.e().System<UIEventSystem>(); }

// Widgets reachable from the first one by arrow moves.
std::set<Selectable*> Reachable(UIEventSystem& ev) {
  // A breadth-first walk. With nothing to focus the queue starts empty and so does the result.
  std::set<Selectable*> seen;
  std::queue<Selectable*> todo;
  if (Selectable* first = ev.FirstSelectable()) todo.push(first);
  while (!todo.empty()) {
    Selectable* s = todo.front();
    todo.pop();
    // Arrow moves can lead back to a widget already seen; skipping those is what ends the loop.
    if (!seen.insert(s).second) continue;
    // A direction may have no neighbour, and a null one is not queued.
    for (MoveDirection d : {MoveDirection::Up, MoveDirection::Down, MoveDirection::Left, MoveDirection::Right})
      if (Selectable* n = ev.FindNeighbour(s, d)) todo.push(n);
  }
  return seen;
}

// Compares the widgets the event system offers with those the walk finds. The minimum count
// matters because an empty screen would otherwise pass: the loop over its widgets would have
// nothing to check.
TEST(MenuKeyboard, EveryButtonOfEveryScreenIsReachable) {
  MenuWorld m("UI", [](Prefs& p) { p.SetInt("storyProgress", 10); });
  UIManager& u = *m.ui;
  struct Screen {
    const char* name;
    std::function<void()> open;
    size_t atLeast;  // the screen's own buttons, the tabs and the back button
  };
  for (const Screen& s : std::vector<Screen>{{"landing", [&] { u.NavigateToLanding(); }, 15},
                                             {"career", [&] { u.NavigateToCareer(); }, 7},
                                             {"race list", [&] { u.OpenLevel(0); }, 16},
                                             {"garage", [&] { u.NavigateToGarage(); }, 6},
                                             {"shop", [&] { u.NavigateToShop(); }, 6},
                                             {"settings", [&] { u.NavigateToSettings(); }, 6},
                                             {"achievements", [&] { u.NavigateToAchivements(); }, 6}}) {
    SCOPED_TRACE(s.name);
    s.open();
    // Longer than the swap needs, so the new screen's widgets are the ones collected.
    m.w.Run(0.8f);
    UIEventSystem& ev = Events(m);
    const auto all = ev.NavigableSelectables();
    EXPECT_GE(all.size(), s.atLeast);
    const auto reached = Reachable(ev);
    for (Selectable* w : all) EXPECT_TRUE(reached.count(w)) << w->gameObject()->Path() << " cannot be reached";
  }
}

TEST(MenuKeyboard, SubmitPressesTheFocusedButton) {
  MenuWorld m;
  UIEventSystem& ev = Events(m);
  m.w.Run(0.5f);
  auto* career = m.e().Find("Canvas/LandingPage/CareerButton")->GetComponent<Button>();
  // Focus is set by hand, so the test covers Submit alone and not the way to the button. The page
  // follows after the swap delay, hence the settling below.
  ev.SetSelected(career);
  ASSERT_TRUE(ev.Submit());
  m.Settle();
  EXPECT_EQ(m.ui->currentSceneState, SceneState::Career);
}

// Walks back from the race list to the career page and on to landing, once with the default source
// and once with the pad, which must act alike. On landing, Cancel opens the question and a second
// Cancel closes it, and neither may request the exit.
TEST(MenuKeyboard, CancelGoesBackAndAsksBeforeQuitting) {
  MenuWorld m;
  UIManager& u = *m.ui;
  UIEventSystem& ev = Events(m);
  m.w.Run(0.5f);
  u.OpenLevel(0);
  m.Settle();
  ev.Cancel();
  m.Settle();
  EXPECT_EQ(u.currentSceneState, SceneState::Career);
  ev.Cancel(UIEventSystem::CancelSource::Pad);
  m.Settle();
  EXPECT_EQ(u.currentSceneState, SceneState::Landing);

  ev.Cancel();  // on the landing page: the question, not the exit
  m.w.Frames(1);
  EXPECT_TRUE(u.quitDialog.quitConfirmPanel->activeSelf());
  EXPECT_FALSE(m.e().quitRequested());
  ev.Cancel();  // Cancel answers no
  m.w.Frames(1);
  EXPECT_FALSE(u.quitDialog.quitConfirmPanel->activeSelf());
  EXPECT_FALSE(m.e().quitRequested());
  // Opens the question a third time round, now to answer yes; the request must be set as soon as
  // the button is pressed, with no frame in between.
  ev.Cancel();
  m.w.Frames(1);
  m.e().Find("Canvas/QuitConfirm/Box/Yes")->GetComponent<Button>()->Press();
  EXPECT_TRUE(m.e().quitRequested());
}

// The notice is opened over the career page, where Cancel would otherwise lead to landing. One
// Cancel must be used up by the notice, so the state stays Career.
TEST(MenuKeyboard, CancelClosesTheNoticeFirst) {
  MenuWorld m;
  UIEventSystem& ev = Events(m);
  m.w.Run(0.5f);
  m.ui->NavigateToCareer();
  m.Settle();
  m.ui->Events();
  m.w.Run(0.5f);
  ev.Cancel();
  m.w.Run(0.5f);
  EXPECT_FALSE(m.ui->career.popUpController->blocker->activeSelf()) << "the notice closed";
  EXPECT_EQ(m.ui->currentSceneState, SceneState::Career) << "and the screen stayed";
}

// In the full menu the garage goes back to landing. Here the garage is the root, so Cancel asks
// about quitting at once.
TEST(MenuKeyboard, GarageOnlyMenuHasNoBackPastTheGarage) {
  MenuWorld m("UI Garage Only");
  // The variant still reports Landing on its first frame and opens the garage shortly after.
  m.w.Run(0.5f);
  ASSERT_EQ(m.ui->currentSceneState, SceneState::Garage);
  Events(m).Cancel();
  m.Settle();
  EXPECT_EQ(m.ui->currentSceneState, SceneState::Garage);
  EXPECT_TRUE(m.ui->quitDialog.quitConfirmPanel->activeSelf());
}

}  // namespace
}  // namespace brim::menutest
