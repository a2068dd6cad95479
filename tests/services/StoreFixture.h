#pragma once
// A menu stand-in for the store's components: a bare UIManager (the header that changes
// money), a message pop-up without animations, and the test service backends.
#include <string>

#include "app/App.h"
#include "menu/UIManager.h"
#include "platform/engine/GameObject.h"
#include "platform/services/Services.h"
#include "platform/ui/Text.h"
#include "profile/PrefKeys.h"
#include "services/PopUpController.h"
#include "support/TestWorld.h"

namespace brim {

class StoreFixture : public TestWorld {
 public:
  StoreFixture() {
    RegisterGameComponents();
    GameObject* menu = Create("Menu");
    ui = menu->AddComponent<UIManager>();
    GameObject* pop = Create("PopUp");
    GameObject* blocker = Create("Blocker", pop);
    popUp = pop->AddComponent<PopUpController>();
    popUp->blocker = blocker;
    popUp->popUpText = Create("Message", pop)->AddComponent<Text>();
    popUp->popupTitle = Create("Title", pop)->AddComponent<Text>();
    popUp->popUpText->SetText("-");
    popUp->popupTitle->SetText("-");
    Frames(1);
  }
  Services& services() { return engine().System<Services>(); }
  int tokens() { return prefs().GetInt(PrefKeys::PrefTokens, 0); }
  int credits() { return prefs().GetInt(PrefKeys::PrefCredits, 0); }
  std::string title() { return popUp->popupTitle->text(); }
  std::string message() { return popUp->popUpText->text(); }

  UIManager* ui = nullptr;
  PopUpController* popUp = nullptr;
};

}  // namespace brim
