/*
 * Feeds SDL events into the engine's Input state, one per call to Handle. Pad presses return their
 * action at once, while key actions come from TakeKeyActions, which compares the engine's key
 * state with the keys held at its previous call, so it belongs after a frame's events. Open pads
 * are kept by instance id in pads_, and events from other pads are dropped. Touches are split
 * between one pointer finger and extra fingers, and losing focus ends the pointer finger's hold.
 */
#include "platform/render/SdlInput.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace brim {

SdlInput::PadPort SdlInput::SdlPads() {
  PadPort p;
  p.open = [](int deviceIndex) {
    // Joysticks that SDL has no controller mapping for are turned down here, without a warning.
    if (!SDL_IsGameController(deviceIndex)) return -1;
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) {
      Log::Warning("Game controller {} could not be opened: {}", deviceIndex, SDL_GetError());
      return -1;
    }
    Log::Info("Game controller connected: {}", SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "unnamed");
    // Later button, axis and removal events name the pad by instance id; a device index can shift
    // as devices come and go.
    return static_cast<int>(SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)));
  };
  p.close = [](int instanceId) {
    // The lookup gives null for an id that is no longer open, which makes closing it a no-op.
    if (SDL_GameController* c = SDL_GameControllerFromInstanceID(instanceId)) SDL_GameControllerClose(c);
  };
  return p;
}

SdlInput::SdlInput(Engine& engine, PadPort pads) : engine_(engine), port_(std::move(pads)) {}

SdlInput::~SdlInput() {
  // With the SDL port this calls into SDL, so the object has to go before SDL shuts down.
  for (int id : pads_)
    if (port_.close) port_.close(id);
}

void SdlInput::SetWindowSize(int width, int height) {
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
}

void SdlInput::OpenConnectedPads() {
  for (int i = 0; i < SDL_NumJoysticks(); ++i) PadAdded(i);
}

FrontendAction SdlInput::Handle(const SDL_Event& ev) {
  Input& in = engine_.input();
  FrontendAction action = FrontendAction::None;
  switch (ev.type) {
    case SDL_QUIT: quit_ = true; break;
    case SDL_WINDOWEVENT:
      if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) Focus(true);
      else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Focus(false);
      else if (ev.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
      break;
    case SDL_KEYDOWN: Key(ev.key, true); break;
    case SDL_KEYUP: Key(ev.key, false); break;
    case SDL_TEXTINPUT: in.TypeText(ev.text.text); break;
    case SDL_MOUSEWHEEL:
      if (ev.wheel.which != SDL_TOUCH_MOUSEID) {
        // Flipped means the system has reversed the wheel values; the sign undoes that, so a
        // flipped y of 2 is passed on as -2.
        const float flip = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        in.AddScroll({static_cast<float>(ev.wheel.x) * flip, static_cast<float>(ev.wheel.y) * flip});
      }
      break;
    // Touches arrive as finger events; SDL's mouse copies of them are skipped so a tap counts once.
    case SDL_MOUSEMOTION:
      if (ev.motion.which != SDL_TOUCH_MOUSEID) in.SetPointer({static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)});
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT) {
        // Position first, so the press or release takes effect where the click happened and not at
        // the last motion.
        in.SetPointer({static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)});
        in.SetPointerButton(ev.type == SDL_MOUSEBUTTONDOWN);
      }
      break;
    case SDL_FINGERDOWN: {
      // SDL gives fingers as fractions of the window: at 1280 by 720, a touch at (0.5, 0.25)
      // becomes (640, 180).
      const glm::vec2 at{ev.tfinger.x * static_cast<float>(width_), ev.tfinger.y * static_cast<float>(height_)};
      if (!fingerDown_) {
        fingerDown_ = true;
        finger_ = ev.tfinger.fingerId;
        in.SetPointer(at);
        in.SetPointerButton(true);
      } else {
        in.SetExtraFinger(ev.tfinger.fingerId, at);  // a second finger: the driving controls take it
      }
      break;
    }
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      const glm::vec2 at{ev.tfinger.x * static_cast<float>(width_), ev.tfinger.y * static_cast<float>(height_)};
      // When the pointer finger lifts, fingers still down stay extra ones; the next new touch
      // becomes the pointer.
      if (fingerDown_ && ev.tfinger.fingerId == finger_) {
        in.SetPointer(at);
        if (ev.type == SDL_FINGERUP) {
          in.SetPointerButton(false);
          fingerDown_ = false;
        }
      } else if (ev.type == SDL_FINGERUP) {
        in.ReleaseExtraFinger(ev.tfinger.fingerId);
      } else {
        in.SetExtraFinger(ev.tfinger.fingerId, at);
      }
      break;
    }
    // Here SDL puts a device index in which, but an instance id in the removal event below.
    case SDL_CONTROLLERDEVICEADDED: PadAdded(ev.cdevice.which); break;
    case SDL_CONTROLLERDEVICEREMOVED: PadRemoved(ev.cdevice.which); break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (OwnsPad(ev.cbutton.which))
        if (auto b = KeyBindings::PadButtonFor(static_cast<SDL_GameControllerButton>(ev.cbutton.button))) {
          const bool down = ev.type == SDL_CONTROLLERBUTTONDOWN;
          in.SetPadButton(*b, down);
          if (down) action = KeyBindings::ActionFor(*b);
        }
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (OwnsPad(ev.caxis.which))
        if (auto a = KeyBindings::PadAxisFor(static_cast<SDL_GameControllerAxis>(ev.caxis.axis)))
          in.SetPadAxis(*a, KeyBindings::AxisValue(*a, ev.caxis.value));
      break;
    default: break;
  }
  return action;
}

void SdlInput::Key(const SDL_KeyboardEvent& k, bool down) {
  const brim::Key key = KeyBindings::KeyFor(k.keysym.scancode);
  // A held key repeats at the system's rate (editing keys, moving through a menu); what is
  // held does not change.
  if (down && k.repeat) {
    // Only the repeat is passed on; SetKey is skipped because the key is already down.
    engine_.input().PressKey(key, true);
    return;
  }
  engine_.input().SetKey(key, down);
}

// Reports a key once per hold. Pressed in frame 1, it is not yet in actionKeysHeld_, so its action
// is returned and the key remembered; still down in frame 2, it gives nothing; released in frame
// 3, it is forgotten, and the next press counts again.
std::vector<FrontendAction> SdlInput::TakeKeyActions() {
  std::vector<FrontendAction> out;
  const Input& in = engine_.input();
  for (const KeyBinding& b : KeyBindings::Keys()) {
    if (b.action == FrontendAction::None) continue;
    const bool was = std::find(actionKeysHeld_.begin(), actionKeysHeld_.end(), b.key) != actionKeysHeld_.end();
    // A press this frame counts even if released again before we looked; a held key once.
    if (in.GetKeyDown(b.key) || (in.GetKey(b.key) && !was)) {
      if (!was) out.push_back(b.action);
    }
    // Erasing before adding keeps a held key in the list once, however many frames it stays down.
    std::erase(actionKeysHeld_, b.key);
    if (in.GetKey(b.key)) actionKeysHeld_.push_back(b.key);
  }
  return out;
}

void SdlInput::Focus(bool focused) {
  // The initial -1 equals neither 0 nor 1, so the first focus event is delivered whichever way it
  // goes.
  if (focused_ == static_cast<int>(focused)) return;
  focused_ = focused;
  if (!focused) {
    // Keys released while another window has focus never reach us; let go of everything.
    engine_.input().ReleaseAll();
    // The finger's lift may never arrive, and a stale flag would turn the next touch into an extra
    // finger instead of the pointer.
    fingerDown_ = false;
  }
  engine_.NotifyFocus(focused);
}

bool SdlInput::OwnsPad(int instanceId) const {
  return std::find(pads_.begin(), pads_.end(), instanceId) != pads_.end();
}

void SdlInput::PadAdded(int deviceIndex) {
  if (!port_.open) return;
  const int id = port_.open(deviceIndex);
  if (id < 0) return;
  // SDL counts each opening of the same controller, so a second one needs its own close or the pad
  // would stay open after removal.
  if (OwnsPad(id)) {
    // Already open (reported at start-up and again as an event): drop the extra reference.
    if (port_.close) port_.close(id);
    return;
  }
  pads_.push_back(id);
  engine_.input().SetPadConnected(true);
}

void SdlInput::PadRemoved(int instanceId) {
  if (!OwnsPad(instanceId)) return;
  std::erase(pads_, instanceId);
  if (port_.close) port_.close(instanceId);
  // All pads write to one shared state, so it is reset only when the last is gone; otherwise a
  // button held while unplugging would stay down.
  if (!pads_.empty()) return;
  Input& in = engine_.input();
  in.SetPadConnected(false);
  for (int b = 0; b < static_cast<int>(PadButton::Count); ++b) in.SetPadButton(static_cast<PadButton>(b), false);
  for (int a = 0; a < static_cast<int>(PadAxis::Count); ++a) in.SetPadAxis(static_cast<PadAxis>(a), 0.0f);
  Log::Info("Game controller disconnected");
}

}  // namespace brim
