/*
 * Builds the parts a menu test needs in code, without loading a scene. SpawnSoundManager makes a
 * one-off prefab whose three child sources feed the manager's references, and the clicks they play
 * are recorded by the engine's silent audio backend, which ClickCounter reads and clears. The
 * widget makers create an object under an optional parent; MakeTab builds on them and returns the
 * object itself, which is what LabelColor and Sprite take.
 */
#pragma once
// Small pieces the settings, pause and achievements tests share: a sound manager whose
// clicks are counted, and widgets made in code.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "platform/audio/AudioClips.h"
#include "platform/audio/AudioComponents.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SilentAudioBackend.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneFile.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIImage.h"
#include "presentation/SoundManager.h"

namespace brim::settingstest {

inline SoundManager* SpawnSoundManager(Engine& e) {
  // Both registrations come before Instantiate, because the prefab names its component types by
  // string.
  AudioComponents::Register();
  ComponentRegistry::Register<SoundManager>();
  auto p = std::make_shared<Prefab>();
  p->path = "test/SoundManager.json";
  p->doc = nlohmann::json::parse(R"({
    "name": "SoundManager",
    "components": [{"type": "SoundManager",
                    "BackgroundMusic": {"ref": "./Music"}, "ButtonClickSound": {"ref": "./Click"},
                    "TypingSound": {"ref": "./Typing"}}],
    "children": [
      {"name": "Music", "components": [{"type": "AudioSource", "clip": "Music", "loop": true}]},
      {"name": "Click", "components": [{"type": "AudioSource", "clip": "ButtonClick", "playOnAwake": false}]},
      {"name": "Typing", "components": [{"type": "AudioSource", "clip": "TypingTick", "playOnAwake": false}]}]})");
  GameObject* o = e.Instantiate(p);
  return o ? o->GetComponent<SoundManager>() : nullptr;
}

// Clicks played since the last Reset().
struct ClickCounter {
  Engine& e;
  // silent() is used without a null check, so the engine must still be on its silent backend; once
  // UseSdlMixer has succeeded it returns null.
  int Count() const { return e.System<AudioSystem>().silent()->Count(AudioCall::Kind::Play, AudioClips::kButtonClick); }
  // Clears the backend's own record, so every counter on the same engine starts again from zero.
  void Reset() { e.System<AudioSystem>().silent()->Clear(); }
};

inline Text* MakeText(Engine& e, const std::string& name, GameObject* parent = nullptr) {
  return e.CreateObject(name, parent)->AddComponent<Text>();
}
inline Button* MakeButton(Engine& e, const std::string& name, GameObject* parent = nullptr) {
  return e.CreateObject(name, parent)->AddComponent<Button>();
}
inline Slider* MakeSlider(Engine& e, const std::string& name, GameObject* parent = nullptr) {
  return e.CreateObject(name, parent)->AddComponent<Slider>();
}
// A settings tab: an image with a text label as its first child.
inline GameObject* MakeTab(Engine& e, const std::string& name, GameObject* parent = nullptr) {
  GameObject* tab = e.CreateObject(name, parent);
  tab->AddComponent<UIImage>();
  // The label must stay the first child: LabelColor reads children().front() and expects a Text
  // there.
  MakeText(e, "Label", tab);
  return tab;
}
inline Color LabelColor(GameObject* tab) { return tab->children().front()->GetComponent<Text>()->color; }
inline std::string Sprite(GameObject* tab) { return tab->GetComponent<UIImage>()->sprite; }

}  // namespace brim::settingstest
