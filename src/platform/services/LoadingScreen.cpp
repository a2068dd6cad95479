#include "platform/services/LoadingScreen.h"

#include <cmath>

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
  if (build_) {
    Log::Warning("Loading screen: already loading '{}', '{}' is ignored", name_, name);
    return false;
  }
  build_ = engine().BuildSceneInSteps(name);
  if (!build_) return false;
  name_ = name;
  // Wall-clock time: a stalled frame (a first draw, say) counts in full, and a paused
  // game does not hold the switch.
  startedAt_ = engine().time().realtimeSinceStartup;
  buildFrames_ = 0;
  // The screen goes up at 0 before any work, so its first frame is drawn at once.
  startedFrame_ = engine().time().frameCount;
  if (GameObject* s = screen.get()) s->SetActive(true);
  Show(0.0f);
  return true;
}

void LoadingScreen::Update() {
  if (!build_) return;
  if (engine().time().frameCount == startedFrame_) return;  // asked for this frame: start with the next
  if (!build_->done()) {
    build_->Step(objectsPerFrame);
    ++buildFrames_;
    Show(build_->progress());
  }
  if (!build_->done() || engine().time().realtimeSinceStartup - startedAt_ + 1e-6 < minimumSeconds) return;
  Log::Info("Loading screen: '{}' built in {} frames", name_, buildFrames_);
  engine().ActivateBuilt(std::move(build_));
}

void LoadingScreen::Show(float share) {
  progress_ = share;
  if (UIImage* bar = progressBar.get()) bar->SetFillAmount(share);
  if (Text* t = progressText.get()) t->SetText(fmt::format("{}%", static_cast<int>(std::floor(share * 100.0f))));
}

}  // namespace brim
