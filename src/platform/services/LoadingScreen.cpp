#include "platform/services/LoadingScreen.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace brim {

void LoadingScreen::Describe(Fields& f) {
  f.Field("screen", screen);
  f.Field("progressBar", progressBar);
  f.Field("progressText", progressText);
  f.Field("objectsPerFrame", objectsPerFrame);
  f.Field("minimumSeconds", minimumSeconds);
}

void LoadingScreen::Methods(MethodTable& m) {
  m.AddString("LoadScene", [this](const std::string& name) { LoadScene(name); });
}

bool LoadingScreen::LoadScene(const std::string& name) {
  if (!waiting_.empty() && name == waiting_) {  // prepared, not begun: begin now
    waiting_.clear();
    if (!Begin(name)) return false;
    requested_ = true;
    ShowScreen();
    return true;
  }
  if (build_ && !requested_ && name == name_) {  // prepared: finish what is left
    requested_ = true;
    if (build_->done()) {
      Log::Info("Loading screen: '{}' was built ahead in {} frames", name_, buildFrames_);
      engine().ActivateBuilt(std::move(build_));
      return true;
    }
    ShowScreen();
    return true;
  }
  if (build_) {
    Log::Warning("Loading screen: already loading '{}', '{}' is ignored", name_, name);
    return false;
  }
  if (!Begin(name)) return false;
  requested_ = true;
  ShowScreen();
  return true;
}

bool LoadingScreen::Prepare(const std::string& name) {
  if (build_ || !waiting_.empty()) {
    Log::Warning("Loading screen: already loading '{}', '{}' is ignored", name_, name);
    return false;
  }
  const auto& table = engine().sceneTable();
  if (std::none_of(table.begin(), table.end(), [&](const SceneEntry& e) { return e.name == name; })) {
    Log::Error("Scene '{}' is not in the scene table", name);
    return false;
  }
  // Reading the scene file takes a while: the frame asked in and the next (the running
  // scene's first picture, at a start) go first.
  waiting_ = name;
  name_ = name;
  requested_ = false;
  startedFrame_ = engine().time().frameCount + 1;
  return true;
}

bool LoadingScreen::Begin(const std::string& name) {
  build_ = engine().BuildSceneInSteps(name);
  if (!build_) return false;
  name_ = name;
  requested_ = false;
  shown_ = false;
  buildFrames_ = 0;
  // Asked for this frame: the first step comes with the next.
  startedFrame_ = engine().time().frameCount;
  return true;
}

void LoadingScreen::ShowScreen() {
  shown_ = true;
  // Wall-clock time: a stalled frame (a first draw, say) counts in full, and a paused
  // game does not hold the switch.
  startedAt_ = engine().time().realtimeSinceStartup;
  // The screen goes up before any more work, so its first frame is drawn at once.
  if (GameObject* s = screen.get()) s->SetActive(true);
  Show(build_->progress());
}

void LoadingScreen::Update() {
  if (!waiting_.empty() && engine().time().frameCount > startedFrame_) {
    const std::string name = std::exchange(waiting_, {});
    Begin(name);
    return;
  }
  if (!build_) return;
  if (engine().time().frameCount == startedFrame_) return;  // asked for this frame: start with the next
  if (!build_->done()) {
    build_->Step(objectsPerFrame);
    ++buildFrames_;
    if (shown_) Show(build_->progress());
  }
  if (!requested_ || !build_->done()) return;
  if (shown_ && engine().time().realtimeSinceStartup - startedAt_ + 1e-6 < minimumSeconds) return;
  Log::Info("Loading screen: '{}' built in {} frames", name_, buildFrames_);
  engine().ActivateBuilt(std::move(build_));
}

void LoadingScreen::Show(float share) {
  progress_ = share;
  if (UIImage* bar = progressBar.get()) bar->SetFillAmount(share);
  if (Text* t = progressText.get()) t->SetText(fmt::format("{}%", static_cast<int>(std::floor(share * 100.0f))));
}

}  // namespace brim
