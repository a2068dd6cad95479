#pragma once
// The loading-screen kit: loads a scene by name behind a loading screen with a real
// progress bar.
//
// LoadScene(name) shows `screen` (when set) and builds the named scene beside the running
// one, objectsPerFrame objects each frame from the next frame on; the running scene keeps
// going meanwhile (curtains, music). `progressBar` (a filled Image) and `progressText`
// ("57%") show the share of the scene's objects built so far. The scene switches at the end
// of the first frame in which it is fully built and the screen has been up minimumSeconds
// of real time (a paused game does not hold it). A second LoadScene while one is running is
// ignored (a double tap loads once); an unknown scene is logged and changes nothing.
//
// Scene file: {"type": "LoadingScreen", "screen": {"ref": "Canvas/Loading"},
//              "progressBar": {"ref": "Canvas/Loading/Bar/Fill"}, "minimumSeconds": 0.5}
// Code: scene->GetComponent<LoadingScreen>()->LoadScene("UI").
//
// Prepare(name) builds the scene the same way ahead of time with no screen shown, beginning
// two frames later (a start draws its first picture first), so a LoadScene(name) that follows
// switches at the end of its own frame when the build is done (no screen, no minimum time),
// or shows the screen for the rest of the build.
#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIImage.h"

namespace brim {

class LoadingScreen : public Component {
  BRIM_COMPONENT(LoadingScreen)

 public:
  Ref<GameObject> screen;
  Ref<UIImage> progressBar;
  Ref<Text> progressText;
  int objectsPerFrame = 40;
  float minimumSeconds = 0.5f;

  void Describe(Fields& f) override;
  void Methods(MethodTable& m) override;
  void Update() override;

  // Starts the load; false when the scene is unknown or a load is already running.
  bool LoadScene(const std::string& name);
  // Starts building `name` unseen; false when the scene is unknown or a load is running.
  bool Prepare(const std::string& name);
  bool loading() const { return build_ != nullptr && requested_; }  // a LoadScene under way
  const std::string& sceneName() const { return name_; }
  // 0..1, the share of the scene built (1 once it is built).
  float progress() const { return progress_; }
  // Frames spent building (the first build step is frame 1).
  int buildFrames() const { return buildFrames_; }

 private:
  bool Begin(const std::string& name);
  void ShowScreen();
  void Show(float share);
  std::unique_ptr<SceneBuild> build_;
  std::string name_;
  double startedAt_ = 0.0;
  float progress_ = 0.0f;
  int buildFrames_ = 0;
  long startedFrame_ = -1;
  bool requested_ = false;  // LoadScene asked for the switch (else only prepared)
  bool shown_ = false;      // the screen is up, so its minimum time counts
  std::string waiting_;     // prepared, the build not begun yet
};

}  // namespace brim
