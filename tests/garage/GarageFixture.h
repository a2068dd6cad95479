#pragma once
// A small garage built in code: four catalogue cars (two free, one for credits, one for
// tokens), their turntable models and row buttons, the stat bars, one tuning screen's
// widgets, the pop-up, the sound manager and the menu's header. Headless, fixed frame delta.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "garage/CarCatalogue.h"
#include "garage/CarData.h"
#include "garage/CarUIController.h"
#include "garage/CarUpgradeManager.h"
#include "garage/RotateOnDrag.h"
#include "garage/UpgradeTextDetails.h"
#include "platform/audio/SilentAudioBackend.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIImage.h"
#include "support/TestWorld.h"

namespace brim {

class ScrollRect;
class UIManager;

class GarageFixture : public ::testing::Test {
 protected:
  struct CarSpec {
    std::string id;
    bool locked = false;
    int cost = 0;
    bool tokens = false;
    int stage = 0;
  };
  // A: free, B: free, C: 500 credits, D: 300 tokens.
  static std::vector<CarSpec> DefaultCars();
  static nlohmann::json CatalogueJson(const std::vector<CarSpec>& cars);

  void SetUp() override;
  void TearDown() override;
  // Builds everything; call after adjusting prefs (the garage reads them on its first frame).
  void Build(const std::vector<CarSpec>& cars = DefaultCars());

  int clicks() const;
  void ClearAudio();
  std::string popUpTitle() const;
  std::string popUpMessage() const;
  int credits() { return w.prefs().GetInt("credits", 0); }
  int tokens() { return w.prefs().GetInt("token", 0); }
  CarData& car(int i) { return *manager->carData[i]; }
  bool modelShown(int i) const { return models[i]->activeSelf(); }
  // Runs past the 0.5 s stat and preview animations.
  void Settle() { w.Run(0.6f); }

  TestWorld w;
  SilentAudioBackend* audio = nullptr;
  GameObject* root = nullptr;
  CarUpgradeManager* manager = nullptr;
  CarUIController* ui = nullptr;
  UpgradeTextDetails* details = nullptr;
  RotateOnDrag* turntable = nullptr;
  UIManager* menu = nullptr;
  ScrollRect* row = nullptr;
  std::vector<GameObject*> models, carButtons, borders;
  GameObject *leftArrow = nullptr, *rightArrow = nullptr, *selectButton = nullptr, *lockOverlay = nullptr;
  Button *previous = nullptr, *next = nullptr;
  GameObject* purchaseBlock = nullptr;
  GameObject* camera = nullptr;
  GameObject* overlayButton = nullptr;  // a widget over the middle of the screen

 private:
  std::vector<GameObject*> built_;
  bool soundBuilt_ = false;
};

}  // namespace brim
