/*
 * Switches the menu's page objects on and off and paints the middle bar's tabs. Show first hides
 * the whole set of pages, then turns on the parents that the state needs and lastly the requested
 * panel, so nothing from the previous screen lingers. The tab methods are separate from this: a
 * caller resets all tabs and then lights one.
 */
#include "menu/MenuPages.h"

#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIImage.h"

namespace brim {

namespace {
// Page references are optional; an unset one is skipped.
void SetOn(const Ref<GameObject>& o, bool on) {
  if (o) o->SetActive(on);
}

// The label is expected on the tab's first child. A tab without an image, child or text gets only
// the parts it has.
void PaintTab(GameObject* tab, const std::string& sprite, Color label) {
  if (!tab) return;
  if (auto* img = tab->GetComponent<UIImage>()) img->SetSprite(sprite);
  if (!tab->children().empty())
    if (auto* text = tab->children().front()->GetComponent<Text>()) text->SetColor(label);
}
}  // namespace

void MenuPages::Describe(Fields& f) {
  f.Field("landingPage", landingPage);
  f.Field("careerPage", careerPage);
  f.Field("settingsPage", settingsPage);
  f.Field("GaragePage", GaragePage);
  f.Field("ShopPage", ShopPage);
  f.Field("AchivementsPage", AchivementsPage);
  f.Field("chapterSelectionScreen", chapterSelectionScreen);
  f.Field("levelSelectionScreens", levelSelectionScreens);
  f.Field("scrollRects", scrollRects);
  f.Field("Garage", Garage);
  f.Field("sparkelParticles", sparkelParticles);
  f.Field("CarSelectionScroller", CarSelectionScroller);
  f.Field("SideDetailObject", SideDetailObject);
  f.Field("TunningUpgradeBar", TunningUpgradeBar);
  f.Field("EngineUpgradeBar", EngineUpgradeBar);
  f.Field("NitroUpgradeBar", NitroUpgradeBar);
  f.Field("TiresUpgradeBar", TiresUpgradeBar);
  f.Field("SuspensionUpgradeBar", SuspensionUpgradeBar);
  f.Field("BrakesUpgradeBar", BrakesUpgradeBar);
  f.Field("GarageTitleText", GarageTitleText);
  f.Field("GarageTitle", GarageTitle);
  f.Field("TunningTitle", TunningTitle);
  f.Field("EngineTitle", EngineTitle);
  f.Field("NitroTitle", NitroTitle);
  f.Field("TiresTitle", TiresTitle);
  f.Field("SuspensionTitle", SuspensionTitle);
  f.Field("BrakesTitle", BrakesTitle);
  f.Field("middleBarImages", middleBarImages);
  f.Field("selectedTextures", selectedTextures);
  f.Field("unselectedTextures", unselectedTextures);
}

// Garage and sparkelParticles are left out on purpose of this list: they outlast a page change and
// are switched by the screens themselves. A new page must be added here, or it stays visible under
// the next one.
void MenuPages::HideAll() {
  for (const Ref<GameObject>* o :
       {&landingPage, &careerPage, &settingsPage, &GaragePage, &ShopPage, &AchivementsPage, &chapterSelectionScreen,
        &TunningUpgradeBar, &EngineUpgradeBar, &NitroUpgradeBar, &TiresUpgradeBar, &SuspensionUpgradeBar,
        &BrakesUpgradeBar, &SideDetailObject, &CarSelectionScroller})
    SetOn(*o, false);
  for (auto& s : levelSelectionScreens) SetOn(s, false);
  // Scrolled lists go back to horizontal position 0, so a page does not reopen where it was last
  // left.
  for (auto& r : scrollRects)
    if (r) r->SetHorizontalNormalizedPosition(0.0f);
}

void MenuPages::Show(SceneState state, GameObject* panel, bool showChapterScreen) {
  HideAll();
  // Race lists also need careerPage on, but the chapter list shows only for Career: LevelSelection
  // turns on the first and keeps the second off.
  if (showChapterScreen) {
    SetOn(careerPage, true);
    SetOn(chapterSelectionScreen, state == SceneState::Career);
  }
  const int s = static_cast<int>(state);
  // The kit screens are recognised by their enum range, so engine to brakes must stay adjacent
  // with no other state between them.
  if (s >= static_cast<int>(SceneState::engine) && s <= static_cast<int>(SceneState::brakes)) {
    SetOn(GaragePage, true);
    SetOn(TunningUpgradeBar, false);
    SetOn(SideDetailObject, true);
  } else if (state == SceneState::tunning) {
    SetOn(GaragePage, true);
    SetOn(CarSelectionScroller, false);
    SetOn(SideDetailObject, false);
  }
  // Comes last so that the panel ends up on even if it is one of the objects turned off above.
  if (panel) panel->SetActive(true);
}

// Paints one tab as selected without clearing the others, so ResetMiddleBarVisual has to run
// first. An index outside the bar is ignored.
void MenuPages::UpdateMiddleBarVisual(int index) {
  if (index < 0 || static_cast<size_t>(index) >= middleBarImages.size()) return;
  PaintTab(middleBarImages[static_cast<size_t>(index)].get(), selectedTextures, {0, 0, 0, 1});
}

void MenuPages::ResetMiddleBarVisual() {
  // Null entries are allowed, as PaintTab returns at once for them.
  for (auto& ref : middleBarImages) PaintTab(ref.get(), unselectedTextures, {1, 1, 1, 1});
}

}  // namespace brim
