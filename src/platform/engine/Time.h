#pragma once
// Frame timing. deltaTime is the capped unscaled delta times the time scale.
namespace brim {

struct Time {
  float timeScale = 1.0f;
  float deltaTime = 0.0f;
  float unscaledDeltaTime = 0.0f;
  double time = 0.0;            // scaled seconds since start
  double unscaledTime = 0.0;    // unscaled seconds since start
  double realtimeSinceStartup = 0.0;
  float fixedDeltaTime = 1.0f / 120.0f;
  float maximumDeltaTime = 0.1f;  // a stall never advances more than this in one frame
  long frameCount = 0;
};

}  // namespace brim
