#pragma once
// The career and chapter screens' contents: which chapter and race buttons are open (from
// "chapterProgress" and "storyProgress"), the titles and progress counts, and the two buttons
// that only tell the player something (free roam, events).
#include <string>
#include <vector>

#include "platform/engine/Event.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Ref.h"

namespace brim {

class Button;
class Component;
struct MenuPages;
class PopUpController;
class Text;

class CareerScreens {
 public:
  std::vector<Ref<Button>> chapterSelectionScreensButtons;
  std::vector<Ref<Button>> levelSelectionScreensButtons;
  Ref<Text> chapterStoryText;
  std::string chaptersMainTitle;
  std::vector<std::string> chaptersNames;
  Ref<Text> chapterStoryProgressText;
  Ref<PopUpController> popUpController;

  CareerScreens(Component& owner, MenuPages& pages) : owner_(owner), pages_(pages) {}
  void Describe(Fields& f);
  void Methods(MethodTable& m);
  // Opens the chapter and race buttons the progress allows (the menu's first frame).
  void CheckProgress();
  void UpdateCareerScreenContent();
  void UpdateLevelScreenContent(int chapter);
  void FreeRom();
  void Events();

 private:
  Component& owner_;
  MenuPages& pages_;
};

}  // namespace brim
