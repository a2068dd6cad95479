#pragma once
// A headless engine for tests: in-memory store, log capture, fixed frame delta.
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace brim {

class TestWorld {
 public:
  TestWorld();
  ~TestWorld();
  Engine& engine() { return *engine_; }
  Prefs& prefs() { return engine_->prefs(); }
  LogCapture& log() { return log_; }
  // Steps frames of `dt` (default 1/60 s) covering `seconds` of unscaled time.
  void Run(float seconds, float dt = 1.0f / 60.0f);
  void Frames(int n, float dt = 1.0f / 60.0f) { engine_->RunFrames(n, dt); }
  GameObject* Create(const std::string& name, GameObject* parent = nullptr) {
    return engine_->CreateObject(name, parent);
  }

 private:
  LogCapture log_;
  std::unique_ptr<Engine> engine_;
};

}  // namespace brim
