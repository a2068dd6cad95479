#pragma once
// A bare engine with its tween manager, a float to animate and a record of what happened.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/tween/TweenManager.h"

namespace brim {

class TweenFixture : public ::testing::Test {
 protected:
  TweenFixture() : tweens(engine.System<TweenManager>()) {
    Log::SetConsoleLevel(LogLevel::Off);
    engine.time().maximumDeltaTime = 10.0f;  // let tests take big exact steps
  }

  // A tween of `value` with every write counted.
  Tween Float(float end, float duration) {
    return tweens.To(nullptr, [this] { return value; },
                     [this](float v) {
                       value = v;
                       ++writes;
                     },
                     end, duration);
  }
  void Step(float dt, int frames = 1) { engine.RunFrames(frames, dt); }
  // Callback that appends `what` to the event log.
  std::function<void()> Note(std::string what) {
    return [this, what] { events.push_back(what); };
  }

  Engine engine;
  TweenManager& tweens;
  float value = 0.0f;
  int writes = 0;
  std::vector<std::string> events;
};

}  // namespace brim
