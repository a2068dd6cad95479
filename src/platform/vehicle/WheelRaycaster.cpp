#include "platform/vehicle/WheelRaycaster.h"

#include <LinearMath/btAabbUtil2.h>

#include <algorithm>

#include "platform/physics/MeshRayIndex.h"
#include "platform/physics/PhysicsWorld.h"

namespace brim {
namespace {

constexpr btScalar kRegather = 3.0f;
// Far more than rounding can move a bound or a ray end, far less than a wheel's reach.
constexpr btScalar kSlack = 0.05f;
constexpr btScalar kGrow = 0.01f;  // of the predicted box of the wheel rays

}  // namespace

WheelRaycaster::WheelRaycaster(PhysicsWorld* pw, const btCollisionObject* self)
    : physics_(pw), world_(pw->bullet()), self_(self) {}

void WheelRaycaster::Prepare() {
  const btVector3 at = self_->getWorldTransform().getOrigin();
  if (!fresh_ || revision_ != physics_->staticRevision() || (at - gatheredAt_).length2() > kRegather * kRegather) {
    Gather();
    gatheredAt_ = at;
  }
  // This step's short list: what the wheels can reach now, static and moving. An object must
  // lie within reach of the chassis and beside the box the wheel rays span (with slack, so
  // rounding can never drop one a ray could enter).
  btVector3 mn, mx;
  ReachBox(mn, mx);
  haveRayBox_ = RayBox(rayMin_, rayMax_);
  const btVector3 slack(kSlack, kSlack, kSlack);
  const btVector3 rmn = rayMin_ - slack, rmx = rayMax_ + slack;
  near_.clear();
  auto consider = [&](const btCollisionObject* o, const MeshRayIndex* index) {
    const btBroadphaseProxy* p = o->getBroadphaseHandle();
    if (!p || !TestAabbAgainstAabb2(mn, mx, p->m_aabbMin, p->m_aabbMax)) return;
    if (haveRayBox_ && !TestAabbAgainstAabb2(rmn, rmx, p->m_aabbMin, p->m_aabbMax)) return;
    near_.push_back({o, index});
  };
  for (const Candidate& c : candidates_) consider(c.o, c.index);
  for (const btCollisionObject* o : physics_->movingObjects()) {
    if (o == self_ || !o->hasContactResponse()) continue;
    consider(o, nullptr);
  }
}

void* WheelRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
  if (!fresh_) Prepare();
  const std::vector<Candidate>* list = &near_;
  btVector3 lo = from, hi = from;
  lo.setMin(to);
  hi.setMax(to);
  if (!haveRayBox_ || !InRayBox(lo, hi)) {
    // Not one of this step's wheel rays: the list within reach of the chassis instead.
    wide_.clear();
    btVector3 mn, mx;
    ReachBox(mn, mx);
    for (const Candidate& c : candidates_) {
      const btBroadphaseProxy* p = c.o->getBroadphaseHandle();
      if (p && TestAabbAgainstAabb2(mn, mx, p->m_aabbMin, p->m_aabbMax)) wide_.push_back(c);
    }
    for (const btCollisionObject* o : physics_->movingObjects()) {
      if (o == self_ || !o->hasContactResponse()) continue;
      const btBroadphaseProxy* p = o->getBroadphaseHandle();
      if (p && TestAabbAgainstAabb2(mn, mx, p->m_aabbMin, p->m_aabbMax)) wide_.push_back({o, nullptr});
    }
    list = &wide_;
  }
  std::vector<Cand>& order = order_;
  order.clear();
  for (const Candidate& c : *list) {
    const btBroadphaseProxy* p = c.o->getBroadphaseHandle();
    if (!p) continue;
    btScalar t = 1.0f;
    btVector3 normal;
    if (btRayAabb(from, to, p->m_aabbMin, p->m_aabbMax, t, normal)) order.push_back({t, c.o, c.index});
  }
  std::sort(order.begin(), order.end(), [](const Cand& a, const Cand& b) { return a.t < b.t; });
  btCollisionWorld::ClosestRayResultCallback cb(from, to);
  for (size_t i = 0; i < order.size(); ++i) {
    if (order[i].t > cb.m_closestHitFraction) break;
    if (order[i].index) {
      order[i].index->RayTest(*order[i].o, from, to, cb);
    } else {
      const btTransform rayFrom(btMatrix3x3::getIdentity(), from), rayTo(btMatrix3x3::getIdentity(), to);
      btCollisionWorld::rayTestSingle(rayFrom, rayTo, const_cast<btCollisionObject*>(order[i].o),
                                      order[i].o->getCollisionShape(), order[i].o->getWorldTransform(), cb);
    }
  }
  if (!cb.hasHit()) return nullptr;
  result.m_hitPointInWorld = from.lerp(to, cb.m_closestHitFraction);
  result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
  result.m_distFraction = cb.m_closestHitFraction;
  if (const btRigidBody* body = btRigidBody::upcast(cb.m_collisionObject)) return const_cast<btRigidBody*>(body);
  // Bullet resets its fixed body on every call for the sake of code that changed it; the
  // vehicle only checks that something was hit, so fetch it once.
  static btRigidBody* const fixed = &btTypedConstraint::getFixedBody();
  return fixed;
}

// The chassis bounds grown by the wheels' reach.
void WheelRaycaster::ReachBox(btVector3& mn, btVector3& mx) const {
  self_->getCollisionShape()->getAabb(self_->getWorldTransform(), mn, mx);
  const btVector3 pad(reach, reach, reach);
  mn -= pad;
  mx += pad;
}

// A box around this step's wheel rays: their bounds in the chassis frame (where they stay
// put), carried into the world and grown a little for rounding. False without a vehicle.
bool WheelRaycaster::RayBox(btVector3& mn, btVector3& mx) const {
  if (!vehicle_ || vehicle_->getNumWheels() == 0) return false;
  btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
  for (int i = 0; i < vehicle_->getNumWheels(); ++i) {
    const btWheelInfo& w = vehicle_->getWheelInfo(i);
    const btVector3& a = w.m_chassisConnectionPointCS;
    const btVector3 b = a + w.m_wheelDirectionCS * (w.getSuspensionRestLength() + w.m_wheelsRadius);
    lo.setMin(a);
    lo.setMin(b);
    hi.setMax(a);
    hi.setMax(b);
  }
  const btTransform& chassis = self_->getWorldTransform();
  const btVector3 center = chassis((lo + hi) * btScalar(0.5));
  const btVector3 half = chassis.getBasis().absolute() * ((hi - lo) * btScalar(0.5)) + btVector3(kGrow, kGrow, kGrow);
  mn = center - half;
  mx = center + half;
  return true;
}

bool WheelRaycaster::InRayBox(const btVector3& lo, const btVector3& hi) const {
  return lo.x() >= rayMin_.x() && lo.y() >= rayMin_.y() && lo.z() >= rayMin_.z() && hi.x() <= rayMax_.x() &&
         hi.y() <= rayMax_.y() && hi.z() <= rayMax_.z();
}

// Static objects within reach of the wheels plus a margin for travel before the next gather.
void WheelRaycaster::Gather() {
  fresh_ = true;
  revision_ = physics_->staticRevision();
  candidates_.clear();
  btVector3 mn, mx;
  self_->getCollisionShape()->getAabb(self_->getWorldTransform(), mn, mx);
  const btScalar r = reach + kRegather;
  const btVector3 pad(r, r, r);
  struct Collect : btBroadphaseAabbCallback {
    std::vector<const btCollisionObject*>* out;
    const btCollisionObject* self;
    bool process(const btBroadphaseProxy* p) override {
      const auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
      if (o != self && o->hasContactResponse() && o->isStaticObject() &&
          !(p->m_collisionFilterGroup & PhysicsWorld::kGroupTrigger))
        out->push_back(o);
      return true;
    }
  } cb;
  gathered_.clear();
  cb.out = &gathered_;
  cb.self = self_;
  world_->getBroadphase()->aabbTest(mn - pad, mx + pad, cb);
  for (const btCollisionObject* o : gathered_) candidates_.push_back({o, physics_->RayIndexOf(o)});
}

}  // namespace brim
