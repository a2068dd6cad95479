/*
 * Runs small scenes through the engine's frame step and checks what the physics world does to the
 * objects and which callbacks it sends. The fixture builds boxes and triggers that carry a
 * Recorder, which stores each callback as an event; a test then steps the engine and reads
 * positions, velocities and recorded events back. Bodies are stepped at least once before a test
 * sets their velocity. Most expected values follow from box sizes and distances, so changing a
 * size, a start position or a running time means working the numbers out again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/ConvexCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace brim {
namespace {

// Writes down every physics callback its object receives.
class Recorder : public Component {
 public:
  // Name and tag are copied as text when the callback arrives, so they can be read whatever
  // happens to the other object later. Trigger events leave the record at its defaults.
  struct Event {
    std::string kind;   // "enter", "exit", "collision"
    std::string other;  // the other object's name
    std::string otherTag;
    Collision record;
  };
  std::vector<Event> events;
  int Count(const std::string& kind) const {
    int n = 0;
    for (auto& e : events) n += e.kind == kind;
    return n;
  }
  void OnTriggerEnter(Collider* c) override { events.push_back({"enter", c->gameObject()->name, c->gameObject()->tag, {}}); }
  void OnTriggerExit(Collider* c) override { events.push_back({"exit", c->gameObject()->name, c->gameObject()->tag, {}}); }
  // The record may come without an object, in which case the name is stored empty.
  void OnCollisionEnter(const Collision& c) override {
    events.push_back({"collision", c.gameObject ? c.gameObject->name : "", "", c});
  }
};

class PhysicsWorldTest : public ::testing::Test {
 protected:
  Engine e;
  // Looked up from the active scene at each call, not kept.
  PhysicsWorld& world() { return e.activeScene().System<PhysicsWorld>(); }

  // Gravity is off unless asked for, so a box given a velocity keeps it until something is hit.
  // All settings are made before the first step sees the body.
  GameObject* Box(const std::string& name, glm::vec3 pos, glm::vec3 size, BodyType type, float mass, bool gravity = false) {
    GameObject* o = e.CreateObject(name);
    o->transform().localPosition = pos;
    auto* rb = o->AddComponent<Rigidbody>();
    rb->bodyType = type;
    rb->mass = mass;
    rb->useGravity = gravity;
    o->AddComponent<BoxCollider>()->size = size;
    o->AddComponent<Recorder>();
    return o;
  }
  // Has a collider but no Rigidbody. The tag is set so that a test can check it reaches the
  // callback.
  GameObject* Trigger(const std::string& name, glm::vec3 pos, glm::vec3 size) {
    GameObject* o = e.CreateObject(name);
    o->tag = "Checkpoint";
    o->transform().localPosition = pos;
    auto* c = o->AddComponent<BoxCollider>();
    c->size = size;
    c->isTrigger = true;
    o->AddComponent<Recorder>();
    return o;
  }
  // Only for objects that carry a Recorder, such as those from Box and Trigger; the result is
  // dereferenced unchecked.
  static Recorder& Rec(GameObject* o) { return *o->GetComponent<Recorder>(); }
  // Whole steps of 1/30 s, so a time in between is rounded up: 0.25 s would take 8 steps.
  void Run(float seconds) {
    for (float t = 0; t < seconds; t += 1.0f / 30.0f) e.Step(1.0f / 30.0f);
  }
};

TEST_F(PhysicsWorldTest, TriggerEnterFiresOncePerEntryOnBothObjects) {
  GameObject* gate = Trigger("Gate", {0, 0, 0}, {2, 4, 2});
  GameObject* car = Box("Car", {-6, 0, 0}, {1, 1, 1}, BodyType::Dynamic, 100);
  e.Step(1 / 30.f);
  car->GetComponent<Rigidbody>()->SetVelocity({8, 0, 0});
  // At 8 m/s the car covers about 12 m, from x = -6 to about 6. It touches the gate (x from -1 to
  // 1) at -1.5 and leaves it at 1.5.
  Run(1.5f);  // through the gate and out
  EXPECT_EQ(Rec(car).Count("enter"), 1);
  EXPECT_EQ(Rec(car).Count("exit"), 1);
  EXPECT_EQ(Rec(gate).Count("enter"), 1);
  EXPECT_EQ(Rec(gate).Count("exit"), 1);
  ASSERT_FALSE(Rec(car).events.empty());
  EXPECT_EQ(Rec(car).events[0].other, "Gate");
  EXPECT_EQ(Rec(car).events[0].otherTag, "Checkpoint");
  EXPECT_EQ(Rec(gate).events[0].other, "Car");

  car->GetComponent<Rigidbody>()->SetVelocity({-8, 0, 0});  // and back through
  Run(1.5f);
  EXPECT_EQ(Rec(car).Count("enter"), 2);
  EXPECT_EQ(Rec(gate).Count("exit"), 2);
  EXPECT_EQ(Rec(car).Count("collision"), 0);  // a trigger never collides
}

TEST_F(PhysicsWorldTest, TriggerDoesNotStopTheBody) {
  Trigger("Gate", {0, 0, 0}, {2, 4, 2});
  GameObject* car = Box("Car", {-6, 0, 0}, {1, 1, 1}, BodyType::Dynamic, 100);
  e.Step(1 / 30.f);
  car->GetComponent<Rigidbody>()->SetVelocity({8, 0, 0});
  Run(1.5f);
  // The tight tolerance also rules out any noticeable damping on a free body.
  EXPECT_NEAR(car->GetComponent<Rigidbody>()->velocity().x, 8.0f, 0.01f);
  EXPECT_GT(car->transform().position().x, 4.0f);
}

TEST_F(PhysicsWorldTest, DeactivatedObjectLeavesTheWorldAndReentersOnActivation) {
  GameObject* gate = Trigger("Gate", {0, 0, 0}, {4, 4, 4});
  GameObject* car = Box("Car", {0, 0, 0}, {1, 1, 1}, BodyType::Dynamic, 100);
  Run(0.1f);
  // The car starts inside the gate, so an overlap counts as an entry without any movement.
  EXPECT_EQ(Rec(gate).Count("enter"), 1);
  car->SetActive(false);
  Run(0.1f);
  EXPECT_FALSE(car->GetComponent<Rigidbody>()->inWorld());
  // Leaving by deactivation must not be reported as another entry.
  EXPECT_EQ(Rec(gate).Count("enter"), 1);
  car->SetActive(true);
  Run(0.1f);
  EXPECT_TRUE(car->GetComponent<Rigidbody>()->inWorld());
  EXPECT_EQ(Rec(gate).Count("enter"), 2);  // a fresh overlap
  gate->GetComponent<BoxCollider>()->SetEnabled(false);
  // These steps let the overlap end while the collider is off; the entry expected below depends on
  // that.
  Run(0.1f);
  gate->GetComponent<BoxCollider>()->SetEnabled(true);
  Run(0.1f);
  EXPECT_EQ(Rec(gate).Count("enter"), 3);
}

// One kind of obstacle for the mover. expectBody is false for a static one: although Box gives it
// a Rigidbody, the record then names no body and a mass of 0.
struct RecordCase {
  const char* name;
  BodyType otherType;
  float otherMass;
  bool expectBody;
};

// Takes the helpers from the fixture and the parameter from WithParamInterface, because the
// fixture itself is not parameterised.
class CollisionRecordTest : public PhysicsWorldTest, public ::testing::WithParamInterface<RecordCase> {};

// A 1000 kg box slides along +X into another box (a body of the given mass, or a static wall).
TEST_P(CollisionRecordTest, RecordDescribesTheOtherBodyAndTheHit) {
  const RecordCase& c = GetParam();
  GameObject* a = Box("Mover", {0, 0, 0}, {1, 1, 1}, BodyType::Dynamic, 1000);
  GameObject* b = Box("Other", {3, 0, 0}, {1, 2, 2}, c.otherType, c.otherMass);
  e.Step(1 / 30.f);
  // The mover's front face is at x = 0.5 and the obstacle's at 3 - 0.5 = 2.5, so the 2 m gap
  // closes after about 0.2 s of the 0.5 s run.
  a->GetComponent<Rigidbody>()->SetVelocity({10, 0, 0});
  Run(0.5f);

  ASSERT_EQ(Rec(a).Count("collision"), 1);
  // Refers into the Recorder's vector, so no step may run while it is in use: a new event could
  // move the storage.
  const Collision& ra = Rec(a).events.back().record;
  EXPECT_EQ(ra.gameObject, b);
  EXPECT_EQ(ra.collider, b->GetComponent<BoxCollider>());
  EXPECT_EQ(ra.thisCollider, a->GetComponent<BoxCollider>());
  if (c.expectBody) {
    EXPECT_EQ(ra.rigidbody, b->GetComponent<Rigidbody>());
    EXPECT_FLOAT_EQ(ra.otherMass, c.otherMass);
  } else {
    EXPECT_EQ(ra.rigidbody, nullptr);
    EXPECT_FLOAT_EQ(ra.otherMass, 0.0f);
  }
  // A face-on-face hit: several points, all on the face at x = 2.5, pushing the mover back.
  EXPECT_GE(ra.contactCount, 1);
  EXPECT_EQ(ra.contactCount, static_cast<int>(ra.contacts.size()));
  for (const ContactPoint& p : ra.contacts) {
    EXPECT_NEAR(p.point.x, 2.5f, 0.1f);
    EXPECT_NEAR(p.normal.x, -1.0f, 0.01f);
  }
  // The impulse is the one acting on the object that received the record, here against its motion.
  EXPECT_LT(ra.impulse.x, 0.0f);
  EXPECT_NEAR(ra.relativeVelocity.x, 10.0f, 0.2f);  // the speed of the hit, not after it

  if (c.expectBody) {  // the other side sees the same hit the other way round
    ASSERT_EQ(Rec(b).Count("collision"), 1);
    const Collision& rb = Rec(b).events.back().record;
    EXPECT_EQ(rb.rigidbody, a->GetComponent<Rigidbody>());
    EXPECT_FLOAT_EQ(rb.otherMass, 1000.0f);
    // Equal and opposite impulses, whatever the two masses are.
    EXPECT_NEAR(rb.impulse.x, -ra.impulse.x, 1e-3f);
    EXPECT_NEAR(rb.relativeVelocity.x, -10.0f, 0.2f);
  }
}

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Others, CollisionRecordTest,
                         ::testing::Values(RecordCase{"Heavy", BodyType::Dynamic, 1000, true},
                                           RecordCase{"Light", BodyType::Dynamic, 500, true},
                                           RecordCase{"StaticWall", BodyType::Static, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsWorldTest, ColliderWithoutBodyIsAStaticWall) {
  GameObject* a = Box("Mover", {0, 0, 0}, {1, 1, 1}, BodyType::Dynamic, 1000);
  GameObject* wall = e.CreateObject("Wall");
  wall->transform().localPosition = {3, 0, 0};
  wall->AddComponent<BoxCollider>()->size = {1, 4, 4};
  e.Step(1 / 30.f);
  a->GetComponent<Rigidbody>()->SetVelocity({10, 0, 0});
  Run(0.5f);
  ASSERT_EQ(Rec(a).Count("collision"), 1);
  EXPECT_EQ(Rec(a).events.back().record.rigidbody, nullptr);
  // Touching the face at x = 2.5 puts the centre at 2.0, and 0.1 is left for overlap. Without the
  // wall the box would be near x = 5.
  EXPECT_LT(a->transform().position().x, 2.1f);  // stopped at the wall
}

TEST_F(PhysicsWorldTest, OngoingContactCanBeReadAgainUntilItEnds) {
  GameObject* ground = e.CreateObject("Ground");
  ground->transform().localPosition = {0, -0.5f, 0};
  ground->AddComponent<BoxCollider>()->size = {50, 1, 50};
  // The ground's top is at y = 0 and the box's underside at 0.1, so it lands well within the half
  // second.
  GameObject* box = Box("Box", {0, 0.6f, 0}, {1, 1, 1}, BodyType::Dynamic, 10, true);
  Run(0.5f);
  ASSERT_EQ(Rec(box).Count("collision"), 1);  // resting contact: one enter only
  // A copy, not a reference, because it serves as the key for CurrentContact while further events
  // may still arrive.
  const Collision first = Rec(box).events.back().record;

  box->GetComponent<Rigidbody>()->SetVelocity({3, 0, 0});  // slide along the ground
  Run(0.1f);
  Collision now = world().CurrentContact(first);
  EXPECT_GE(now.contactCount, 1);
  // Friction already slows the box during the run, hence the wide tolerance.
  EXPECT_NEAR(now.relativeVelocity.x, 3.0f, 0.5f);
  EXPECT_GT(now.impulse.y, 0.0f);  // the ground holds it up

  // Lifts the box's underside to 4.5, far more than one step of falling can undo, so the old
  // contact has ended.
  box->GetComponent<Rigidbody>()->Teleport({0, 5, 0}, glm::quat(1, 0, 0, 0));
  e.Step(1 / 30.f);
  now = world().CurrentContact(first);
  EXPECT_EQ(now.contactCount, 0);
  EXPECT_EQ(now.relativeVelocity, glm::vec3(0.0f));

  e.Destroy(ground);
  e.Step(1 / 30.f);
  now = world().CurrentContact(first);  // the other side is gone: still safe to ask
  EXPECT_EQ(now.contactCount, 0);
  EXPECT_EQ(now.collider, nullptr);
}

TEST_F(PhysicsWorldTest, NothingMovesAtTimeScaleZeroAndSlowMotionSlows) {
  GameObject* box = Box("Box", {0, 10, 0}, {1, 1, 1}, BodyType::Dynamic, 10, true);
  e.time().timeScale = 0.0f;
  Run(1.0f);
  // An exact comparison on purpose: with no step taken, the height must not change at all.
  EXPECT_EQ(box->transform().position().y, 10.0f);
  EXPECT_EQ(world().stepCount(), 0);
  e.time().timeScale = 0.05f;
  Run(2.0f);  // 0.1 s of game time
  EXPECT_NEAR(world().simulatedTime(), 0.1, 0.01);
  // Free fall over 0.1 s: 0.5 * 9.81 * 0.01 is about 0.05 m, where the 0.01 is the time squared.
  EXPECT_NEAR(box->transform().position().y, 10.0f - 0.5f * 9.81f * 0.01f, 0.02f);
}

TEST_F(PhysicsWorldTest, MovingAnObjectMovesItsCollider) {
  GameObject* wall = e.CreateObject("Wall");
  wall->AddComponent<BoxCollider>()->size = {1, 1, 1};
  e.Step(1 / 30.f);
  PhysicsWorld::RayHit hit;
  ASSERT_TRUE(world().Raycast({0, 5, 0}, {0, -1, 0}, 10, &hit));
  EXPECT_NEAR(hit.point.y, 0.5f, 0.05f);
  EXPECT_EQ(hit.collider, wall->GetComponent<BoxCollider>());
  // Only the field is written and the collider is not told; the next step has to pick up the move.
  wall->transform().localPosition = {20, 0, 0};
  e.Step(1 / 30.f);
  EXPECT_FALSE(world().Raycast({0, 5, 0}, {0, -1, 0}, 10));
  EXPECT_TRUE(world().Raycast({20, 5, 0}, {0, -1, 0}, 10));
}

TEST_F(PhysicsWorldTest, MeshColliderHoldsABodyAndBadIndicesAreReported) {
  GameObject* floor = e.CreateObject("Floor");
  // A flat 20 by 20 m square at y = 0, made of two triangles that share the diagonal from corner 0
  // to corner 2.
  floor->AddComponent<MeshCollider>()->SetMesh({{-10, 0, -10}, {-10, 0, 10}, {10, 0, 10}, {10, 0, -10}},
                                                {0, 1, 2, 0, 2, 3});
  GameObject* box = Box("Box", {0, 2, 0}, {1, 1, 1}, BodyType::Dynamic, 10, true);
  Run(1.5f);
  EXPECT_NEAR(box->transform().position().y, 0.5f, 0.06f);
  // The box lands right on the shared diagonal, and touching both triangles must still count as
  // one collision.
  EXPECT_EQ(Rec(box).Count("collision"), 1);

  LogCapture cap;
  GameObject* broken = e.CreateObject("Broken");
  // There is one vertex, so indices 1 and 2 are out of range.
  broken->AddComponent<MeshCollider>()->SetMesh({{0, 0, 0}}, {0, 1, 2});
  e.Step(1 / 30.f);
  EXPECT_TRUE(cap.Contains("refers to vertex past the end"));
}

TEST_F(PhysicsWorldTest, KinematicBodyFollowsItsTransformPushesAndTriggers) {
  GameObject* gate = Trigger("Gate", {5, 0, 0}, {1, 4, 4});
  GameObject* pusher = Box("Pusher", {0, 0, 0}, {1, 1, 1}, BodyType::Kinematic, 1);
  GameObject* box = Box("Box", {2, 0, 0}, {1, 1, 1}, BodyType::Dynamic, 10);
  for (int i = 0; i < 60; ++i) {  // moved by code at 6 m/s
    // 60 steps of 0.2 m add up to 12 m, which is where the pusher must end exactly as code left
    // it.
    pusher->transform().localPosition.x += 0.2f;
    e.Step(1 / 30.f);
  }
  EXPECT_NEAR(pusher->transform().position().x, 12.0f, 1e-3f);  // never moved by physics
  // Box centres are at least 1 m apart when touching, so the box should be near x = 13 or beyond.
  EXPECT_GT(box->transform().position().x, 12.5f);              // pushed ahead of it
  EXPECT_EQ(Rec(gate).Count("enter"), 2);                        // both went through the gate
  ASSERT_GE(Rec(box).Count("collision"), 1);
  // The first event is the push, not the gate: the pusher has closed the 1 m gap after about five
  // steps, while the box is still short of the gate's near side at x = 4.5.
  EXPECT_EQ(Rec(box).events[0].record.rigidbody, pusher->GetComponent<Rigidbody>());
}

TEST_F(PhysicsWorldTest, ConvexHullRestsOnItsLowestPoints) {
  GameObject* ground = e.CreateObject("Ground");
  ground->transform().localPosition = {0, -0.5f, 0};
  ground->AddComponent<BoxCollider>()->size = {20, 1, 20};
  GameObject* wedge = e.CreateObject("Wedge");
  wedge->transform().localPosition = {0, 3, 0};
  // Body type and gravity stay at their defaults, and the test depends on those letting the wedge
  // fall.
  wedge->AddComponent<Rigidbody>()->mass = 50;
  // A wedge two metres long whose base is 0.4 below its origin.
  wedge->AddComponent<ConvexCollider>()->points = {{-1, -0.4f, -1}, {1, -0.4f, -1}, {-1, -0.4f, 1},
                                                   {1, -0.4f, 1},   {-1, 0.6f, 1},  {1, 0.6f, 1}};
  Run(3.0f);
  EXPECT_NEAR(wedge->transform().position().y, 0.4f, 0.06f);
  // The up axis may lean by about 8 degrees at most, so a wedge lying on its side can't pass by
  // height alone.
  EXPECT_GT(glm::dot(wedge->transform().up(), glm::vec3(0, 1, 0)), 0.99f);
}

TEST_F(PhysicsWorldTest, DestroyingAnObjectInContactIsSafe) {
  // A static body instead of a bare collider, because Box also adds the Recorder that is read
  // below.
  GameObject* ground = Box("Ground", {0, -0.5f, 0}, {20, 1, 20}, BodyType::Static, 0);
  GameObject* b = Box("B", {0, 0.5f, 0}, {1, 1, 1}, BodyType::Dynamic, 10, true);
  Run(0.2f);
  // B starts with its underside exactly on the ground's top, so the pair exists almost at once.
  EXPECT_EQ(world().contactPairCount(), 1);
  EXPECT_EQ(Rec(ground).Count("collision"), 1);
  e.Destroy(b);
  Run(0.2f);
  EXPECT_EQ(world().contactPairCount(), 0);
}

// The step walks only the moving objects for bounds and islands, and numbers the islands
// from the world's order; objects joining and leaving reorder the world (Bullet moves its last
// object into a removed one's slot). A box stacked on a box on the floor stands only if both
// still get their island and their contacts solved after that.
TEST_F(PhysicsWorldTest, StackStandsAfterObjectsJoinAndLeaveTheWorld) {
  Box("Floor", {0, -0.5f, 0}, {20, 1, 20}, BodyType::Static, 0);
  std::vector<GameObject*> walls;
  for (int i = 0; i < 4; ++i) {
    GameObject* w = e.CreateObject("Wall");
    // The walls stand at x = 8 with z = -6, -2, 2 and 6, away from the stack, so they affect only
    // the world's order and not the boxes.
    w->transform().localPosition = {8.0f, 1.0f, -6.0f + 4.0f * static_cast<float>(i)};
    w->AddComponent<BoxCollider>()->size = {1, 2, 1};
    walls.push_back(w);
  }
  GameObject* pusher = Box("Pusher", {-8, 0.5f, 0}, {1, 1, 1}, BodyType::Kinematic, 1);
  GameObject* low = Box("Low", {0, 0.5f, 0}, {1, 1, 1}, BodyType::Dynamic, 10, true);
  Run(0.3f);
  e.Destroy(walls[0]);  // the world's last objects move into the freed slots
  e.Destroy(pusher);
  Run(0.1f);
  // Joins after the first removals and in the same frame as another one. Its underside is at 1.5
  // and Low's top at 1.0, so it drops half a metre onto the stack.
  GameObject* high = Box("High", {0, 2.0f, 0}, {1, 1, 1}, BodyType::Dynamic, 10, true);
  e.Destroy(walls[2]);
  Run(2.0f);
  EXPECT_NEAR(low->transform().position().y, 0.5f, 0.05f);
  // Low's top at 1.0 plus half a box. If the contact between the two went unsolved, High would
  // sink or fall through.
  EXPECT_NEAR(high->transform().position().y, 1.5f, 0.05f);
  EXPECT_EQ(Rec(high).Count("collision"), 1);
}

}  // namespace
}  // namespace brim
