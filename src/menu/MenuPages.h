#pragma once
// The menu's page objects, as the scene sets them, and how one screen is shown among them:
// every page hidden, then the one asked for, with what it stands on (the career page under a
// chapter list, the garage under its upgrade bars); and the middle bar's tabs.
#include <string>
#include <vector>

#include "menu/SceneState.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace brim {

class ScrollRect;
class Text;

struct MenuPages {
  Ref<GameObject> landingPage, careerPage, settingsPage, GaragePage, ShopPage, AchivementsPage;
  Ref<GameObject> chapterSelectionScreen;
  std::vector<Ref<GameObject>> levelSelectionScreens;
  std::vector<Ref<ScrollRect>> scrollRects;
  Ref<GameObject> Garage;
  Ref<GameObject> sparkelParticles;
  Ref<GameObject> CarSelectionScroller;
  Ref<GameObject> SideDetailObject;
  Ref<GameObject> TunningUpgradeBar, EngineUpgradeBar, NitroUpgradeBar, TiresUpgradeBar, SuspensionUpgradeBar,
      BrakesUpgradeBar;
  Ref<Text> GarageTitleText;
  std::string GarageTitle, TunningTitle, EngineTitle, NitroTitle, TiresTitle, SuspensionTitle, BrakesTitle;
  std::vector<Ref<GameObject>> middleBarImages;
  std::string selectedTextures, unselectedTextures;

  void Describe(Fields& f);
  // Hides every page, then shows `panel` as the screen `state`.
  void Show(SceneState state, GameObject* panel, bool showChapterScreen);
  void UpdateMiddleBarVisual(int index);
  void ResetMiddleBarVisual();

 private:
  void HideAll();
};

}  // namespace brim
