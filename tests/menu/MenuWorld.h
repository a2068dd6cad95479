#pragma once
// The real menu scenes, headless: the shipped scene files with an empty stand-in for the race
// scene, so a race start can be followed to its scene load without building a race.
//
//   MenuWorld m("UI", [](Prefs& p) { p.SetInt("storyProgress", 15); });
//   m.ui->NavigateToCareer(); m.Settle();
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/App.h"
#include "menu/UIManager.h"
#include "platform/audio/AudioClips.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SilentAudioBackend.h"
#include "platform/engine/Engine.h"
#include "support/TestWorld.h"

namespace brim::menutest {

inline void RegisterScenes(Engine& e) {
  RegisterGameComponents();
  e.RegisterScene({0, "Boot", "scenes/boot.json", nullptr});
  e.RegisterScene({1, "UI", "scenes/menu.json", nullptr});
  e.RegisterScene({2, "Race", "", [](Scene&) {}});
  e.RegisterScene({3, "UI Garage Only", "scenes/menu_garage.json", nullptr});
}

struct MenuWorld {
  TestWorld w;
  UIManager* ui = nullptr;

  explicit MenuWorld(const std::string& scene = "UI", const std::function<void(Prefs&)>& profile = {}) {
    RegisterScenes(w.engine());
    if (profile) profile(w.prefs());
    EXPECT_TRUE(w.engine().LoadSceneNow(scene)) << w.log().Dump();
    ui = w.engine().FindObjectOfType<UIManager>();
    EXPECT_NE(ui, nullptr) << w.log().Dump();
    w.Frames(1);  // the menu's first frame
  }
  Engine& e() { return w.engine(); }
  // Past the swap delay of a move.
  void Settle() { w.Run(0.1f); }
  int clicks() { return e().System<AudioSystem>().silent()->Count(AudioCall::Kind::Play, AudioClips::kButtonClick); }
  const std::string& scene() { return e().activeScene().name(); }
};

}  // namespace brim::menutest
