#pragma once
// Turns SDL events into the engine's input: keys through the binding table, the mouse and the
// primary finger as the pointer (screen pixels, the window's coordinates), typed text, backspace
// and enter into the UI event system, focus changes into OnApplicationFocus, and game
// controllers (plugged in or out at any time) into the pad state. Keys and pad buttons the
// front end acts on itself (back, screenshot, overlay, fullscreen, camera) come back as actions.
#include <SDL.h>

#include <functional>
#include <vector>

#include "platform/render/KeyBindings.h"

namespace brim {

class Engine;

class SdlInput {
 public:
  // Opening and closing controllers goes through these, so tests can plug pads without
  // hardware. open gets a device index and returns the new pad's instance id, or -1.
  struct PadPort {
    std::function<int(int deviceIndex)> open;
    std::function<void(int instanceId)> close;
  };
  static PadPort SdlPads();

  explicit SdlInput(Engine& engine, PadPort pads = SdlPads());
  ~SdlInput();
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  // The window's size in screen coordinates, for finger positions (SDL gives them as 0..1).
  void SetWindowSize(int width, int height);
  // Applies one event. Pad buttons the front end acts on come back at once; keys come back
  // through TakeKeyActions.
  FrontendAction Handle(const SDL_Event& event);
  // Actions of the bound keys that went down since the last call, whether typed (SDL events)
  // or held by an automation script through the engine's input. Call once per frame.
  std::vector<FrontendAction> TakeKeyActions();
  // Pads already plugged in when the game starts (SDL also reports them as added events).
  void OpenConnectedPads();

  bool quitRequested() const { return quit_; }
  int padCount() const { return static_cast<int>(pads_.size()); }

 private:
  void Key(const SDL_KeyboardEvent& k, bool down);
  void Focus(bool focused);
  void PadAdded(int deviceIndex);
  void PadRemoved(int instanceId);
  bool OwnsPad(int instanceId) const;

  Engine& engine_;
  PadPort port_;
  std::vector<int> pads_;  // open controllers' instance ids
  SDL_FingerID finger_ = 0;  // the touch that drives the pointer
  bool fingerDown_ = false;
  int focused_ = -1;  // last focus delivered: -1 none yet
  std::vector<brim::Key> actionKeysHeld_;
  int width_ = 1, height_ = 1;
  bool quit_ = false;
};

}  // namespace brim
