#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/TrackBuilder.h"
#include "platform/vehicle/WheelRaycaster.h"

namespace brim {
namespace {

uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

// A car body (a chassis box, no controller) at the origin facing +Z on a ground mesh in strips
// of pieces, with around it: a low kerb under the nose, another car alongside, a trigger under
// the front-right wheel and one beside the car. A Bullet vehicle with four wheels like
// CarController's casts through the raycaster; nothing is stepped.
class WheelRaycasterTest : public ::testing::Test {
 protected:
  Engine e;
  PhysicsWorld* world = nullptr;
  GameObject* ground = nullptr;
  btRigidBody* chassis = nullptr;
  btRigidBody* other = nullptr;
  std::unique_ptr<WheelRaycaster> raycaster;
  std::unique_ptr<btRaycastVehicle> vehicle;

  void SetUp() override {
    world = &e.activeScene().System<PhysicsWorld>();
    ground = e.CreateObject("Ground");
    GeomMesh g = TrackBuilder::GroundGrid({-30, -30}, {30, 30}, 0.0f, 5.0f);
    auto* mc = ground->AddComponent<MeshCollider>();
    mc->trianglesPerPiece = 24;  // one 60 × 5 m strip a piece
    mc->SetMesh(g.positions, g.indices);
    Box("Kerb", {0, 0.075f, 1.95f}, {1.0f, 0.15f, 0.2f}, false);
    Box("WheelTrigger", {0.81f, 0.2f, 1.35f}, {0.4f, 0.4f, 0.4f}, true);
    Box("SideTrigger", {-1.2f, 0.1f, 0.3f}, {0.6f, 0.2f, 0.6f}, true);
    chassis = Body("Car", {0, 0, 0}, {1.8f, 0.6f, 4.3f}, 0.52f);
    other = Body("Other", {2.3f, 0, 0.3f}, {1.0f, 0.6f, 4.3f}, 0.52f);
    world->Sync();

    raycaster = std::make_unique<WheelRaycaster>(world, chassis);
    raycaster->reach = 1.16f;
    btRaycastVehicle::btVehicleTuning tuning;
    vehicle = std::make_unique<btRaycastVehicle>(tuning, chassis, raycaster.get());
    vehicle->setCoordinateSystem(0, 1, 2);
    for (btVector3 p : {btVector3(0.81f, 0.58f, 1.35f), btVector3(-0.81f, 0.58f, 1.35f),
                        btVector3(0.81f, 0.58f, -1.35f), btVector3(-0.81f, 0.58f, -1.35f)})
      vehicle->addWheel(p, {0, -1, 0}, {-1, 0, 0}, 0.3f, 0.36f, tuning, p.z() > 0);
  }
  void Box(const std::string& name, glm::vec3 at, glm::vec3 size, bool trigger) {
    GameObject* o = e.CreateObject(name);
    o->transform().localPosition = at;
    auto* b = o->AddComponent<BoxCollider>();
    b->size = size;
    b->isTrigger = trigger;
  }
  btRigidBody* Body(const std::string& name, glm::vec3 at, glm::vec3 size, float centerY) {
    GameObject* o = e.CreateObject(name);
    o->transform().localPosition = at;
    auto* rb = o->AddComponent<Rigidbody>();
    rb->bodyType = BodyType::Dynamic;
    rb->mass = 1250;
    auto* b = o->AddComponent<BoxCollider>();
    b->size = size;
    b->center = {0, centerY, 0};
    world->Sync();
    return rb->bullet();
  }

  // Bullet's own answer: the closest hit of anything but the car itself and triggers.
  struct Reference : btCollisionWorld::ClosestRayResultCallback {
    Reference(const btVector3& f, const btVector3& t, const btCollisionObject* self)
        : ClosestRayResultCallback(f, t), self(self) {}
    bool needsCollision(btBroadphaseProxy* p) const override {
      const auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
      return o != self && o->hasContactResponse() && ClosestRayResultCallback::needsCollision(p);
    }
    const btCollisionObject* self;
  };

  // Casts through the raycaster and checks the answer against Bullet's, bit for bit; returns
  // the name of what was hit ("" for nothing).
  std::string Cast(const btVector3& from, const btVector3& to) {
    btVehicleRaycaster::btVehicleRaycasterResult r;
    void* hit = raycaster->castRay(from, to, r);
    Reference ref(from, to, chassis);
    world->bullet()->rayTest(from, to, ref);
    EXPECT_EQ(hit != nullptr, ref.hasHit());
    if (!hit || !ref.hasHit()) return "";
    EXPECT_EQ(Bits(r.m_distFraction), Bits(ref.m_closestHitFraction));
    const btVector3 n = ref.m_hitNormalWorld.normalized();
    for (int k = 0; k < 3; ++k) EXPECT_EQ(Bits(r.m_hitNormalInWorld[k]), Bits(n[k]));
    const btRigidBody* body = btRigidBody::upcast(ref.m_collisionObject);
    EXPECT_EQ(hit, body ? static_cast<const void*>(body) : static_cast<const void*>(&btTypedConstraint::getFixedBody()));
    Collider* c = world->ColliderOf(ref.m_collisionObject);
    return c ? c->gameObject()->name : "?";
  }
  // The rays the vehicle itself casts this step.
  void WheelRay(int i, btVector3& from, btVector3& to) {
    btWheelInfo& w = vehicle->getWheelInfo(i);
    vehicle->updateWheelTransformsWS(w, false);
    from = w.m_raycastInfo.m_hardPointWS;
    to = from + w.m_raycastInfo.m_wheelDirectionWS * (w.getSuspensionRestLength() + w.m_wheelsRadius);
  }
};

TEST_F(WheelRaycasterTest, WheelRaysFindTheGroundThroughTriggers) {
  for (bool withVehicle : {true, false}) {
    raycaster->SetVehicle(withVehicle ? vehicle.get() : nullptr);
    raycaster->Prepare();
    for (int i = 0; i < 4; ++i) {
      btVector3 from, to;
      WheelRay(i, from, to);
      EXPECT_EQ(Cast(from, to), "Ground") << "wheel " << i << (withVehicle ? "" : " without the vehicle");
    }
  }
}

struct OffWheelCase {
  const char* name;
  btVector3 from, to;
  const char* hits;
};

void PrintTo(const OffWheelCase& c, std::ostream* os) { *os << c.name; }

class OffWheelRayTest : public WheelRaycasterTest, public ::testing::WithParamInterface<OffWheelCase> {};

// Rays away from the wheels still see everything within reach of the chassis, though the
// step's short list was cut for the wheel rays.
TEST_P(OffWheelRayTest, SeesWhatLiesWithinReach) {
  const OffWheelCase& c = GetParam();
  raycaster->SetVehicle(vehicle.get());
  raycaster->Prepare();
  EXPECT_EQ(Cast(c.from, c.to), c.hits);
}

INSTANTIATE_TEST_SUITE_P(
    Rays, OffWheelRayTest,
    ::testing::Values(OffWheelCase{"UnderTheNose", {0.2f, 0.6f, 1.95f}, {0.2f, -0.1f, 1.95f}, "Kerb"},
                      OffWheelCase{"Alongside", {2.0f, 1.0f, 0.3f}, {2.0f, -0.1f, 0.3f}, "Other"},
                      OffWheelCase{"BesideThroughATrigger", {-1.2f, 0.6f, 0.3f}, {-1.2f, -0.1f, 0.3f}, "Ground"},
                      OffWheelCase{"SlantedUnderTheCar", {-0.5f, 0.5f, -1.0f}, {0.6f, -0.2f, 0.9f}, "Ground"},
                      OffWheelCase{"AboveEverything", {0.0f, 5.0f, 0.3f}, {0.0f, 4.5f, 0.3f}, ""}),
    [](const ::testing::TestParamInfo<OffWheelCase>& i) { return std::string(i.param.name); });

// A road piece moved after the candidates were gathered is cast where it is now.
TEST_F(WheelRaycasterTest, MovedGroundIsFollowed) {
  raycaster->SetVehicle(vehicle.get());
  raycaster->Prepare();
  btVector3 from, to;
  WheelRay(2, from, to);
  ASSERT_EQ(Cast(from, to), "Ground");
  btVehicleRaycaster::btVehicleRaycasterResult before;
  ASSERT_NE(raycaster->castRay(from, to, before), nullptr);
  ground->transform().localPosition = {0, 0.1f, 0};
  world->Sync();
  for (int i = 0; i < 4; ++i) world->FixedStep(PhysicsWorld::kFixedStep / 4);  // statics are looked at every 4th step
  vehicle->getRigidBody()->setWorldTransform(btTransform::getIdentity());
  raycaster->Prepare();
  WheelRay(2, from, to);
  btVehicleRaycaster::btVehicleRaycasterResult after;
  ASSERT_NE(raycaster->castRay(from, to, after), nullptr);
  EXPECT_NEAR(after.m_hitPointInWorld.y(), 0.1f, 1e-5f);
  EXPECT_LT(after.m_distFraction, before.m_distFraction);
}

}  // namespace
}  // namespace brim
