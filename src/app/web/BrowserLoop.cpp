// The browser build's main loop and the page's ways into the game: one frame per animation
// callback, saving when the tab is hidden, typing from the phone's keyboard and tilt steering.
#ifdef __EMSCRIPTEN__
#include <SDL.h>
#include <emscripten.h>

#include <cstring>
#include <string>

#include "app/GameApp.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Storage.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/UIPath.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/ControllerSettings.h"
#include "platform/vehicle/InputManager.h"
#include "profile/PrefKeys.h"
#include "race/GamePlayController.h"
#include "race/GamePlayModel.h"

// The page shows its text box (and so the phone's keyboard) while a name field is being edited.
EM_JS(void, brim_page_text_entry, (int on), {
  if (Module["brimTextEntry"]) Module["brimTextEntry"](!!on);
});
// The page starts listening to the tilt sensor (asking for it where the browser wants that).
EM_JS(void, brim_page_want_tilt, (int on), {
  if (Module["brimWantTilt"]) Module["brimWantTilt"](!!on);
});

namespace brim {
namespace {
constexpr int kTiltScheme = 1;  // the settings' controller type that steers by tilt
GameApp* g_app = nullptr;
bool g_textEntry = false;
bool g_tiltWanted = false;
float g_tilt = 0.0f;

bool EditingText(Engine& e) {
  auto* field = dynamic_cast<InputField*>(e.System<UIEventSystem>().selected());
  return field && field->isFocused();
}

void BeforeFrame(Engine& e) {
  if (const bool editing = EditingText(e); editing != g_textEntry) {
    g_textEntry = editing;
    brim_page_text_entry(editing);
  }
  // Wanted from the moment the scheme is chosen, not only once a race runs with it: iOS asks
  // the player on a tap, and the taps on the way into the race are the ones to ask on.
  const ControllerSettings& cs = e.System<ControllerSettings>();
  const bool tilt = (cs.mobileController && cs.mode == MobileControllerMode::Gyro) ||
                    e.prefs().GetInt(PrefKeys::PrefSettingsControllerType, 0) == kTiltScheme;
  if (tilt != g_tiltWanted) {
    g_tiltWanted = tilt;
    brim_page_want_tilt(tilt);
  }
  if (tilt) e.System<InputManager>().SetAnalogSteer(g_tilt);
}

void OneFrame(void* arg) {
  auto* app = static_cast<GameApp*>(arg);
  BeforeFrame(app->engine());
  if (app->Frame()) return;
  emscripten_cancel_main_loop();
  const int rc = app->Finish();
  g_app = nullptr;
  delete app;
  emscripten_force_exit(rc);
}

// The player's car in the race being played, or null.
CarController* PlayerCar() {
  GamePlayController* g = GamePlayController::Instance;
  GamePlayModel* m = g ? g->gamePlayModel.get() : nullptr;
  GameObject* car = m ? m->CurrentPlayerCar.get() : nullptr;
  return car ? car->GetComponent<CarController>() : nullptr;
}

void PushKey(SDL_Scancode code, SDL_Keycode sym) {
  for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
    SDL_Event ev{};
    ev.type = type;
    ev.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    ev.key.keysym.scancode = code;
    ev.key.keysym.sym = sym;
    SDL_PushEvent(&ev);
  }
}
}  // namespace

void RunInBrowser(GameApp* app) {
  g_app = app;
  emscripten_set_main_loop_arg(OneFrame, app, 0, 1);
}

}  // namespace brim

extern "C" {

// The tab is going away or out of sight: what is not saved yet is saved now.
EMSCRIPTEN_KEEPALIVE void brim_web_save() {
  if (brim::g_app) brim::g_app->engine().prefs().Save();
}

// Text typed into the page's text box, as if typed on a keyboard.
EMSCRIPTEN_KEEPALIVE void brim_web_text(const char* utf8) {
  if (!utf8) return;
  // SDL's text events hold up to 31 bytes; longer input goes in pieces cut between characters.
  const size_t n = std::strlen(utf8);
  size_t at = 0;
  while (at < n) {
    size_t len = std::min<size_t>(n - at, SDL_TEXTINPUTEVENT_TEXT_SIZE - 1);
    while (len > 0 && at + len < n && (static_cast<unsigned char>(utf8[at + len]) & 0xC0) == 0x80) --len;
    if (len == 0) break;
    SDL_Event ev{};
    ev.type = SDL_TEXTINPUT;
    std::memcpy(ev.text.text, utf8 + at, len);
    SDL_PushEvent(&ev);
    at += len;
  }
}

// Keys of the page's text box that edit rather than type: 1 Backspace, 2 Enter, 3 Escape.
EMSCRIPTEN_KEEPALIVE void brim_web_key(int which) {
  switch (which) {
    case 1: brim::PushKey(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE); break;
    case 2: brim::PushKey(SDL_SCANCODE_RETURN, SDLK_RETURN); break;
    case 3: brim::PushKey(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE); break;
    default: break;
  }
}

// For the page's test driver, which taps the game like a player: where a widget's centre is on
// the canvas, as "x y width height" in the game's screen pixels (the last two the screen's), or
// "" when it is not on screen; and the scene being played.
EMSCRIPTEN_KEEPALIVE const char* brim_web_locate(const char* path) {
  static std::string answer;
  answer.clear();
  if (!brim::g_app || !path) return answer.c_str();
  brim::Engine& e = brim::g_app->engine();
  brim::GameObject* o = e.Find(path);
  glm::vec2 p;
  if (o && o->activeInHierarchy() && brim::UIPath::ScreenCenter(o, &p))
    answer = std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(e.screen().width) + " " +
             std::to_string(e.screen().height);
  return answer.c_str();
}

// What a tap at this point of the game's screen would reach (its object's name), "" for nothing.
EMSCRIPTEN_KEEPALIVE const char* brim_web_hit(float x, float y) {
  static std::string answer;
  answer.clear();
  if (!brim::g_app) return answer.c_str();
  if (brim::GameObject* o = brim::g_app->engine().System<brim::UIEventSystem>().HitTest({x, y})) answer = o->name;
  return answer.c_str();
}

// Whether the screen takes taps now (1), or something holds them (an opening curtain: 0);
// and how many clicks have landed so far, so the driver sees a tap that went nowhere.
EMSCRIPTEN_KEEPALIVE int brim_web_open() {
  return brim::g_app && !brim::g_app->engine().System<brim::UIEventSystem>().inputHeld() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE double brim_web_clicks() {
  return brim::g_app ? static_cast<double>(brim::g_app->engine().System<brim::UIEventSystem>().clickCount()) : 0.0;
}

EMSCRIPTEN_KEEPALIVE const char* brim_web_scene() {
  static std::string answer;
  answer = brim::g_app ? brim::g_app->engine().activeScene().name() : "";
  return answer.c_str();
}

// The player's car's speed in km/h (0 outside a race), and a stored profile value as text.
EMSCRIPTEN_KEEPALIVE double brim_web_speed() {
  const brim::CarController* cc = brim::PlayerCar();
  return cc ? static_cast<double>(cc->currentSpeed()) : 0.0;
}

EMSCRIPTEN_KEEPALIVE const char* brim_web_pref(const char* key) {
  static std::string answer;
  answer.clear();
  if (!brim::g_app || !key) return answer.c_str();
  const brim::Prefs& prefs = brim::g_app->engine().prefs();
  if (prefs.HasKey(key)) answer = prefs.GetString(key, std::to_string(prefs.GetInt(key, 0)));
  return answer.c_str();
}

// The steering the player's car took in its latest step, -1 .. 1 (0 outside a race).
EMSCRIPTEN_KEEPALIVE double brim_web_steer() {
  const brim::CarController* cc = brim::PlayerCar();
  return cc ? static_cast<double>(cc->appliedInputs().steer) : 0.0;
}

// How far a scroll view is scrolled across, 0 .. 1; -1 when there is none at `path`.
EMSCRIPTEN_KEEPALIVE double brim_web_scroll(const char* path) {
  brim::GameObject* o = brim::g_app && path ? brim::g_app->engine().Find(path) : nullptr;
  auto* sr = o ? o->GetComponent<brim::ScrollRect>() : nullptr;
  return sr ? static_cast<double>(sr->horizontalNormalizedPosition()) : -1.0;
}

// Steering from the tilt sensor, -1 (left) .. 1 (right).
EMSCRIPTEN_KEEPALIVE void brim_web_tilt(float steer) {
  brim::g_tilt = steer < -1.0f ? -1.0f : (steer > 1.0f ? 1.0f : steer);
}
}
#endif
