#pragma once
// What a car's wheels cast their suspension rays against (CarController's Bullet vehicle).
// Wheel rays skip the car's own chassis and anything without contact response (triggers).
// Bullet's vehicle needs a rigid body under each wheel; lone static colliders are not bodies,
// so they stand in as Bullet's shared fixed body.
//
// Four rays per car per step are most of a race's physics cost, so the raycaster asks the
// broadphase for what lies around the car (again once the car has moved a few metres or the
// world's static objects changed), keeps of those what this step's wheel rays can reach, then
// tests each ray against its objects nearest first, skipping any whose bounds start beyond the
// closest hit so far (the ground under the road is rarely reached). Road and ground pieces are
// cast through their ray index (MeshRayIndex), which hits exactly what Bullet's ray test hits
// at a fraction of its cost.
#include <btBulletDynamicsCommon.h>

#include <vector>

namespace brim {

class MeshRayIndex;
class PhysicsWorld;

class WheelRaycaster : public btVehicleRaycaster {
 public:
  WheelRaycaster(PhysicsWorld* pw, const btCollisionObject* self);

  // The vehicle whose wheels cast here: its wheels bound each step's short list. Without one
  // the short list is everything within reach of the chassis.
  void SetVehicle(const btRaycastVehicle* v) { vehicle_ = v; }

  // Called once per step before the wheels are cast: gathers the candidates when the car has
  // left the area they were gathered for. Moving objects (other cars) are always re-read.
  void Prepare();

  // Closest hit along the ray; null when nothing is hit. Any ray works, the wheels' own are
  // the fast ones.
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;

  float reach = 1.5f;  // how far below the chassis the wheels can reach

 private:
  struct Candidate {
    const btCollisionObject* o;
    const MeshRayIndex* index;  // road and ground pieces
  };
  struct Cand {
    btScalar t;
    const btCollisionObject* o;
    const MeshRayIndex* index;
  };

  void ReachBox(btVector3& mn, btVector3& mx) const;
  bool RayBox(btVector3& mn, btVector3& mx) const;
  bool InRayBox(const btVector3& lo, const btVector3& hi) const;
  void Gather();

  PhysicsWorld* physics_;
  btDynamicsWorld* world_;
  const btCollisionObject* self_;
  const btRaycastVehicle* vehicle_ = nullptr;
  std::vector<const btCollisionObject*> gathered_;
  std::vector<Candidate> candidates_;  // static, gathered now and then
  std::vector<Candidate> near_;        // within reach of this step's rays
  std::vector<Candidate> wide_;        // for a ray outside them
  std::vector<Cand> order_;
  btVector3 rayMin_{0, 0, 0}, rayMax_{0, 0, 0};
  bool haveRayBox_ = false;
  btVector3 gatheredAt_{0, 0, 0};
  long revision_ = -1;  // of the world's static objects when gathered
  bool fresh_ = false;
};

}  // namespace brim
