/*
 * Runs a Bullet world for the scene: it turns attached rigid bodies and colliders into Bullet
 * objects, steps them and reports touches back. Attaching or changing something marks its object
 * dirty; BuildPending later rebuilds everything on that object as new entries. A step builds what
 * is pending, follows transforms that code has moved, runs the hooks, steps Bullet, writes dynamic
 * poses back and delivers enter and exit events. Contacts are gathered inside the Bullet step, but
 * events go out after the poses are written. Entry ids rise in build order and give pairs their
 * orientation and most walks their order.
 */
#include "platform/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/MeshRayIndex.h"
#include "platform/physics/Rigidbody.h"

namespace brim {
namespace {

btVector3 Bt(glm::vec3 v) { return {v.x, v.y, v.z}; }
glm::vec3 Gl(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
// The two libraries order quaternions differently: btQuaternion takes x, y, z, w while glm's
// constructor takes w first. Swapping them here would compile and give wrong rotations.
btQuaternion Bt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
glm::quat Gl(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

// Points closer than this count as touching (Bullet keeps points a little apart too).
constexpr float kTouchDistance = 0.005f;

// Bullet pairs two objects only if each one's mask holds the other's group. So two static objects
// never pair, nor do two kinematic ones, two triggers, or a static and a kinematic object. A
// trigger meets dynamic and kinematic bodies, and a dynamic body meets everything.
constexpr int kMaskDynamic = -1;
constexpr int kMaskStatic = PhysicsWorld::kGroupDynamic;
constexpr int kMaskKinematic = PhysicsWorld::kGroupDynamic | PhysicsWorld::kGroupTrigger;
constexpr int kMaskTrigger = PhysicsWorld::kGroupDynamic | PhysicsWorld::kGroupKinematic;

using PairKey = std::pair<int, int>;  // entry ids, lower first

}  // namespace

// The local poses of an object and its ancestors as last seen: comparing them is much
// cheaper than building world matrices every step for objects that never move.
struct PoseChain {
  struct Link {
    const GameObject* object;
    const GameObject* parent;
    glm::vec3 position, scale;
    glm::quat rotation;
  };
  // From the object itself up to its root. An empty list counts as changed on the first call to
  // Changed.
  std::vector<Link> links;
  static Link Of(const GameObject* o) {
    const Transform& t = o->transform();
    return {o, o->parent(), t.localPosition, t.localScale, t.localRotation};
  }
  void Capture(const GameObject* o) {
    links.clear();
    for (; o; o = o->parent()) links.push_back(Of(o));
  }
  // True (and re-captured) when anything up the chain changed.
  bool Changed(const GameObject* o) {
    // Walks up while each link equals its stored one, compared exactly with no tolerance, and
    // reports "unchanged" only on reaching the root with every link equal. A new parent shows up
    // in the parent field, so a chain that grew or shrank is caught too. With a wheel under a car,
    // moving the car leaves link 0 equal and fails on link 1.
    size_t i = 0;
    for (const GameObject* a = o; a; a = a->parent(), ++i) {
      if (i >= links.size()) break;
      const Link now = Of(a);
      const Link& was = links[i];
      if (now.object != was.object || now.parent != was.parent || now.position != was.position ||
          now.rotation != was.rotation || now.scale != was.scale)
        break;
      if (!now.parent) return false;
    }
    Capture(o);
    return true;
  }
};

// One Bullet object: a body (a Rigidbody and its colliders) or a lone collider.
struct Entry {
  // Captured when the entry is built, so the first look afterwards finds no change unless
  // something really moved.
  PoseChain chain;
  // Taken from a counter that is never rewound: an object that is rebuilt comes back under new
  // ids.
  int id = 0;
  GameObject* object = nullptr;
  Rigidbody* rb = nullptr;            // set for bodies
  std::vector<Collider*> colliders;   // body parts in child order, or the lone collider
  bool compound = false;              // child indices of contacts pick the collider
  bool trigger = false;
  glm::vec3 offset{0.0f};             // lone collider: centre in the object's frame
  // What the body collides with: the compound, or the single part itself. A compound holds its
  // children by raw pointer, so parts must keep them alive as long as it is in use.
  std::shared_ptr<btCollisionShape> shape;
  std::vector<std::shared_ptr<btCollisionShape>> parts;
  // Lone colliders own their objects: one, or several pieces of one big collider.
  std::vector<std::unique_ptr<btCollisionObject>> lone;
  // Declared ahead of rayIndex so that the shapes are destroyed after it: an index reads the tree
  // of its shape.
  std::vector<std::shared_ptr<btCollisionShape>> pieceShapes;
  // Ray indexes of mesh pieces, built when first asked for (tried: null means none possible).
  std::vector<std::unique_ptr<MeshRayIndex>> rayIndex;
  std::vector<bool> rayIndexTried;
  // The body, owned by btBodies and outliving this entry, or the first of the lone pieces.
  btCollisionObject* co = nullptr;
  // World pose last exchanged with the transform. A different value there later means that code
  // moved the object.
  glm::vec3 lastPos{0.0f};
  glm::quat lastRot{1, 0, 0, 0};
  // Refreshed before each Bullet step for body entries. Lone colliders keep zero, which is right
  // for something without velocity.
  btVector3 preVelocity{0, 0, 0};

  bool dynamic() const { return rb && rb->bodyType == BodyType::Dynamic; }
  bool kinematic() const { return rb && rb->bodyType == BodyType::Kinematic; }
  // Picks the collider a contact index means. In a compound of three, index 1 gives the second
  // collider, while -1 or an index out of range gives the first. Without a compound the index is
  // ignored, because for a mesh Bullet reports a triangle number there. Null when the entry has no
  // colliders.
  Collider* ColliderAt(int childIndex) const {
    if (colliders.empty()) return nullptr;
    if (compound && childIndex >= 0 && childIndex < static_cast<int>(colliders.size()))
      return colliders[static_cast<size_t>(childIndex)];
    return colliders.front();
  }
};

struct PointState {
  glm::vec3 point;
  glm::vec3 normalOnA;  // from B towards A
  float distance;
  float impulse;
  // Child indices as Bullet gave them; ColliderAt decides whether they mean anything.
  int childA, childB;
};

// A contact between two entries in the orientation of the lower id ("A").
struct PairState {
  int idA = 0, idB = 0;
  std::vector<PointState> points;
  glm::vec3 impulseOnA{0.0f};
  glm::vec3 relVelocityA{0.0f};  // A minus B, before the step
};

// Bullet's world walks every collision object several times a step (bounds, kinematic state,
// simulation islands), and a race holds a few hundred static pieces of road and wall for a
// handful of cars. Static objects need none of it: they move only through FollowTransforms and
// TeleportBody, which update their bounds there and then, and their island marks never change
// (no island, no solver body). So these walks take the non-static objects alone, in the
// world's order, which decides the broadphase's pair order and the islands' numbering. After
// an object joins or leaves, the first step runs Bullet's own island pass over everything.
class LeanWorld : public btDiscreteDynamicsWorld {
 public:
  LeanWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
            btCollisionConfiguration* config)
      : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config) {
    // The world made and owns its island manager; ours takes its place and is freed the same way.
    m_islandManager->~btSimulationIslandManager();
    btAlignedFree(m_islandManager);
    m_islandManager = new (btAlignedAlloc(sizeof(Islands), 16)) Islands(*this);
  }

  // Bullet's addRigidBody comes through here as well, so one added body can raise the revision
  // twice. That does no harm: the revision is compared for equality, never counted.
  void addCollisionObject(btCollisionObject* o, int group, int mask) override {
    btDiscreteDynamicsWorld::addCollisionObject(o, group, mask);
    Changed();
  }
  void addRigidBody(btRigidBody* body) override {
    btDiscreteDynamicsWorld::addRigidBody(body);
    Changed();
  }
  void addRigidBody(btRigidBody* body, int group, int mask) override {
    btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
    Changed();
  }
  void removeRigidBody(btRigidBody* body) override {
    btDiscreteDynamicsWorld::removeRigidBody(body);
    Changed();
  }
  void removeCollisionObject(btCollisionObject* o) override {
    btDiscreteDynamicsWorld::removeCollisionObject(o);
    Changed();
  }

  void updateAabbs() override {
    // Impl turns the force flag off, so the short walk is the usual one. A sleeping object has not
    // moved and keeps its bounds.
    if (m_forceUpdateAllAabbs) {
      btDiscreteDynamicsWorld::updateAabbs();
      return;
    }
    for (btCollisionObject* o : Moving())
      if (o->isActive()) updateSingleAabb(o);
  }

  void saveKinematicState(btScalar timeStep) override {
    for (btCollisionObject* o : Moving()) {
      btRigidBody* body = btRigidBody::upcast(o);
      if (body && body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
        body->saveKinematicState(timeStep);
    }
  }

  // Predictive contacts are only made for bodies with a motion threshold (continuous
  // collision); without one in the world, Bullet's pass predicts every body's next pose just
  // to drop it, and what it leaves behind is each body's hit fraction reset.
  void createPredictiveContacts(btScalar timeStep) override {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
      if (m_nonStaticRigidBodies[i]->getCcdSquareMotionThreshold() != btScalar(0)) {
        btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
        return;
      }
    // Contacts left from an earlier step, when some body did have a threshold, still have to be
    // released; Bullet's own pass begins with the same call.
    releasePredictiveContacts();
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) m_nonStaticRigidBodies[i]->setHitFraction(1.f);
  }

 private:
  // Bullet's island marks (island tag, solver companion, hit fraction) set on the non-static
  // objects only; a static object keeps what Bullet's own pass gave it: no island (-1), no
  // solver body (-2) and a whole step (1).
  class Islands : public btSimulationIslandManager {
   public:
    explicit Islands(LeanWorld& w) : world_(w) {}

    void updateActivationState(btCollisionWorld* colWorld, btDispatcher* dispatcher) override {
      // Decided once per step and kept for storeIslandActivationState, so both halves of the
      // island work use the same path. seen_ starts at -1 and the revision at 0, so the first step
      // is a full one.
      full_ = world_.revision_ != seen_;
      if (full_) {
        seen_ = world_.revision_;
        btSimulationIslandManager::updateActivationState(colWorld, dispatcher);
        return;
      }
      int index = 0;
      for (btCollisionObject* o : world_.Moving()) {
        // Dynamic objects get consecutive numbers, which are also their elements in the
        // union-find. With a kinematic object followed by two dynamic ones, the dynamic ones
        // become 0 and 1 and the kinematic one takes no number. The count must match what
        // initUnionFind is given.
        if (!o->isStaticOrKinematicObject()) o->setIslandTag(index++);
        o->setCompanionId(-1);
        o->setHitFraction(btScalar(1.));
      }
      initUnionFind(index);
      findUnions(dispatcher, colWorld);
    }

    void storeIslandActivationState(btCollisionWorld* colWorld) override {
      if (full_) {
        btSimulationIslandManager::storeIslandActivationState(colWorld);
        return;
      }
      // Must walk the same objects in the same order as updateActivationState did, since index is
      // the only link between an object and its union-find element. The tag becomes the root of
      // the object's island.
      int index = 0;
      for (btCollisionObject* o : world_.Moving()) {
        if (!o->isStaticOrKinematicObject()) {
          o->setIslandTag(getUnionFind().find(index));
          // Bullet reuses the size field, no longer needed once the unions are found, to get from
          // an element back to its object. It has to be the index in the world's full array, not
          // the one in Moving().
          getUnionFind().getElement(index).m_sz = o->getWorldArrayIndex();
          o->setCompanionId(-1);
          ++index;
        } else {
          o->setIslandTag(-1);
          o->setCompanionId(-2);
        }
      }
    }

   private:
    LeanWorld& world_;
    long seen_ = -1;
    bool full_ = true;
  };

  void Changed() {
    stale_ = true;
    ++revision_;
  }

  // The non-static objects in world order, cached until something joins or leaves. The static flag
  // is read only while the list is built, so a body that changes type must be removed and added
  // again, as Rebuild does. Bullet fills the gap of a removed object with the last one, so a
  // removal can also reorder the list.
  const std::vector<btCollisionObject*>& Moving() {
    if (stale_) {
      moving_.clear();
      for (int i = 0; i < m_collisionObjects.size(); ++i)
        if (!m_collisionObjects[i]->isStaticObject()) moving_.push_back(m_collisionObjects[i]);
      stale_ = false;
    }
    return moving_;
  }

  std::vector<btCollisionObject*> moving_;
  bool stale_ = true;
  long revision_ = 0;
};

// Bullet's pools start at 4,096 contact manifolds and collision algorithms (3.6 MB) for a
// world of a few cars; past a pool's end Bullet allocates one by one, with the same results.
static btDefaultCollisionConstructionInfo SmallPools() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 256;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
  return info;
}

struct PhysicsWorld::Impl {
  // Both callbacks get this object as the world's user info, so an Impl must stay at one address
  // for as long as its world lives. The last argument tells the callback before the step from the
  // one after it.
  explicit Impl(PhysicsWorld& w) : owner(w), config(SmallPools()) {
    dispatcher = std::make_unique<btCollisionDispatcher>(&config);
    world = std::make_unique<LeanWorld>(dispatcher.get(), &broadphase, &solver, &config);
    world->setGravity(btVector3(0, -9.81f, 0));
    world->setForceUpdateAllAabbs(false);
    world->setInternalTickCallback(&Impl::PreTick, this, true);
    world->setInternalTickCallback(&Impl::PostTick, this, false);
  }

  // Members are destroyed in reverse order, so the world goes before the dispatcher, solver,
  // broadphase and configuration it points to. Keep it declared after them.
  PhysicsWorld& owner;
  btDefaultCollisionConfiguration config;
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  // Shared by bodies that have no collider shape of their own or are out of the world: a Bullet
  // body always needs some shape to point at.
  btEmptyShape emptyShape;

  std::vector<Rigidbody*> bodies;     // every Rigidbody that has attached, live or not
  std::vector<Collider*> colliders;   // likewise
  // Bodies survive rebuilds of their object, so velocity, attached actions and pointers to the
  // body stay valid until Forget.
  std::unordered_map<const Rigidbody*, std::unique_ptr<btRigidBody>> btBodies;
  std::unordered_map<GameObject*, std::vector<std::unique_ptr<Entry>>> entries;
  std::unordered_map<int, Entry*> byId;
  std::vector<Entry*> ordered;  // every entry in id (build) order, for deterministic walks
  std::vector<Entry*> bodyEntries;  // the Rigidbody ones, same order
  std::vector<btCollisionObject*> moving;
  bool movingDirty = true;
  // Goes up when an entry joins or leaves, and when FollowTransforms moves a static or trigger
  // entry. Compare it for a difference; the size of the jump means nothing.
  long staticRevision = 0;
  std::unordered_map<const Collider*, Entry*> entryOfCollider;
  // Same members as the dirty set: the set rejects duplicates quickly, the vector keeps the order
  // of marking, which decides the ids and so keeps builds repeatable.
  std::vector<GameObject*> dirtyOrder;
  std::unordered_set<GameObject*> dirty;
  int nextId = 1;

  // Touching pairs of the latest step and of the one before. A key present in one and missing from
  // the other is an enter or an exit.
  std::map<PairKey, PairState> contacts, prevContacts;
  std::vector<PairKey> contactOrder;
  std::map<PairKey, int> triggers, prevTriggers;  // value: child index on A side for the collider
  std::vector<PairKey> triggerOrder;

  std::vector<std::pair<int, std::function<void(float)>>> hooks;
  int nextHook = 1;
  // Actions by the body they belong to, kept even while that body is out of the world;
  // actionsInWorld holds those Bullet currently runs. Neither owns the action.
  std::unordered_map<const btRigidBody*, std::vector<btActionInterface*>> actions;
  std::unordered_set<btActionInterface*> actionsInWorld;

  long steps = 0;
  double simTime = 0.0;

  // --- books ---
  template <class T>
  static void AddUnique(std::vector<T*>& v, T* p) {
    if (std::find(v.begin(), v.end(), p) == v.end()) v.push_back(p);
  }
  void MarkDirty(GameObject* o) {
    if (o && dirty.insert(o).second) dirtyOrder.push_back(o);
  }
  void Undirty(GameObject* o) {
    if (dirty.erase(o)) std::erase(dirtyOrder, o);
  }
  // Looks at everything that has attached and not been forgotten, whether live or not. Forget uses
  // it to decide if the object may still be kept in the dirty list.
  bool HasKnownOn(GameObject* o) const {
    for (Rigidbody* r : bodies)
      if (r->gameObject() == o) return true;
    for (Collider* c : colliders)
      if (c->gameObject() == o) return true;
    return false;
  }

  // --- building ---
  void RemoveEntries(GameObject* o) {
    auto it = entries.find(o);
    if (it == entries.end()) return;
    // Bullet must let go of the objects before the erase below frees the entries and their shapes.
    for (auto& e : it->second) RemoveFromWorld(*e);
    entries.erase(it);
  }

  void RemoveFromWorld(Entry& e) {
    if (e.rb) {
      auto* body = static_cast<btRigidBody*>(e.co);
      if (body->isInWorld()) world->removeRigidBody(body);
      SetActionsInWorld(body, false);
      body->setUserPointer(nullptr);
      // The body outlives this entry; it must not keep pointing at shapes that die with it.
      body->setCollisionShape(&emptyShape);
    } else {
      for (auto& piece : e.lone) world->removeCollisionObject(piece.get());
    }
    for (Collider* c : e.colliders) {
      // The check on the entry keeps a collider that has since been mapped to another entry from
      // losing its new mapping.
      auto f = entryOfCollider.find(c);
      if (f != entryOfCollider.end() && f->second == &e) entryOfCollider.erase(f);
    }
    byId.erase(e.id);
    movingDirty = true;
    ++staticRevision;
    std::erase(ordered, &e);
    if (e.rb) std::erase(bodyEntries, &e);
    // Ids are not reused, so records under the old one could never match again and would only
    // inflate contactPairCount. It also means a contact that lasts through a rebuild comes back as
    // a new pair and is entered anew.
    Purge(e.id);
  }

  void Purge(int id) {
    auto drop = [id](auto& m) { std::erase_if(m, [id](const auto& kv) { return kv.first.first == id || kv.first.second == id; }); };
    drop(contacts);
    drop(prevContacts);
    drop(triggers);
    drop(prevTriggers);
    std::erase_if(contactOrder, [id](const PairKey& k) { return k.first == id || k.second == id; });
    std::erase_if(triggerOrder, [id](const PairKey& k) { return k.first == id || k.second == id; });
  }

  // Adds or removes the body's actions as the body itself enters or leaves. Checking
  // actionsInWorld first makes repeated calls harmless and stops an action from being run twice in
  // a step.
  void SetActionsInWorld(btRigidBody* body, bool in) {
    auto it = actions.find(body);
    if (it == actions.end()) return;
    for (btActionInterface* a : it->second) {
      const bool present = actionsInWorld.count(a) > 0;
      if (in && !present) {
        world->addAction(a);
        actionsInWorld.insert(a);
      } else if (!in && present) {
        world->removeAction(a);
        actionsInWorld.erase(a);
      }
    }
  }

  // A negative scale mirrors an object; shapes are built from the sizes alone, so -2 on an axis
  // counts as 2.
  static glm::vec3 SafeScale(glm::vec3 s) { return glm::abs(s); }

  // Throws away the object's entries and builds new ones from its live components. The first live
  // Rigidbody takes the colliders that can move with it into one entry, and each trigger or
  // static-only collider gets an entry of its own. Without a Rigidbody every live collider stands
  // alone. Colliders that yield no shape are left out.
  void Rebuild(GameObject* o) {
    RemoveEntries(o);
    if (!o) return;
    std::vector<Collider*> live;
    Rigidbody* rb = nullptr;
    for (auto& c : o->components()) {
      if (auto* r = dynamic_cast<Rigidbody*>(c.get()); r && r->live_ && r->world_ == &owner && !rb) rb = r;
      if (auto* col = dynamic_cast<Collider*>(c.get()); col && col->live_ && col->world_ == &owner) live.push_back(col);
    }
    if (!rb && live.empty()) return;
    auto& list = entries[o];
    const glm::vec3 scale = SafeScale(o->transform().lossyScale());
    const glm::vec3 pos = o->transform().position();
    const glm::quat rot = o->transform().rotation();

    std::vector<Collider*> lone;
    if (rb) {
      auto e = std::make_unique<Entry>();
      e->id = nextId++;
      e->object = o;
      e->rb = rb;
      for (Collider* c : live) {
        if (c->isTrigger || c->staticOnly()) {
          lone.push_back(c);
          continue;
        }
        auto s = c->CreateShape(scale);
        if (!s) continue;
        // Both vectors grow together, and only for colliders with a shape. Child i of the compound
        // is therefore colliders[i], which ColliderAt relies on.
        e->colliders.push_back(c);
        e->parts.push_back(std::move(s));
      }
      // One centred part can be used directly. Several parts, or one off centre, need a compound,
      // since only that can place a shape away from the body's origin.
      bool needCompound = e->parts.size() > 1;
      for (Collider* c : e->colliders)
        if (c->center != glm::vec3(0.0f)) needCompound = true;
      if (needCompound) {
        auto* comp = new btCompoundShape(true, static_cast<int>(e->parts.size()));
        for (size_t i = 0; i < e->parts.size(); ++i) {
          btTransform t = btTransform::getIdentity();
          // The centre is in the object's frame before scaling: a centre of (0, 1, 0) on an object
          // scaled by 2 sits at (0, 2, 0). The body's transform carries no scale, so it has to be
          // worked in here.
          t.setOrigin(Bt(e->colliders[i]->center * scale));
          comp->addChildShape(t, e->parts[i].get());
        }
        e->shape.reset(comp);
        e->compound = true;
      } else if (!e->parts.empty()) {
        e->shape = e->parts.front();
      }
      btCollisionShape* shape = e->shape ? e->shape.get() : &emptyShape;

      const bool dyn = rb->bodyType == BodyType::Dynamic;
      // Bullet reads mass 0 as immovable, so a dynamic body gets at least 0.001 and the other
      // types exactly 0.
      const float mass = dyn ? std::max(rb->mass, 1e-3f) : 0.0f;
      btVector3 inertia(0, 0, 0);
      // A body without colliders still needs inertia to be able to turn. A cube with sides of 1
      // has mass / 12 · (1 + 1) = mass / 6 about each axis, so a mass of 1,200 gives 200.
      if (dyn) {
        if (e->shape) shape->calculateLocalInertia(mass, inertia);
        else inertia = btVector3(mass / 6.0f, mass / 6.0f, mass / 6.0f);  // a unit box
      }
      auto& holder = btBodies[rb];
      // Created once per Rigidbody; later rebuilds reuse the body and set everything again below.
      // It has no motion state, since FollowTransforms and WriteBack carry the poses.
      if (!holder) {
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        holder = std::make_unique<btRigidBody>(info);
        rb->body_ = holder.get();
      }
      btRigidBody* body = holder.get();
      body->setCollisionShape(shape);
      body->setMassProps(mass, inertia);
      body->updateInertiaTensor();
      // Must come after setMassProps, which marks a body of mass 0 as static. A kinematic body has
      // mass 0 too and would otherwise carry both flags.
      int flags = body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
      if (rb->bodyType == BodyType::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
      if (rb->bodyType == BodyType::Static) flags |= btCollisionObject::CF_STATIC_OBJECT;
      body->setCollisionFlags(flags);
      // Bullet multiplies velocity by (1 - damping)^dt, so damping 1 - e^-d gives a decay of
      // e^(-d·dt), whatever the step size. A drag of 0.1 becomes about 0.095 and leaves about 90%
      // of the speed after a second. Negative drag counts as 0.
      auto damp = [](float d) { return std::clamp(1.0f - std::exp(-std::max(d, 0.0f)), 0.0f, 1.0f); };
      body->setDamping(damp(rb->drag), damp(rb->angularDrag));
      // A Bullet body has one friction and one restitution, so the first collider's values hold
      // for all its parts.
      if (!e->colliders.empty()) {
        body->setFriction(e->colliders.front()->friction);
        body->setRestitution(e->colliders.front()->restitution);
      }
      btTransform t(Bt(rot), Bt(pos));
      body->setWorldTransform(t);
      body->setInterpolationWorldTransform(t);
      if (!dyn) {
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
      }
      // The plain setter refuses to leave DISABLE_DEACTIVATION, so a reused body whose type or
      // neverSleep changed would keep its old state. Hence the forced one.
      body->forceActivationState(rb->bodyType == BodyType::Static                         ? ISLAND_SLEEPING
                                 : rb->bodyType == BodyType::Kinematic || rb->neverSleep ? DISABLE_DEACTIVATION
                                                                                         : ACTIVE_TAG);
      body->setUserPointer(e.get());
      e->co = body;
      e->lastPos = pos;
      e->lastRot = rot;
      const int group = dyn ? kGroupDynamic : rb->bodyType == BodyType::Kinematic ? kGroupKinematic : kGroupStatic;
      const int mask = dyn ? kMaskDynamic : rb->bodyType == BodyType::Kinematic ? kMaskKinematic : kMaskStatic;
      world->addRigidBody(body, group, mask);
      // The flag may be left from an earlier build, so it is settled both ways. This follows
      // addRigidBody, which can set gravity itself, and setMassProps, because Bullet stores
      // gravity as a force worked out from the current mass.
      if (dyn) {
        if (rb->useGravity) {
          body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
          body->setGravity(world->getGravity());
        } else {
          body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
          body->setGravity(btVector3(0, 0, 0));
        }
      }
      SetActionsInWorld(body, true);
      for (Collider* c : e->colliders) entryOfCollider[c] = e.get();
      byId[e->id] = e.get();
      ordered.push_back(e.get());
      bodyEntries.push_back(e.get());
      movingDirty = true;
      ++staticRevision;
      e->chain.Capture(o);
      list.push_back(std::move(e));
    } else {
      // Without a Rigidbody even colliders that could move with a body are placed as static
      // objects.
      lone = live;
    }

    for (Collider* c : lone) {
      std::vector<std::shared_ptr<btCollisionShape>> shapes = c->CreatePieces(scale);
      // A collider may offer null pieces. Dropping them first keeps piece numbers and shapes in
      // step, and a collider with nothing left gets no entry and no id.
      std::erase(shapes, nullptr);
      if (shapes.empty()) continue;
      auto e = std::make_unique<Entry>();
      e->id = nextId++;
      e->object = o;
      e->colliders.push_back(c);
      e->trigger = c->isTrigger;
      e->offset = c->center * scale;
      e->pieceShapes = std::move(shapes);
      int flags = btCollisionObject::CF_STATIC_OBJECT;
      if (c->isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
      for (auto& shape : e->pieceShapes) {
        auto piece = std::make_unique<btCollisionObject>();
        piece->setCollisionShape(shape.get());
        piece->setFriction(c->friction);
        piece->setRestitution(c->restitution);
        piece->setCollisionFlags(flags);
        // The pose must be set before the piece is added: Bullet takes the bounds from it at that
        // moment, and no per-step walk refreshes a static object's bounds later.
        piece->setWorldTransform(PoseOf(pos, rot, e->offset));
        piece->setUserPointer(e.get());
        piece->setUserIndex(static_cast<int>(e->lone.size()));  // which piece, for RayIndexOf
        world->addCollisionObject(piece.get(), c->isTrigger ? kGroupTrigger : kGroupStatic,
                                  c->isTrigger ? kMaskTrigger : kMaskStatic);
        // Static objects never need Bullet's per-step bounds update; we move them ourselves.
        piece->forceActivationState(ISLAND_SLEEPING);
        e->lone.push_back(std::move(piece));
      }
      e->co = e->lone.front().get();
      e->lastPos = pos;
      e->lastRot = rot;
      // All pieces share this one entry, so contacts with different pieces of a road count as one
      // pair.
      entryOfCollider[c] = e.get();
      byId[e->id] = e.get();
      ordered.push_back(e.get());
      ++staticRevision;
      e->chain.Capture(o);
      list.push_back(std::move(e));
    }
  }

  static btTransform PoseOf(glm::vec3 pos, glm::quat rot, glm::vec3 offset) {
    // The offset is already scaled, so it needs only the rotation. Turned by 90° about y, an
    // offset of (1, 0, 0) lands at (0, 0, -1) from the object's position.
    return btTransform(Bt(rot), Bt(pos + rot * offset));
  }

  // Rebuilds dirty objects in the order they were marked. The list is swapped out first, so
  // anything marked during a rebuild lands in a fresh list and is handled by the next round of the
  // loop rather than changing the one being walked.
  void BuildPending() {
    if (dirtyOrder.empty()) return;
    const int before = world->getNumCollisionObjects();
    while (!dirtyOrder.empty()) {
      std::vector<GameObject*> todo;
      todo.swap(dirtyOrder);
      dirty.clear();
      for (GameObject* o : todo) Rebuild(o);
    }
    // After a big batch (a track being built) rebalance the broadphase trees once; inserted
    // one by one along the road they come out lopsided.
    if (world->getNumCollisionObjects() - before > 32) broadphase.optimize();
  }

  // Objects moved by code since the last step: static and trigger colliders and kinematic
  // bodies follow; a dynamic body is moved there with its velocity kept.
  void FollowTransforms(float dt) {
    for (Entry* e : ordered) {
      if (e->dynamic()) {
        // Moved by code since we wrote it?
        const Transform& tr = e->object->transform();
        // Compares world poses exactly. This works because WriteBack stores what the transform
        // itself returns, so an untouched object gives the same bits again.
        const glm::vec3 p = tr.position();
        const glm::quat q = tr.rotation();
        if (p != e->lastPos || q != e->lastRot) {
          auto* body = static_cast<btRigidBody*>(e->co);
          btTransform t(Bt(q), Bt(p));
          body->setWorldTransform(t);
          body->setInterpolationWorldTransform(t);
          // A sleeping body would otherwise hang at its new place, since Bullet does not move it
          // until something wakes it.
          body->activate(true);
          e->lastPos = p;
          e->lastRot = q;
        }
        continue;
      }
      // Static geometry (road, walls, ground) is looked at every fourth step; moving it at run
      // time is rare and costs a few steps of lag. Triggers and kinematic bodies every step.
      if (!e->rb && !e->trigger && ((e->id + steps) & 3) != 0) continue;
      const bool moved = e->chain.Changed(e->object);
      if (e->kinematic()) {
        auto* body = static_cast<btRigidBody*>(e->co);
        if (!moved) {
          body->setLinearVelocity(btVector3(0, 0, 0));
          continue;
        }
        const glm::vec3 p = e->object->transform().position();
        const glm::quat q = e->object->transform().rotation();
        body->setLinearVelocity(dt > 0 ? Bt((p - e->lastPos) / dt) : btVector3(0, 0, 0));
        btTransform t(Bt(q), Bt(p));
        body->setWorldTransform(t);
        body->setInterpolationWorldTransform(t);
        world->updateSingleAabb(body);
        e->lastPos = p;
        e->lastRot = q;
      } else if (moved) {
        // Only the pose is renewed here. The shapes and the offset stay as the last Rebuild made
        // them.
        ++staticRevision;
        const glm::vec3 p = e->object->transform().position();
        const glm::quat q = e->object->transform().rotation();
        if (e->rb) {
          e->co->setWorldTransform(btTransform(Bt(q), Bt(p)));
          world->updateSingleAabb(e->co);
        }
        // Every piece sits at the same pose, because the pieces of one collider are all built in
        // its frame. The bounds update is needed here: LeanWorld skips static objects.
        for (auto& piece : e->lone) {
          piece->setWorldTransform(PoseOf(p, q, e->offset));
          world->updateSingleAabb(piece.get());
        }
        e->lastPos = p;
        e->lastRot = q;
      }
    }
  }

  void WriteBack() {
    for (Entry* e : bodyEntries) {
      if (!e->dynamic()) continue;
      auto* body = static_cast<btRigidBody*>(e->co);
      // A sleeping body has not moved, so its transform, and those of its children, can be left
      // alone.
      if (!body->isActive()) continue;
      const btTransform& t = body->getWorldTransform();
      Transform& tr = e->object->transform();
      tr.SetPosition(Gl(t.getOrigin()));
      tr.SetRotation(glm::normalize(Gl(t.getRotation())));
      // Read back from the transform rather than taken from Bullet: passing through a parent's
      // frame can round the value, and the exact comparison in FollowTransforms would then take
      // our own write for a move by code.
      e->lastPos = tr.position();
      e->lastRot = tr.rotation();
    }
  }

  // --- inside the Bullet step ---
  static void PreTick(btDynamicsWorld* w, btScalar) {
    auto* self = static_cast<Impl*>(w->getWorldUserInfo());
    // After the step a hit has already changed the velocities, so the speed of impact has to be
    // noted beforehand.
    for (Entry* e : self->bodyEntries)
      e->preVelocity = static_cast<btRigidBody*>(e->co)->getLinearVelocity();
  }

  static void PostTick(btDynamicsWorld* w, btScalar) { static_cast<Impl*>(w->getWorldUserInfo())->Gather(); }

  // Turns Bullet's contact manifolds into one record per pair of entries. It runs once in each
  // Bullet step, after the solver, so the impulses are those just applied. The order vectors keep
  // the sequence in which pairs were first found, and Dispatch follows it.
  void Gather() {
    prevContacts.swap(contacts);
    contacts.clear();
    contactOrder.clear();
    prevTriggers.swap(triggers);
    triggers.clear();
    triggerOrder.clear();
    const int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
      btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
      const int np = m->getNumContacts();
      if (np == 0) continue;
      auto* e0 = static_cast<Entry*>(m->getBody0()->getUserPointer());
      auto* e1 = static_cast<Entry*>(m->getBody1()->getUserPointer());
      // Manifolds between pieces of the same entry are not contacts between two things, and an
      // object without an entry cannot be reported.
      if (!e0 || !e1 || e0 == e1) continue;
      // Bullet may name the two in either order. A car with id 7 on a road with id 3 always gives
      // the key (3, 7) with the road as A, so the pair matches from step to step.
      const bool flip = e0->id > e1->id;  // A is the lower id
      const PairKey key = flip ? PairKey{e1->id, e0->id} : PairKey{e0->id, e1->id};
      if (e0->trigger || e1->trigger) {
        for (int k = 0; k < np; ++k) {
          const btManifoldPoint& pt = m->getContactPoint(k);
          // For triggers one point of real overlap is enough, and how many there are does not
          // matter. Points that are merely near do not count, unlike the touch distance allowed
          // for solid contacts below.
          if (pt.getDistance() < 0.0f) {
            if (triggers.emplace(key, flip ? pt.m_index1 : pt.m_index0).second) triggerOrder.push_back(key);
            break;
          }
        }
        continue;
      }
      PairState* st = nullptr;
      for (int k = 0; k < np; ++k) {
        const btManifoldPoint& pt = m->getContactPoint(k);
        if (pt.getDistance() > kTouchDistance) continue;
        if (!st) {
          // Made on the first point that counts, so a pair whose points are all too far apart
          // leaves no record. The entry may exist already, since several pieces of a road can each
          // have a manifold with the same car; their points and impulses add up here.
          auto [it, fresh] = contacts.try_emplace(key);
          st = &it->second;
          if (fresh) {
            st->idA = key.first;
            st->idB = key.second;
            const Entry* a = flip ? e1 : e0;
            const Entry* b = flip ? e0 : e1;
            st->relVelocityA = Gl(a->preVelocity - b->preVelocity);
            contactOrder.push_back(key);
          }
        }
        const float sign = flip ? -1.0f : 1.0f;  // Bullet's normal points from body 1 to body 0
        const glm::vec3 normal = Gl(pt.m_normalWorldOnB) * sign;
        // Push along the normal plus friction along both sideways directions, which Bullet applies
        // to body 0. The sign turns it into the impulse on A.
        const glm::vec3 imp = Gl(pt.m_normalWorldOnB * pt.m_appliedImpulse +
                                 pt.m_lateralFrictionDir1 * pt.m_appliedImpulseLateral1 +
                                 pt.m_lateralFrictionDir2 * pt.m_appliedImpulseLateral2) * sign;
        st->impulseOnA += imp;
        st->points.push_back({Gl((pt.m_positionWorldOnA + pt.m_positionWorldOnB) * 0.5f), normal,
                              pt.getDistance(), pt.m_appliedImpulse, flip ? pt.m_index1 : pt.m_index0,
                              flip ? pt.m_index0 : pt.m_index1});
      }
    }
  }

  // The record as the entry `selfId` of the pair sees it.
  Collision Record(const PairState* st, const Entry* self, const Entry* other) const {
    Collision c;
    // Pairs are stored from A's side, so everything with a direction changes sign for B. With a
    // resting road as A and a car moving at 20 along x as B, relVelocityA is -20 and the car's
    // record says +20. Normals end up pointing from the other towards self, for both.
    const bool selfIsA = self->id < other->id;
    // The first point names the colliders for the record as a whole; each contact below has its
    // own. With no points, -1 falls back to each entry's first collider.
    const PointState* first = st && !st->points.empty() ? &st->points.front() : nullptr;
    const int selfChild = first ? (selfIsA ? first->childA : first->childB) : -1;
    const int otherChild = first ? (selfIsA ? first->childB : first->childA) : -1;
    c.thisCollider = self->ColliderAt(selfChild);
    c.collider = other->ColliderAt(otherChild);
    c.self = Ref<Collider>(c.thisCollider);
    c.other = Ref<Collider>(c.collider);
    c.gameObject = other->object;
    // A static Rigidbody is treated as scenery: the record names no body and leaves otherMass as
    // it was.
    if (other->rb && other->rb->bodyType != BodyType::Static) {
      c.rigidbody = other->rb;
      c.otherMass = other->rb->mass;
    }
    if (st) {
      const float s = selfIsA ? 1.0f : -1.0f;
      c.impulse = st->impulseOnA * s;
      c.relativeVelocity = st->relVelocityA * s;
      for (const PointState& p : st->points) {
        ContactPoint cp;
        cp.point = p.point;
        cp.normal = p.normalOnA * s;
        cp.separation = p.distance;
        cp.impulse = p.impulse;
        cp.thisCollider = self->ColliderAt(selfIsA ? p.childA : p.childB);
        cp.otherCollider = other->ColliderAt(selfIsA ? p.childB : p.childA);
        c.contacts.push_back(cp);
      }
      c.contactCount = static_cast<int>(c.contacts.size());
    }
    return c;
  }

  struct Delivery {
    enum Kind { TriggerEnter, TriggerExit, CollisionEnter } kind;
    Ref<GameObject> target;
    Ref<Collider> other;
    Collision record;
  };

  // Compares this step's pairs with the last step's and tells both sides of each change. All
  // deliveries are prepared before the first handler runs, because a handler may destroy objects
  // or rebuild entries, which would alter the maps being walked. References in the list let
  // objects that are gone by then be passed over.
  void Dispatch() {
    std::vector<Delivery> out;
    auto entryOf = [this](int id) -> Entry* {
      auto it = byId.find(id);
      return it == byId.end() ? nullptr : it->second;
    };
    auto both = [&](Delivery::Kind kind, const PairKey& k, const PairState* st, int childA) {
      Entry* a = entryOf(k.first);
      Entry* b = entryOf(k.second);
      if (!a || !b) return;
      if (kind == Delivery::CollisionEnter) {
        out.push_back({kind, Ref<GameObject>(a->object), Ref<Collider>(b->ColliderAt(-1)), Record(st, a, b)});
        out.push_back({kind, Ref<GameObject>(b->object), Ref<Collider>(a->ColliderAt(-1)), Record(st, b, a)});
      } else {
        out.push_back({kind, Ref<GameObject>(a->object), Ref<Collider>(b->ColliderAt(-1)), {}});
        out.push_back({kind, Ref<GameObject>(b->object), Ref<Collider>(a->ColliderAt(childA)), {}});
      }
    };
    // Enters follow the order in which Gather found them, exits the order of the keys, and
    // collisions come last. Collisions have no exit event.
    for (const PairKey& k : triggerOrder)
      if (!prevTriggers.count(k)) both(Delivery::TriggerEnter, k, nullptr, triggers[k]);
    for (const auto& [k, child] : prevTriggers)
      if (!triggers.count(k)) both(Delivery::TriggerExit, k, nullptr, child);
    for (const PairKey& k : contactOrder)
      if (!prevContacts.count(k)) both(Delivery::CollisionEnter, k, &contacts[k], -1);
    if (out.empty()) return;

    for (Delivery& d : out) {
      GameObject* o = d.target.get();
      if (!o || !o->activeInHierarchy() || o->destroyed()) continue;
      Collider* other = d.other.get();
      if (d.kind != Delivery::CollisionEnter && !other) continue;
      // A copy, since a handler may add or remove components on the very object being told.
      // Whether the component is still there, and its object active, is asked again before each
      // call.
      std::vector<Ref<Component>> comps;
      for (Component* c : o->GetComponents<Component>()) comps.emplace_back(c);
      for (auto& r : comps) {
        Component* c = r.get();
        if (!c || !o->activeInHierarchy()) continue;
        switch (d.kind) {
          case Delivery::TriggerEnter: if (d.other) c->OnTriggerEnter(d.other.get()); break;
          case Delivery::TriggerExit: if (d.other) c->OnTriggerExit(d.other.get()); break;
          case Delivery::CollisionEnter: c->OnCollisionEnter(d.record); break;
        }
      }
    }
  }

  Entry* EntryOf(const Collider* c) const {
    auto it = entryOfCollider.find(c);
    return it == entryOfCollider.end() ? nullptr : it->second;
  }
};

PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(scene), impl_(std::make_unique<Impl>(*this)) {}

PhysicsWorld::~PhysicsWorld() {
  Impl& m = *impl_;
  std::vector<GameObject*> objs;
  // The objects are collected first, because RemoveEntries erases from the map this loop walks.
  for (auto& [o, list] : m.entries) objs.push_back(o);
  for (GameObject* o : objs) m.RemoveEntries(o);
  for (btActionInterface* a : m.actionsInWorld) m.world->removeAction(a);
  m.actionsInWorld.clear();
  // Components can outlive the world. Clearing their pointers keeps them from reaching into it or
  // into Bullet bodies that are about to be freed.
  for (Rigidbody* r : m.bodies) {
    r->world_ = nullptr;
    r->live_ = false;
    r->body_ = nullptr;
  }
  for (Collider* c : m.colliders) {
    c->world_ = nullptr;
    c->live_ = false;
  }
}

void PhysicsWorld::FixedStep(float dt) {
  Impl& m = *impl_;
  if (dt <= 0.0f) return;
  m.BuildPending();
  m.FollowTransforms(dt);
  for (size_t i = 0; i < m.hooks.size(); ++i) {
    auto hook = m.hooks[i].second;  // a hook may remove itself
    hook(dt);
  }
  m.BuildPending();  // hooks may have added bodies
  // Zero substeps makes Bullet take exactly one step of length dt, with no clock of its own and no
  // interpolation. Gather therefore runs once per FixedStep.
  m.world->stepSimulation(dt, 0, dt);
  // Counted before the events go out, so a handler already sees this step in stepCount and
  // simulatedTime.
  ++m.steps;
  m.simTime += dt;
  m.WriteBack();
  m.Dispatch();
}

glm::vec3 PhysicsWorld::gravity() const { return Gl(impl_->world->getGravity()); }

void PhysicsWorld::SetGravity(glm::vec3 g) {
  impl_->world->setGravity(Bt(g));
  // Bullet passes new gravity on to active bodies only. This loop reaches the sleeping ones too,
  // which would otherwise wake later with the old value.
  for (Entry* e : impl_->bodyEntries)
    if (e->dynamic() && e->rb->useGravity) static_cast<btRigidBody*>(e->co)->setGravity(Bt(g));
}

long PhysicsWorld::stepCount() const { return impl_->steps; }
long PhysicsWorld::staticRevision() const { return impl_->staticRevision; }
double PhysicsWorld::simulatedTime() const { return impl_->simTime; }
btDiscreteDynamicsWorld* PhysicsWorld::bullet() { return impl_->world.get(); }
void PhysicsWorld::Sync() { impl_->BuildPending(); }

const std::vector<btCollisionObject*>& PhysicsWorld::movingObjects() {
  Impl& m = *impl_;
  if (m.movingDirty) {
    m.moving.clear();
    for (Entry* e : m.bodyEntries)
      if (e->rb->bodyType != BodyType::Static && e->co->getBroadphaseHandle()) m.moving.push_back(e->co);
    m.movingDirty = false;
  }
  return m.moving;
}

Collider* PhysicsWorld::ColliderOf(const btCollisionObject* o) const {
  if (!o) return nullptr;
  auto* e = static_cast<Entry*>(o->getUserPointer());
  // Contact or ray child numbers are not known here, so a body made of several colliders is
  // represented by its first.
  return e ? e->ColliderAt(-1) : nullptr;
}

// The ray index of one static mesh piece, built on first use. Null for bodies, triggers, other
// shapes and meshes that cannot be indexed. It belongs to the entry and goes with it at the next
// rebuild, so look it up again rather than keep the pointer; moving the piece does not spoil it,
// as it works in the shape's frame.
const MeshRayIndex* PhysicsWorld::RayIndexOf(const btCollisionObject* o) {
  auto* e = o ? static_cast<Entry*>(o->getUserPointer()) : nullptr;
  if (!e || e->rb || e->trigger) return nullptr;
  const int i = o->getUserIndex();
  // The number alone proves nothing, so the piece found under it must be this very object.
  if (i < 0 || static_cast<size_t>(i) >= e->lone.size() || e->lone[static_cast<size_t>(i)].get() != o) return nullptr;
  if (e->rayIndex.size() != e->lone.size()) {
    e->rayIndex.resize(e->lone.size());
    e->rayIndexTried.assign(e->lone.size(), false);
  }
  const size_t k = static_cast<size_t>(i);
  if (!e->rayIndexTried[k]) {
    // Set before building, so a mesh that yields no index is tried once and not again for every
    // ray.
    e->rayIndexTried[k] = true;
    btCollisionShape* shape = e->lone[k]->getCollisionShape();
    if (shape && shape->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE)
      e->rayIndex[k] = MeshRayIndex::Build(*static_cast<btBvhTriangleMeshShape*>(shape));
  }
  return e->rayIndex[k].get();
}

bool PhysicsWorld::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, RayHit* hit,
                           const Rigidbody* ignore, bool hitTriggers) {
  Sync();
  const float len = glm::length(direction);
  // A zero direction cannot be normalized, so it counts as a miss, as does a range of zero or
  // less.
  if (len <= 0.0f || maxDistance <= 0.0f) return false;
  const glm::vec3 dir = direction / len;
  const btVector3 from = Bt(origin), to = Bt(origin + dir * maxDistance);
  struct Callback : btCollisionWorld::ClosestRayResultCallback {
    Callback(const btVector3& f, const btVector3& t, const btCollisionObject* skip)
        : ClosestRayResultCallback(f, t), skip(skip) {}
    bool needsCollision(btBroadphaseProxy* p) const override {
      // When ignore is null or has no Bullet body yet, skip is null and nothing is left out.
      if (skip && p->m_clientObject == skip) return false;
      return ClosestRayResultCallback::needsCollision(p);
    }
    const btCollisionObject* skip;
  } cb(from, to, ignore ? ignore->bullet() : nullptr);
  // The filter works both ways: static objects accept only the dynamic group, so the ray has to
  // pose as dynamic to hit them.
  cb.m_collisionFilterGroup = kGroupDynamic;
  cb.m_collisionFilterMask = hitTriggers ? -1 : ~kGroupTrigger;
  impl_->world->rayTest(from, to, cb);
  if (!cb.hasHit()) return false;
  if (hit) {
    hit->point = Gl(cb.m_hitPointWorld);
    hit->normal = Gl(cb.m_hitNormalWorld);
    // The fraction is measured along the full range: a hit at 0.25 of a ray 40 long is 10 away.
    hit->distance = cb.m_closestHitFraction * maxDistance;
    auto* e = static_cast<Entry*>(cb.m_collisionObject->getUserPointer());
    hit->collider = e ? e->ColliderAt(-1) : nullptr;
    hit->rigidbody = e ? e->rb : nullptr;
  }
  return true;
}

Collision PhysicsWorld::CurrentContact(const Collider* self, const Collider* other) {
  Impl& m = *impl_;
  Entry* a = self ? m.EntryOf(self) : nullptr;
  Entry* b = other ? m.EntryOf(other) : nullptr;
  // A collider that is not built has no entry. The result then names both colliders but has no
  // contacts.
  if (!a || !b) {
    Collision c;
    c.thisCollider = const_cast<Collider*>(self);
    c.collider = const_cast<Collider*>(other);
    c.self = Ref<Collider>(c.thisCollider);
    c.other = Ref<Collider>(c.collider);
    c.gameObject = other ? other->gameObject() : nullptr;
    return c;
  }
  const PairKey key = a->id < b->id ? PairKey{a->id, b->id} : PairKey{b->id, a->id};
  auto it = m.contacts.find(key);
  // Contacts are kept per entry, so asking with one collider of a body returns everything that
  // body shares with the other side.
  return m.Record(it == m.contacts.end() ? nullptr : &it->second, a, b);
}

Collision PhysicsWorld::CurrentContact(const Collision& earlier) {
  Collider* self = earlier.self.get();
  Collider* other = earlier.other.get();
  if (!self || !other) {
    Collision c;
    c.self = earlier.self;
    c.other = earlier.other;
    c.thisCollider = self;
    c.collider = other;
    return c;
  }
  return CurrentContact(self, other);
}

int PhysicsWorld::contactPairCount() const { return static_cast<int>(impl_->contacts.size()); }

int PhysicsWorld::AddPreStepHook(std::function<void(float)> hook) {
  // Ids start at 1 and are never given twice, so removing an old id cannot hit a newer hook.
  impl_->hooks.emplace_back(impl_->nextHook, std::move(hook));
  return impl_->nextHook++;
}

void PhysicsWorld::RemovePreStepHook(int id) {
  std::erase_if(impl_->hooks, [id](const auto& h) { return h.first == id; });
}

void PhysicsWorld::AttachAction(Rigidbody* body, btActionInterface* action) {
  Impl& m = *impl_;
  // A Rigidbody attached a moment ago has no Bullet body until the pending build is done.
  Sync();
  if (!body || !body->bullet() || !action) return;
  // Takes the action off any earlier body first, so it belongs to one body at most and is in the
  // world at most once.
  DetachAction(action);
  m.actions[body->bullet()].push_back(action);
  // If the body is out of the world the action only waits in the list; Rebuild adds it along with
  // the body.
  if (body->bullet()->isInWorld()) {
    m.world->addAction(action);
    m.actionsInWorld.insert(action);
  }
}

void PhysicsWorld::DetachAction(btActionInterface* action) {
  Impl& m = *impl_;
  for (auto& [b, list] : m.actions) std::erase(list, action);
  if (m.actionsInWorld.erase(action)) m.world->removeAction(action);
}

void PhysicsWorld::Attach(Rigidbody* rb) {
  Impl& m = *impl_;
  rb->world_ = this;
  rb->live_ = true;
  // The component stays listed after Detach, so switching it on again must not add it twice.
  m.AddUnique(m.bodies, rb);
  m.MarkDirty(rb->gameObject());
}

void PhysicsWorld::Detach(Rigidbody* rb) {
  Impl& m = *impl_;
  // A second Detach has nothing left to take out, and returning here avoids another rebuild of the
  // object.
  if (!rb->live_) return;
  rb->live_ = false;
  // Out of the world at once (no step may see it), the rest rebuilt at the next step.
  m.RemoveEntries(rb->gameObject());
  m.MarkDirty(rb->gameObject());
}

void PhysicsWorld::Forget(Rigidbody* rb) {
  Impl& m = *impl_;
  GameObject* o = rb->gameObject();
  rb->live_ = false;
  // Has to come before the body is freed below: Bullet's world and the entry still point at it.
  m.RemoveEntries(o);
  std::erase(m.bodies, rb);
  auto it = m.btBodies.find(rb);
  if (it != m.btBodies.end()) {
    m.actions.erase(it->second.get());
    m.btBodies.erase(it);
  }
  rb->body_ = nullptr;
  rb->world_ = nullptr;
  // If no component of ours remains, the object itself may be about to go, so its pointer must not
  // wait in the dirty list for the next build.
  if (m.HasKnownOn(o)) m.MarkDirty(o);
  else m.Undirty(o);
}

void PhysicsWorld::Attach(Collider* c) {
  Impl& m = *impl_;
  c->world_ = this;
  c->live_ = true;
  m.AddUnique(m.colliders, c);
  m.MarkDirty(c->gameObject());
}

void PhysicsWorld::Detach(Collider* c) {
  Impl& m = *impl_;
  if (!c->live_) return;
  c->live_ = false;
  // Removes everything on the object, its body included, until the next build puts back what is
  // still live.
  m.RemoveEntries(c->gameObject());
  m.MarkDirty(c->gameObject());
}

void PhysicsWorld::Forget(Collider* c) {
  Impl& m = *impl_;
  GameObject* o = c->gameObject();
  c->live_ = false;
  m.RemoveEntries(o);
  std::erase(m.colliders, c);
  c->world_ = nullptr;
  if (m.HasKnownOn(o)) m.MarkDirty(o);
  else m.Undirty(o);
}

void PhysicsWorld::MarkDirty(GameObject* o) { impl_->MarkDirty(o); }

Rigidbody* PhysicsWorld::BodyOf(const Collider* c) const {
  Entry* e = impl_->EntryOf(c);
  // Null for a trigger or static-only collider even when its object has a Rigidbody, since those
  // have entries of their own.
  return e && e->rb ? e->rb : nullptr;
}

// Puts the body where its transform is now, without waiting for the next step. Building first
// matters, as a pending rebuild could otherwise still replace the entry that is updated at the
// end.
void PhysicsWorld::TeleportBody(Rigidbody* rb, bool resetVelocity) {
  Impl& m = *impl_;
  Sync();
  btRigidBody* body = rb->bullet();
  if (!body || !rb->live_) return;
  const glm::vec3 p = rb->transform().position();
  const glm::quat q = rb->transform().rotation();
  btTransform t(Bt(q), Bt(p));
  body->setWorldTransform(t);
  body->setInterpolationWorldTransform(t);
  if (resetVelocity) {
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    body->clearForces();
  }
  body->activate(true);
  // Lets rays and other queries find the body at its new place before the next step.
  if (body->isInWorld()) m.world->updateSingleAabb(body);
  auto* e = static_cast<Entry*>(body->getUserPointer());
  if (e) {
    // Marks the pose as already known, so FollowTransforms does not take the teleport for another
    // move by code.
    e->lastPos = p;
    e->lastRot = q;
  }
}

}  // namespace brim
