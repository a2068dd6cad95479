// The structural-change matrix with a contact callback as the hook: trigger callbacks come
// from inside the physics step, so every change must be as safe from there.
#include <gtest/gtest.h>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "support/StructuralChange.h"

namespace brim {
namespace {

using namespace structural;

class ContactStructuralChangeTest : public ::testing::TestWithParam<Case> {};

TEST_P(ContactStructuralChangeTest, HookActionIsSafeAndCallsStayExact) {
  Arming arming;
  arming.build = [](Scene& s, GameObject* actor) {
    // The actor is a body sitting in a trigger: the first physics step reports the entry.
    auto* rb = actor->AddComponent<Rigidbody>();
    rb->bodyType = BodyType::Dynamic;
    rb->mass = 1.0f;
    rb->useGravity = false;
    actor->AddComponent<BoxCollider>()->size = {1, 1, 1};
    auto* gate = s.CreateObject("Gate")->AddComponent<BoxCollider>();
    gate->size = {4, 4, 4};
    gate->isTrigger = true;
  };
  RunCase(GetParam().hook, GetParam().action, GetParam().ending, arming);
}

INSTANTIATE_TEST_SUITE_P(HooksTimesActions, ContactStructuralChangeTest,
                         ::testing::ValuesIn(CasesFor({Hook::ContactCallback})), NameCase{});

}  // namespace
}  // namespace brim
