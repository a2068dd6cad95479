// Career and race selection: which chapter and race buttons are open, the career texts, the
// race start with its optional interstitial and the scene-load curtain, quick race.
#include <algorithm>
#include <memory>

#include "menu/UIManager.h"
#include "services/AdsManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "presentation/SoundManager.h"
#include "presentation/TransitionController.h"
#include "profile/PrefKeys.h"
#include "profile/Profile.h"
#include "services/PopUpController.h"

namespace brim {

namespace {
constexpr int kRaceSceneIndex = 2;
}

void UIManager::SetButtonState(Button* button, bool interactable) {
  if (!button) return;
  button->SetInteractable(interactable);
  GameObject* o = button->gameObject();
  if (!o->children().empty()) o->children().front()->SetActive(!interactable);
}

void UIManager::CheckChapterProgress() {
  const int c = static_cast<int>(chapterSelectionScreensButtons.size());
  const int open = OpenChapters(engine().prefs(), c);
  for (int i = 0; i < std::min(open, c); ++i) SetButtonState(chapterSelectionScreensButtons[static_cast<size_t>(i)].get(), true);
}

void UIManager::CheckLevelProgress() {
  const int n = engine().prefs().GetInt(PrefKeys::PrefStoryProgress, 1);
  Log::Info("current open levels are {}", n);
  const int open = std::min(n, static_cast<int>(levelSelectionScreensButtons.size()));
  for (int i = 0; i < open; ++i) SetButtonState(levelSelectionScreensButtons[static_cast<size_t>(i)].get(), true);
}

void UIManager::UpdateCareerScreenContent() {
  if (chapterStoryText) chapterStoryText->SetText(chaptersMainTitle);
  if (chapterStoryProgressText)
    chapterStoryProgressText->SetText(std::to_string(engine().prefs().GetInt(PrefKeys::PrefStoryProgress, 1)) + "/" +
                                      std::to_string(kCareerRaces));
  UpdateMiddleBarVisual(0);
}

void UIManager::UpdateLevelScreenContent(int levelNumber) {
  if (chapterStoryText) {
    if (levelNumber >= 0 && static_cast<size_t>(levelNumber) < chaptersNames.size())
      chapterStoryText->SetText(chaptersNames[static_cast<size_t>(levelNumber)]);
    else
      Log::Warning("UIManager: no chapter name for chapter {}", levelNumber);
  }
  if (chapterStoryProgressText)
    // This chapter's own open races: the overall count would read "15/10" in chapter 2.
    chapterStoryProgressText->SetText(std::to_string(OpenRacesInChapter(engine().prefs(), levelNumber)) + "/" +
                                      std::to_string(kRacesPerChapter));
}

bool UIManager::CanShowAd() const {
  const double now = engine().time().realtimeSinceStartup;
  const float last = engine().prefs().GetFloat(LAST_AD_TIME_KEY, -MIN_AD_DISPLAY_INTERVAL);
  return now - static_cast<double>(last) >= static_cast<double>(MIN_AD_DISPLAY_INTERVAL);
}

void UIManager::StartRace(int levelNumber) {
  ClickSound();
  StartCoroutine(RaceStartRoutine(levelNumber, false));
}

void UIManager::QuickRace() {
  if (QuickRaceTarget(engine().prefs()) < 0) {
    // Every race is won: the player picks the one to race again (the move clicks).
    NavigateToCareer();
    if (popUpController)
      popUpController->ShowPopUp(
          "Every race of the career is won. Pick any race of any chapter to race it again!", "Career Complete");
    return;
  }
  ClickSound();
  StartCoroutine(RaceStartRoutine(0, true));
}

Routine UIManager::RaceStartRoutine(int levelNumber, bool quick) {
  auto isTransitionStarted = std::make_shared<bool>(false);

  // The advert is decided (and its time kept) on the tap, and shown over the closed curtain:
  // when it ends the race loads at once, with no glimpse of this page in between.
  AdsManager* ads = AdsManager::Instance;
  const bool withAd = ads && ads->isAdLoaded && CanShowAd() && !(quick && isGarageOnlyScene);
  if (withAd) {
    Prefs& prefs = engine().prefs();
    prefs.SetFloat(LAST_AD_TIME_KEY, static_cast<float>(engine().time().realtimeSinceStartup));
    prefs.Save();
  }

  *isTransitionStarted = false;
  if (TransitionController* tc = transitionController.get()) {
    // The curtain drops a request made while another of its curtains runs (the one that
    // opened this race list a moment ago, say) and would never announce it: wait for that
    // curtain to end and ask then, so the tap is not lost. A curtain already closing for a
    // race start is this menu's last: the race it was asked for loads.
    if (raceCurtainAsked_) co_return;
    while (tc->isTransitioning) {
      co_await NextFrame{};
      if (raceCurtainAsked_ || !transitionController) co_return;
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
    const double giveUpAt = engine().time().realtimeSinceStartup + adCallbackTimeout;
    while (!*adShown && engine().time().realtimeSinceStartup < giveUpAt) co_await NextFrame{};
  }

  Prefs& p = engine().prefs();
  // Race buttons give the race counted over all chapters (chapter * 10 + race).
  const int race = quick ? QuickRaceTarget(p) : levelNumber;
  if (race < 0 || race >= kCareerRaces) {
    Log::Error("UIManager: race {} is not in the career; staying in the menu", race);
    co_return;
  }
  SetCurrentCareerRace(p, race);
  p.Save();
  engine().LoadScene(kRaceSceneIndex);
}

void UIManager::FreeRom() {
  if (!popUpController) {
    Log::Error("PopUpController reference is missing in UIManager!");
    return;
  }
  popUpController->ShowPopUp(
      "Please complete <color=#FFD700>Career 1</color> to unlock Free Roam and explore the city freely!",
      "Free Roam Locked");
}

void UIManager::Events() {
  if (!popUpController) {
    Log::Error("PopUpController reference is missing in UIManager!");
    return;
  }
  popUpController->ShowPopUp(
      "Currently, there are no events available. Please check back later for a chance to participate and win "
      "exciting prizes and cars!",
      "No Events Availible");
}

}  // namespace brim
