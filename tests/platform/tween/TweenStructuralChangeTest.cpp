// The structural-change matrix with a tween's callback as the hook: tweens run after the
// routines, inside the engine's frame, so every change must be as safe from there.
#include <gtest/gtest.h>

#include "platform/tween/TweenManager.h"
#include "support/StructuralChange.h"

namespace brim {
namespace {

using namespace structural;

class TweenStructuralChangeTest : public ::testing::TestWithParam<Case> {};

TEST_P(TweenStructuralChangeTest, HookActionIsSafeAndCallsStayExact) {
  Arming arming;
  arming.atStart = [](Actor& a) {
    // Two frames on; the call dies with the actor.
    a.engine().System<TweenManager>().DelayedCall(0.02f, [&a] { a.At(Hook::TweenCallback); }).SetTarget(&a);
  };
  RunCase(GetParam().hook, GetParam().action, GetParam().ending, arming);
}

INSTANTIATE_TEST_SUITE_P(HooksTimesActions, TweenStructuralChangeTest,
                         ::testing::ValuesIn(CasesFor({Hook::TweenCallback})), NameCase{});

}  // namespace
}  // namespace brim
