#pragma once
// Desktop bindings in one table: which SDL key is which engine key, what it is for, and which
// keys and gamepad buttons the front end acts on itself (back, screenshot, frame-time overlay,
// fullscreen, camera). The driving keys are the vehicle kit's (its controller buttons and the
// input axes read them from the engine's input), so the table only names them; a test holds
// the two together.
#include <SDL_gamecontroller.h>
#include <SDL_scancode.h>

#include <optional>
#include <span>

#include "platform/engine/Input.h"

namespace brim {

enum class FrontendAction { None, Back, Screenshot, FrameOverlay, Fullscreen, Camera };

struct KeyBinding {
  SDL_Scancode scancode;
  Key key;
  FrontendAction action = FrontendAction::None;
  const char* purpose = "";  // what the game does with it, for help screens and the log
};

struct PadBinding {
  SDL_GameControllerButton button;
  PadButton pad;
  FrontendAction action = FrontendAction::None;
  const char* purpose = "";
};

class KeyBindings {
 public:
  static std::span<const KeyBinding> Keys();
  static std::span<const PadBinding> PadButtons();

  // Unknown for keys the game has no name for.
  static Key KeyFor(SDL_Scancode scancode);
  static FrontendAction ActionFor(Key key);
  static std::optional<PadButton> PadButtonFor(SDL_GameControllerButton button);
  static FrontendAction ActionFor(PadButton button);
  static std::optional<PadAxis> PadAxisFor(SDL_GameControllerAxis axis);
  // Sticks read -1..1 (up and left negative, as SDL reports them), triggers 0..1.
  static float AxisValue(PadAxis axis, int raw);
  static const char* PurposeOf(Key key);
};

}  // namespace brim
