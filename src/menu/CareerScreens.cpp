/*
 * Opens career buttons and fills in the career texts from the saved progress. CheckProgress
 * unlocks the leading chapter and race buttons, while the two Update methods rewrite the same
 * title and progress labels, once for the whole career and once for a single chapter. Whichever
 * ran last therefore decides what those labels show, and each screen has to call its own method on
 * entry. FreeRom and Events only open a popup.
 */
#include "menu/CareerScreens.h"

#include <algorithm>

#include "menu/MenuPages.h"
#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "profile/PrefKeys.h"
#include "profile/Profile.h"
#include "services/PopUpController.h"

namespace brim {

namespace {
// An open button is interactable and hides its lock (its first child).
void SetButtonState(Button* button, bool interactable) {
  if (!button) return;
  button->SetInteractable(interactable);
  GameObject* o = button->gameObject();
  if (!o->children().empty()) o->children().front()->SetActive(!interactable);
}

// Opens the first `open` buttons and leaves the rest as they were; it never locks one again. The
// count is capped by the list, so 12 open with 10 buttons opens 10, and zero or less opens none.
void OpenFirst(const std::vector<Ref<Button>>& buttons, int open) {
  const int n = std::min(open, static_cast<int>(buttons.size()));
  for (int i = 0; i < n; ++i) SetButtonState(buttons[static_cast<size_t>(i)].get(), true);
}
}  // namespace

void CareerScreens::Describe(Fields& f) {
  f.Field("chapterSelectionScreensButtons", chapterSelectionScreensButtons);
  f.Field("levelSelectionScreensButtons", levelSelectionScreensButtons);
  f.Field("chapterStoryText", chapterStoryText);
  f.Field("chaptersMainTitle", chaptersMainTitle);
  f.Field("chaptersNames", chaptersNames);
  f.Field("chapterStoryProgressText", chapterStoryProgressText);
  f.Field("popUpController", popUpController);
}

void CareerScreens::Methods(MethodTable& m) {
  m.Add("FreeRom", [this] { FreeRom(); });
  m.Add("Events", [this] { Events(); });
}

void CareerScreens::CheckProgress() {
  Prefs& p = owner_.engine().prefs();
  OpenFirst(chapterSelectionScreensButtons, OpenChapters(p, static_cast<int>(chapterSelectionScreensButtons.size())));
  // The default of 1 keeps the first race open for a new player.
  const int n = p.GetInt(PrefKeys::PrefStoryProgress, 1);
  Log::Info("current open levels are {}", n);
  // The count runs over the whole career, so this list must hold the races of all chapters one
  // after another in playing order: a progress of 12 opens entries 0 to 11.
  OpenFirst(levelSelectionScreensButtons, n);
}

void CareerScreens::UpdateCareerScreenContent() {
  if (chapterStoryText) chapterStoryText->SetText(chaptersMainTitle);
  if (chapterStoryProgressText)
    chapterStoryProgressText->SetText(std::to_string(owner_.engine().prefs().GetInt(PrefKeys::PrefStoryProgress, 1)) +
                                      "/" + std::to_string(kCareerRaces));
  // Lights tab 0, the career tab. This paints only that tab, so the caller resets the bar
  // beforehand.
  pages_.UpdateMiddleBarVisual(0);
}

// `chapter` counts from 0 as an index into chaptersNames. Without a name for it the old title
// stays and a warning is logged, but the progress count is still updated.
void CareerScreens::UpdateLevelScreenContent(int chapter) {
  if (chapterStoryText) {
    if (chapter >= 0 && static_cast<size_t>(chapter) < chaptersNames.size())
      chapterStoryText->SetText(chaptersNames[static_cast<size_t>(chapter)]);
    else
      Log::Warning("UIManager: no chapter name for chapter {}", chapter);
  }
  if (chapterStoryProgressText)
    // This chapter's own open races: the overall count would read "15/10" in chapter 2.
    chapterStoryProgressText->SetText(std::to_string(OpenRacesInChapter(owner_.engine().prefs(), chapter)) + "/" +
                                      std::to_string(kRacesPerChapter));
}

void CareerScreens::FreeRom() {
  // The popup reference comes from the scene and may be unset; the button then logs an error and
  // does nothing else.
  if (!popUpController) {
    Log::Error("PopUpController reference is missing in UIManager!");
    return;
  }
  popUpController->ShowPopUp(
      "Please complete <color=#FFD700>Career 1</color> to unlock Free Roam and explore the city freely!",
      "Free Roam Locked");
}

void CareerScreens::Events() {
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
