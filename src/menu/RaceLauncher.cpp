#include "menu/RaceLauncher.h"

#include <memory>

#include "menu/UIManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "presentation/TransitionController.h"
#include "profile/PrefKeys.h"
#include "profile/Profile.h"
#include "services/AdsManager.h"
#include "services/PopUpController.h"

namespace brim {

namespace {
constexpr int kRaceSceneIndex = 2;
}

void RaceLauncher::Describe(Fields& f) { f.Field("adCallbackTimeout", adCallbackTimeout); }

void RaceLauncher::Methods(MethodTable& m) {
  m.AddInt("StartRace", [this](int n) { StartRace(n); });
  m.Add("QuickRace", [this] { QuickRace(); });
}

bool RaceLauncher::CanShowAd() const {
  Engine& e = ui_.engine();
  const double now = e.time().realtimeSinceStartup;
  const float last = e.prefs().GetFloat(LAST_AD_TIME_KEY, -MIN_AD_DISPLAY_INTERVAL);
  return now - static_cast<double>(last) >= static_cast<double>(MIN_AD_DISPLAY_INTERVAL);
}

void RaceLauncher::StartRace(int race) {
  UIManager::ClickSound();
  ui_.StartCoroutine(RaceStartRoutine(race, false));
}

void RaceLauncher::QuickRace() {
  if (QuickRaceTarget(ui_.engine().prefs()) < 0) {
    // Every race is won: the player picks the one to race again (the move clicks).
    ui_.NavigateToCareer();
    if (PopUpController* popUp = ui_.career.popUpController.get())
      popUp->ShowPopUp("Every race of the career is won. Pick any race of any chapter to race it again!",
                       "Career Complete");
    return;
  }
  UIManager::ClickSound();
  ui_.StartCoroutine(RaceStartRoutine(0, true));
}

Routine RaceLauncher::RaceStartRoutine(int race, bool quick) {
  Engine& e = ui_.engine();
  auto isTransitionStarted = std::make_shared<bool>(false);

  // The advert is decided (and its time kept) on the tap, and shown over the closed curtain:
  // when it ends the race loads at once, with no glimpse of this page in between.
  AdsManager* ads = AdsManager::Instance;
  const bool withAd = ads && ads->isAdLoaded && CanShowAd() && !(quick && ui_.isGarageOnlyScene);
  if (withAd) {
    e.prefs().SetFloat(LAST_AD_TIME_KEY, static_cast<float>(e.time().realtimeSinceStartup));
    e.prefs().Save();
  }

  if (TransitionController* tc = ui_.transitionController.get()) {
    // The curtain drops a request made while another of its curtains runs (the one that
    // opened this race list a moment ago, say) and would never announce it: wait for that
    // curtain to end and ask then, so the tap is not lost. A curtain already closing for a
    // race start is this menu's last: the race it was asked for loads.
    if (raceCurtainAsked_) co_return;
    while (tc->isTransitioning) {
      co_await NextFrame{};
      if (raceCurtainAsked_ || !ui_.transitionController) co_return;
    }
    raceCurtainAsked_ = true;
    tc->OnTransitionComplete.AddListener([isTransitionStarted] { *isTransitionStarted = true; });
    tc->TransitionForSceneLoad();
  } else {
    Log::Warning("UIManager: no transitionController; the race starts without its curtain");
    *isTransitionStarted = true;
  }
  while (!*isTransitionStarted) co_await NextFrame{};

  if (withAd && AdsManager::Instance) {
    auto adShown = std::make_shared<bool>(false);
    AdsManager::Instance->ShowInterstitialAd([adShown] { *adShown = true; });
    // The ad service calls back on every ending; the bound only guards against one that never does.
    const double giveUpAt = e.time().realtimeSinceStartup + adCallbackTimeout;
    while (!*adShown && e.time().realtimeSinceStartup < giveUpAt) co_await NextFrame{};
  }

  Prefs& p = e.prefs();
  const int target = quick ? QuickRaceTarget(p) : race;
  if (target < 0 || target >= kCareerRaces) {
    Log::Error("UIManager: race {} is not in the career; staying in the menu", target);
    co_return;
  }
  SetCurrentCareerRace(p, target);
  p.Save();
  e.LoadScene(kRaceSceneIndex);
}

}  // namespace brim
