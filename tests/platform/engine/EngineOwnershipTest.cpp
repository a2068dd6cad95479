// Process-wide objects belong to the engine that made them: two engines in one process never
// see each other's, and nothing points at a destroyed engine.
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/ClassInstance.h"
#include "platform/engine/Engine.h"

namespace brim {
namespace {

class Boss : public Component {
 public:
  static ClassInstance<Boss> Instance;
  void Awake() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }
  void Update() override { seenInUpdate = Instance.get(); }
  Boss* seenInUpdate = nullptr;
};
ClassInstance<Boss> Boss::Instance;

TEST(EngineOwnership, CurrentIsNeverADestroyedEngine) {
  auto a = std::make_unique<Engine>();
  auto b = std::make_unique<Engine>();
  EXPECT_EQ(Engine::Current(), b.get());
  a.reset();  // the older one goes first
  EXPECT_EQ(Engine::Current(), b.get());
  b.reset();
  EXPECT_EQ(Engine::Current(), nullptr);
}

TEST(EngineOwnership, EachEngineKeepsItsOwnClassWideInstance) {
  Engine a;
  Boss* bossA = a.CreateObject("Boss")->AddComponent<Boss>();
  Engine b;
  EXPECT_EQ(Boss::Instance.get(), nullptr);  // b is current and has none
  Boss* bossB = b.CreateObject("Boss")->AddComponent<Boss>();
  EXPECT_EQ(Boss::Instance.get(), bossB);
  a.Step(1.0f / 60.0f);
  b.Step(1.0f / 60.0f);
  EXPECT_EQ(bossA->seenInUpdate, bossA);  // inside a's frame, a's instance
  EXPECT_EQ(bossB->seenInUpdate, bossB);
  {
    Engine::Scope in(a);
    EXPECT_EQ(Boss::Instance.get(), bossA);
  }
  // A destroyed instance reads null, whether or not its class cleared the slot.
  b.Destroy(bossB->gameObject());
  b.Step(1.0f / 60.0f);
  EXPECT_FALSE(Boss::Instance);
}

TEST(EngineOwnership, ListsArePerEngineAndDropTheDestroyed) {
  Engine a, b;
  Boss* inA = a.CreateObject("A")->AddComponent<Boss>();
  Boss* inB = b.CreateObject("B")->AddComponent<Boss>();
  a.System<EngineList<Boss>>().Add(inA);
  b.System<EngineList<Boss>>().Add(inB);
  EXPECT_EQ(a.System<EngineList<Boss>>().Live(), std::vector<Boss*>{inA});
  a.Destroy(inA->gameObject());
  a.Step(1.0f / 60.0f);
  EXPECT_TRUE(a.System<EngineList<Boss>>().Live().empty());
  EXPECT_EQ(b.System<EngineList<Boss>>().Live(), std::vector<Boss*>{inB});
}

}  // namespace
}  // namespace brim
