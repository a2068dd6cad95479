/*
 * Moves between menu screens by keeping a stack of states and calling Enter and Leave on one
 * long-lived object per state. Go works out the path a screen stands on from the below() links,
 * leaves what does not belong to it and enters only the destination. Push, Pop and Replace are the
 * single steps. The screens hold no navigation state; they change the pages, titles and tabs
 * through the shared UIManager. The landing page stays at the bottom of the stack, so top() has an
 * entry to read.
 */
#include "menu/MenuNavigator.h"

#include <algorithm>

#include "garage/CarUIController.h"
#include "garage/CarUpgradeManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/Text.h"

namespace brim {

namespace {
// Declared ahead because the constructor needs it, while the screen classes are defined further
// down.
std::unique_ptr<MenuScreen> MakeScreen(UIManager& ui, SceneState s);
}

// Builds the screens in enum order, because screen() uses the state's value as an index without a
// range check. Every state in use must therefore lie between 0 and achievements.
MenuNavigator::MenuNavigator(UIManager& ui) {
  for (int i = 0; i <= static_cast<int>(SceneState::achievements); ++i)
    screens_.push_back(MakeScreen(ui, static_cast<SceneState>(i)));
  stack_.push_back({SceneState::Landing, 0});
}

MenuScreen& MenuNavigator::screen(SceneState s) const { return *screens_[static_cast<size_t>(s)]; }

std::vector<SceneState> MenuNavigator::states() const {
  std::vector<SceneState> out;
  for (auto& e : stack_) out.push_back(e.first);
  return out;
}

// Follows below() down to the landing page and reverses the result: engine gives Landing, Garage,
// tunning, engine. The size limit ends the walk if below() links ever form a loop.
std::vector<SceneState> MenuNavigator::PathTo(SceneState s) const {
  std::vector<SceneState> path{s};
  while (path.back() != SceneState::Landing && path.size() <= screens_.size())
    path.push_back(screen(path.back()).below());
  std::reverse(path.begin(), path.end());
  return path;
}

// The state is on the stack before Enter runs. The screen underneath gets no Leave, since it stays
// on the path.
void MenuNavigator::Push(SceneState s, int arg) {
  stack_.push_back({s, arg});
  screen(s).Enter(arg);
}

bool MenuNavigator::Pop() {
  if (stack_.size() <= 1) return false;
  // Leave runs while the screen is still on the stack and is told which one comes next. The screen
  // below is then entered with its stored argument, so a race list would reopen on the same
  // chapter.
  screen(top()).Leave(stack_[stack_.size() - 2].first, true);
  stack_.pop_back();
  screen(top()).Enter(stack_.back().second);
  return true;
}

void MenuNavigator::Replace(SceneState s, int arg) {
  // The landing page is not taken off; replacing it puts the new screen on top of it.
  if (stack_.size() > 1) {
    screen(top()).Leave(s, false);
    stack_.pop_back();
  }
  Push(s, arg);
}

// From engine, Go(nitro) keeps Landing, Garage and tunning, leaves engine and pushes nitro. From
// the landing page, Go(LevelSelection, 2) slips Career in unentered and then enters the list for
// chapter 2.
void MenuNavigator::Go(SceneState s, int arg, bool back) {
  const std::vector<SceneState> path = PathTo(s);
  size_t keep = 0;
  while (keep < stack_.size() && keep < path.size() && stack_[keep].first == path[keep]) ++keep;
  // Each screen removed is told the final destination `s`, not the screen directly below it;
  // GarageScreen::Leave relies on this to decide about the showroom. The lower limit of 1 protects
  // the landing page.
  while (stack_.size() > std::max<size_t>(keep, 1)) {
    screen(top()).Leave(s, back);
    stack_.pop_back();
  }
  // The destination was already on the stack, so it takes the new argument and is entered again
  // instead of being pushed twice.
  if (top() == s) {
    stack_.back().second = arg;
    screen(s).Enter(arg);
    return;
  }
  // The missing screens in between get argument 0 and no Enter; they are entered only when a later
  // pop uncovers them.
  for (size_t i = stack_.size(); i + 1 < path.size(); ++i) stack_.push_back({path[i], 0});
  Push(s, arg);
}

bool MenuNavigator::Back() {
  if (screen(top()).Back()) return true;
  return Pop();
}

// Looks at the entry under the top without moving, so a caller can learn the destination before
// Back is applied. It does not ask the screen's own Back.
SceneState MenuNavigator::BackTarget() const {
  return stack_.size() > 1 ? stack_[stack_.size() - 2].first : top();
}

int MenuNavigator::ArgOf(SceneState s) const {
  for (auto& e : stack_)
    if (e.first == s) return e.second;
  return 0;
}

// --- the screens ---

namespace {

void SetOn(const Ref<GameObject>& o, bool on) {
  if (o) o->SetActive(on);
}

class LandingScreen : public MenuScreen {
 public:
  using MenuScreen::MenuScreen;
  SceneState state() const override { return SceneState::Landing; }
  void Enter(int) override {
    ui_.pages.ResetMiddleBarVisual();
    ui_.ShowScreen(SceneState::Landing, ui_.pages.landingPage.get(), false);
  }
};

class CareerScreen : public MenuScreen {
 public:
  using MenuScreen::MenuScreen;
  SceneState state() const override { return SceneState::Career; }
  void Enter(int) override {
    // The reset must come before UpdateCareerScreenContent, which lights the career tab; the other
    // way round the tab would be painted unselected again.
    ui_.pages.ResetMiddleBarVisual();
    ui_.currentSceneState = SceneState::Career;
    ui_.career.UpdateCareerScreenContent();
    ui_.ShowScreen(SceneState::Career, ui_.pages.careerPage.get(), true);
  }
};

class RaceListScreen : public MenuScreen {
 public:
  using MenuScreen::MenuScreen;
  SceneState state() const override { return SceneState::LevelSelection; }
  SceneState below() const override { return SceneState::Career; }
  void Enter(int chapter) override {
    ui_.currentSceneState = SceneState::LevelSelection;
    ui_.career.UpdateLevelScreenContent(chapter);
    // A chapter out of range, or one whose list is unset, gives null. That is logged, and the
    // screen is still shown without a list.
    GameObject* list = chapter >= 0 && static_cast<size_t>(chapter) < ui_.pages.levelSelectionScreens.size()
                           ? ui_.pages.levelSelectionScreens[static_cast<size_t>(chapter)].get()
                           : nullptr;
    if (!list) Log::Warning("UIManager: no race list for chapter {}", chapter);
    ui_.ShowScreen(SceneState::LevelSelection, list, true);
  }
};

// A page of the middle bar: its tab lit while it shows.
class TabScreen : public MenuScreen {
 public:
  // `page` is a pointer to a member, so the page reference is looked up at each Enter and not
  // fixed when the screen is built.
  TabScreen(UIManager& ui, SceneState s, int tab, Ref<GameObject> MenuPages::*page)
      : MenuScreen(ui), state_(s), tab_(tab), page_(page) {}
  SceneState state() const override { return state_; }
  void Enter(int) override {
    ui_.pages.ResetMiddleBarVisual();
    if (state_ == SceneState::Settings) ui_.settingType(0);
    ui_.pages.UpdateMiddleBarVisual(tab_);
    ui_.ShowScreen(state_, (ui_.pages.*page_).get(), false);
  }
  // Back from the shop goes to the landing page with its sparkles.
  void Leave(SceneState, bool back) override {
    // Only a back from the shop acts here; moving from the shop to another tab leaves the sparkles
    // alone.
    if (state_ != SceneState::Shop || !back) return;
    SetOn(ui_.pages.ShopPage, false);
    SetOn(ui_.pages.sparkelParticles, true);
  }

 private:
  SceneState state_;
  int tab_;
  Ref<GameObject> MenuPages::*page_;
};

class GarageScreen : public MenuScreen {
 public:
  using MenuScreen::MenuScreen;
  SceneState state() const override { return SceneState::Garage; }
  void Enter(int) override {
    // The car manager is optional; without it the page still opens, with the cars left as they
    // are.
    if (CarUpgradeManager* cars = ui_.carUpgradeManagerScript.get()) {
      cars->ShowAllCars();
      cars->loadSelectedCar();
    }
    ui_.pages.ResetMiddleBarVisual();
    ui_.pages.UpdateMiddleBarVisual(1);
    ui_.ShowScreen(SceneState::Garage, ui_.pages.GaragePage.get(), false);
    SetOn(ui_.pages.sparkelParticles, false);
    // Garage is the showroom object, separate from GaragePage. MenuPages::HideAll does not touch
    // it or the sparkles, so Enter and Leave have to switch both. HideAll does turn the car
    // scroller off, which is why it is turned on here after ShowScreen.
    SetOn(ui_.pages.Garage, true);
    SetOn(ui_.pages.CarSelectionScroller, true);
    SetOn(ui_.pages.TunningUpgradeBar, false);
    if (ui_.pages.GarageTitleText) ui_.pages.GarageTitleText->SetText(ui_.pages.GarageTitle);
  }
  // Back, and the middle bar's pages, take the showroom away and bring the landing page's
  // sparkles back; the landing tab and a race list keep the showroom behind them as it was.
  void Leave(SceneState next, bool back) override {
    const bool tab = next == SceneState::Career || next == SceneState::Settings || next == SceneState::Shop ||
                     next == SceneState::achievements;
    if (!back && !tab) return;
    SetOn(ui_.pages.Garage, false);
    SetOn(ui_.pages.sparkelParticles, true);
  }
};

// The tuning screen and the five kit screens on it: one bar of the garage page each.
class UpgradeScreen : public MenuScreen {
 public:
  UpgradeScreen(UIManager& ui, SceneState s, Ref<GameObject> MenuPages::*bar, std::string MenuPages::*title)
      : MenuScreen(ui), state_(s), bar_(bar), title_(title) {}
  SceneState state() const override { return state_; }
  // Puts the kit screens on tunning and tunning on the garage, so back from engine passes through
  // tunning before the garage.
  SceneState below() const override {
    return state_ == SceneState::tunning ? SceneState::Garage : SceneState::tunning;
  }
  void Enter(int) override {
    ui_.ShowScreen(state_, (ui_.pages.*bar_).get(), false);
    if (ui_.pages.GarageTitleText) ui_.pages.GarageTitleText->SetText(ui_.pages.*title_);
    // Only the tuning screen resets the bars, and it does so on every Enter, including a return
    // from a kit screen.
    if (state_ == SceneState::tunning && ui_.carUIControllerScript) ui_.carUIControllerScript->resetUpgradeBars();
  }

 private:
  SceneState state_;
  Ref<GameObject> MenuPages::*bar_;
  std::string MenuPages::*title_;
};

std::unique_ptr<MenuScreen> MakeScreen(UIManager& ui, SceneState s) {
  using U = MenuPages;
  // The tab numbers are positions in middleBarImages: 0 is used by the career screen, 1 by the
  // garage, then 2 for achievements, 3 for the shop and 4 for settings. Reordering the tabs in the
  // scene means changing these too.
  switch (s) {
    case SceneState::Landing: return std::make_unique<LandingScreen>(ui);
    case SceneState::Career: return std::make_unique<CareerScreen>(ui);
    case SceneState::LevelSelection: return std::make_unique<RaceListScreen>(ui);
    case SceneState::Settings: return std::make_unique<TabScreen>(ui, s, 4, &U::settingsPage);
    case SceneState::Garage: return std::make_unique<GarageScreen>(ui);
    case SceneState::Shop: return std::make_unique<TabScreen>(ui, s, 3, &U::ShopPage);
    case SceneState::achievements: return std::make_unique<TabScreen>(ui, s, 2, &U::AchivementsPage);
    case SceneState::tunning: return std::make_unique<UpgradeScreen>(ui, s, &U::TunningUpgradeBar, &U::TunningTitle);
    case SceneState::engine: return std::make_unique<UpgradeScreen>(ui, s, &U::EngineUpgradeBar, &U::EngineTitle);
    case SceneState::nitro: return std::make_unique<UpgradeScreen>(ui, s, &U::NitroUpgradeBar, &U::NitroTitle);
    case SceneState::tires: return std::make_unique<UpgradeScreen>(ui, s, &U::TiresUpgradeBar, &U::TiresTitle);
    case SceneState::suspension:
      return std::make_unique<UpgradeScreen>(ui, s, &U::SuspensionUpgradeBar, &U::SuspensionTitle);
    case SceneState::brakes: return std::make_unique<UpgradeScreen>(ui, s, &U::BrakesUpgradeBar, &U::BrakesTitle);
  }
  // A value without a case still gets an object, so screens_ holds no null.
  return std::make_unique<LandingScreen>(ui);
}

}  // namespace

}  // namespace brim
