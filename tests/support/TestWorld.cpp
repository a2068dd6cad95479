/*
 * Owns a test's engine and advances it by duration.
 */
#include "support/TestWorld.h"

#include <cmath>

namespace brim {

TestWorld::TestWorld() : engine_(std::make_unique<Engine>()) {
  Log::SetConsoleLevel(LogLevel::Error);
}

TestWorld::~TestWorld() = default;

void TestWorld::Run(float seconds, float dt) {
  // Rounding turns a quotient of 59.9999 into 60 frames; truncation would give 59.
  int frames = static_cast<int>(std::lround(seconds / dt));
  engine_->RunFrames(frames, dt);
}

}  // namespace brim
