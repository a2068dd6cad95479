/*
 * Checks that the project's ray index over a Bullet triangle mesh gives the same results as
 * Bullet's own ray test, down to the last bit. One bumpy mesh and one fixed set of rays feed two
 * comparisons: the triangles visited, in order, and the closest hit under several placements and
 * flags. Both sides get identical input and callbacks of the same type, so a difference comes from
 * the walk or the triangle test. The last two tests cover when an index exists at all: none for a
 * mesh without a quantized tree, and one per mesh collider piece in a synced world.
 */
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/MeshRayIndex.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace brim {
namespace {

// Comparing bits is stricter than comparing floats: 0.0 and -0.0 differ, and a NaN equals itself
// when the bits match.
uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

// A bumpy 24 × 24 m grid of 2 m cells (quads split both ways), a steep fin standing on it and
// a degenerate triangle, in two parts with different index types, on a Bullet BVH mesh.
struct BumpyMesh {
  // Bullet's array keeps raw pointers into these four vectors, so they must not grow once it is
  // built. Declared first, they are destroyed last, after the shape and the array.
  std::vector<float> verts;
  std::vector<int> idx;
  std::vector<float> finVerts;
  std::vector<unsigned short> finIdx;
  std::unique_ptr<btTriangleIndexVertexArray> array;
  std::unique_ptr<btBvhTriangleMeshShape> shape;

  // Passing false builds an unquantized tree, which MeshRayIndex::Build turns down.
  explicit BumpyMesh(bool quantized = true) {
    const int n = 12;
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i) {
        const float x = -12.0f + 2.0f * static_cast<float>(i), z = -12.0f + 2.0f * static_cast<float>(j);
        verts.insert(verts.end(), {x, 0.4f * std::sin(0.7f * x) * std::cos(0.5f * z), z});
      }
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        // Corners of one cell, with 13 vertices to a row: i = 1, j = 0 gives a = 1, b = 2, c = 14,
        // d = 15. Odd cells split along a–d, even ones along b–c. Both windings face up, so a ray
        // from below meets back faces.
        const int a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
        if ((i + j) % 2) idx.insert(idx.end(), {a, c, d, a, d, b});
        else idx.insert(idx.end(), {a, c, b, b, c, d});
      }
    idx.insert(idx.end(), {0, 0, 1});  // no area
    // The fin leans from z = 0 at its foot to z = 0.5 at its tip. At y = 1 it spans x from -1.8 to
    // 1.8.
    finVerts = {-3, -1, 0, 3, -1, 0, 0, 4, 0.5f};
    finIdx = {0, 1, 2};
    array = std::make_unique<btTriangleIndexVertexArray>(static_cast<int>(idx.size() / 3), idx.data(),
                                                         static_cast<int>(3 * sizeof(int)),
                                                         static_cast<int>(verts.size() / 3), verts.data(),
                                                         static_cast<int>(3 * sizeof(float)));
    btIndexedMesh fin;
    fin.m_numTriangles = 1;
    fin.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(finIdx.data());
    fin.m_triangleIndexStride = 3 * sizeof(unsigned short);
    fin.m_numVertices = 3;
    fin.m_vertexBase = reinterpret_cast<const unsigned char*>(finVerts.data());
    fin.m_vertexStride = 3 * sizeof(float);
    fin.m_indexType = PHY_SHORT;
    // The index type is passed again because addIndexedMesh overwrites m_indexType with its
    // argument, which defaults to 32-bit. The fin becomes part 1, the grid being part 0.
    array->addIndexedMesh(fin, PHY_SHORT);
    // The tree is built inside this constructor, so both parts have to be in the array by now.
    shape = std::make_unique<btBvhTriangleMeshShape>(array.get(), quantized, true);
  }
};

// Every triangle a ray walk hands over, vertices included.
struct TriangleLog : btTriangleCallback {
  // One row per triangle: part, index, then nine coordinates as bits. Rows stay in visiting order,
  // so comparing two logs also compares the order.
  std::vector<std::vector<uint32_t>> seen;
  void processTriangle(btVector3* t, int part, int index) override {
    std::vector<uint32_t> row{static_cast<uint32_t>(part), static_cast<uint32_t>(index)};
    for (int k = 0; k < 3; ++k)
      for (int c = 0; c < 3; ++c) row.push_back(Bits(t[k][c]));
    seen.push_back(row);
  }
};

// The closest hit, with the triangle it came from.
struct ClosestWithTriangle : btCollisionWorld::ClosestRayResultCallback {
  ClosestWithTriangle(const btVector3& f, const btVector3& t) : ClosestRayResultCallback(f, t) {}
  // -1 means no hit was reported, -2 a hit that came without shape info.
  int part = -1, triangle = -1;
  // Each accepted hit overwrites the last, and the base class returns the shortened fraction, so
  // the ids left at the end belong to the closest hit.
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    part = r.m_localShapeInfo ? r.m_localShapeInfo->m_shapePart : -2;
    triangle = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -2;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
  }
};

// End points in the mesh's own space; the placement test moves them into the world.
struct Ray {
  btVector3 from, to;
};

// Rays of the kinds that find the edge cases: wheel-like short drops anywhere (and exactly on
// grid lines and vertices, where two triangles touch), long slanted rays across many cells,
// upward rays that meet triangles from behind, rays through the fin, rays that miss, and a
// zero-length one.
std::vector<Ray> Rays() {
  std::vector<Ray> rays;
  // The fixed seed makes a failing ray come back on the next run.
  std::mt19937 rng(7);
  // The range reaches 1 m past the grid's edge at 12, so some drops miss it.
  std::uniform_real_distribution<float> u(-13.0f, 13.0f), tilt(-0.3f, 0.3f), h(0.2f, 1.5f);
  for (int k = 0; k < 3000; ++k) {
    const btVector3 from(u(rng), h(rng), u(rng));
    rays.push_back({from, from + btVector3(tilt(rng), -1.6f, tilt(rng))});
  }
  for (int i = -6; i <= 6; ++i)
    for (int j = -6; j <= 6; ++j) {
      const float x = 2.0f * static_cast<float>(i), z = 2.0f * static_cast<float>(j);
      rays.push_back({{x, 1.0f, z}, {x, -1.0f, z}});                    // on a vertex
      rays.push_back({{x + 1.0f, 1.0f, z}, {x + 1.0f, -1.0f, z}});      // on a grid line
      // The cell's centre lies on its diagonal whichever way it is split.
      rays.push_back({{x + 1.0f, 1.0f, z + 1.0f}, {x + 1.0f, -1.0f, z + 1.0f}});  // on a diagonal
      rays.push_back({{x + 0.5f, -1.0f, z + 0.5f}, {x + 0.5f, 1.0f, z + 0.5f}});  // from below
    }
  // Just beside an edge, where the triangle test's edge tolerance decides (the outer edges of
  // the grid included).
  std::uniform_int_distribution<int> line(-6, 6);
  for (float d : {5e-5f, 1.5e-4f, 3e-4f, 6e-4f, 1.2e-3f})
    for (float side : {-1.0f, 1.0f})
      for (int k = 0; k < 40; ++k) {
        // a is an even coordinate from -12 to 12, which is a grid line, and o shifts the ray off
        // it to either side.
        const float a = 2.0f * static_cast<float>(line(rng)), b = u(rng) * 0.9f, o = side * d;
        rays.push_back({{a + o, 1.0f, b}, {a + o, -1.0f, b}});          // beside a line along z
        rays.push_back({{b, 1.0f, a + o}, {b, -1.0f, a + o}});          // beside a line along x
        const float c = std::floor(b / 2.0f) * 2.0f + std::fmod(std::fabs(b), 2.0f);
        // Without the shift, z - x equals a, a line through grid corners that follows a–d edges
        // when a / 2 is odd. Adding o to x and taking it from z moves the ray straight across that
        // line.
        rays.push_back({{c + o, 1.0f, c - o + a}, {c + o, -1.0f, c - o + a}});  // beside a diagonal
      }
  for (int k = 0; k < 300; ++k) {
    rays.push_back({{u(rng), 3.0f, u(rng)}, {u(rng), -2.0f, u(rng)}});
    rays.push_back({{u(rng), 1.0f, -2.0f}, {u(rng), 1.0f, 2.0f}});  // across the fin
  }
  rays.push_back({{40, 1, 40}, {40, -1, 40}});
  // Ends on the border of the fin's bounding box, whose top is y = 4, but off the fin itself,
  // whose tip is at z = 0.5.
  rays.push_back({{0, 5, 0}, {0, 4, 0}});
  rays.push_back({{3, 1, 3}, {3, 1, 3}});
  return rays;
}

TEST(MeshRayIndexTest, WalksTheSameTrianglesInTheSameOrderAsBullet) {
  BumpyMesh mesh;
  auto index = MeshRayIndex::Build(*mesh.shape);
  ASSERT_NE(index, nullptr);
  // 288 grid triangles, the one without area and the fin make 290: a degenerate triangle still has
  // its leaf.
  EXPECT_EQ(index->leafCount(), static_cast<int>(mesh.idx.size() / 3) + 1);
  int withTriangles = 0;
  for (const Ray& r : Rays()) {
    TriangleLog bullet, ours;
    // The log never shortens the ray, so this lists every triangle the tree walk reaches, hit or
    // not.
    mesh.shape->performRaycast(&bullet, r.from, r.to);
    index->Raycast(ours, r.from, r.to);
    ASSERT_EQ(ours.seen, bullet.seen) << "ray from " << r.from.x() << "," << r.from.y() << "," << r.from.z();
    withTriangles += !bullet.seen.empty();
  }
  // Guards against passing because both logs were empty.
  EXPECT_GT(withTriangles, 3000);
}

struct PlacementCase {
  const char* name;
  btTransform pose;
  unsigned int flags;
  float closerHitAt;  // a hit already found before this object is tested (1: none)
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PlacementCase.
void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class MeshRayTestTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(MeshRayTestTest, FindsBulletsHitBitForBit) {
  const PlacementCase& c = GetParam();
  BumpyMesh mesh;
  auto index = MeshRayIndex::Build(*mesh.shape);
  ASSERT_NE(index, nullptr);
  btCollisionObject object;
  object.setCollisionShape(mesh.shape.get());
  object.setWorldTransform(c.pose);
  int hits = 0;
  for (const Ray& local : Rays()) {
    const Ray r{c.pose * local.from, c.pose * local.to};
    ClosestWithTriangle bullet(r.from, r.to), ours(r.from, r.to);
    bullet.m_flags = ours.m_flags = c.flags;
    // A starting fraction below 1 hides farther hits: a drop from y = 1 to -1 meets a surface at y
    // = 0 at 0.5, which 0.45 rules out.
    bullet.m_closestHitFraction = ours.m_closestHitFraction = c.closerHitAt;
    btCollisionWorld::rayTestSingle(btTransform(btMatrix3x3::getIdentity(), r.from),
                                    btTransform(btMatrix3x3::getIdentity(), r.to), &object, mesh.shape.get(), c.pose,
                                    bullet);
    index->RayTest(object, r.from, r.to, ours);
    ASSERT_EQ(ours.hasHit(), bullet.hasHit());
    hits += bullet.hasHit();
    // Compared on a miss too, where both should still hold the starting fraction.
    ASSERT_EQ(Bits(ours.m_closestHitFraction), Bits(bullet.m_closestHitFraction));
    // Hit point and normal are written only on a hit, so after a miss there is nothing to compare.
    if (!bullet.hasHit()) continue;
    ASSERT_EQ(ours.m_collisionObject, bullet.m_collisionObject);
    ASSERT_EQ(ours.part, bullet.part);
    // On a shared edge two triangles can tie, and the first one visited keeps the hit, so a
    // changed order would show here.
    ASSERT_EQ(ours.triangle, bullet.triangle);
    for (int k = 0; k < 3; ++k) {
      ASSERT_EQ(Bits(ours.m_hitNormalWorld[k]), Bits(bullet.m_hitNormalWorld[k]));
      ASSERT_EQ(Bits(ours.m_hitPointWorld[k]), Bits(bullet.m_hitPointWorld[k]));
    }
  }
  EXPECT_GT(hits, 1000);
}

btTransform Moved() {
  // Near 1290 neighbouring floats are about 0.00012 apart, so rounding in the transforms becomes
  // visible.
  btTransform t(btQuaternion(btVector3(0.2f, 1.0f, 0.1f).normalized(), 0.7f), btVector3(812.25f, -3.5f, -1290.75f));
  return t;
}

// The two flag cases matter for rays from below: one drops back-face hits, the other keeps the
// triangle's own normal instead of turning it towards the ray. Case names become test names, so
// they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Placements, MeshRayTestTest,
    ::testing::Values(PlacementCase{"AtTheOrigin", btTransform::getIdentity(), 0, 1.0f},
                      PlacementCase{"FarAwayAndTurned", Moved(), 0, 1.0f},
                      PlacementCase{"BackfacesFiltered", btTransform::getIdentity(),
                                    btTriangleRaycastCallback::kF_FilterBackfaces, 1.0f},
                      PlacementCase{"NormalsUnflipped", Moved(), btTriangleRaycastCallback::kF_KeepUnflippedNormal, 1.0f},
                      PlacementCase{"BehindACloserHit", btTransform::getIdentity(), 0, 0.45f}),
    [](const ::testing::TestParamInfo<PlacementCase>& i) { return std::string(i.param.name); });

TEST(MeshRayIndexTest, MeshWithoutAQuantizedTreeIsNotIndexed) {
  BumpyMesh mesh(false);
  EXPECT_EQ(MeshRayIndex::Build(*mesh.shape), nullptr);
}

// The world hands out indexes for the pieces of mesh colliders only, one per piece, kept
// until the collider goes.
TEST(MeshRayIndexTest, WorldIndexesMeshColliderPiecesOnly) {
  Engine e;
  PhysicsWorld& world = e.activeScene().System<PhysicsWorld>();
  GameObject* road = e.CreateObject("Road");
  auto* mc = road->AddComponent<MeshCollider>();
  std::vector<glm::vec3> pos;
  std::vector<uint32_t> idx;
  for (int i = 0; i <= 40; ++i) {
    pos.push_back({-5, 0, 2.0f * static_cast<float>(i)});
    pos.push_back({5, 0, 2.0f * static_cast<float>(i)});
  }
  // Two triangles per 2 m stretch of a flat strip; i = 0 gives 0, 2, 1 and 1, 2, 3.
  for (uint32_t i = 0; i < 40; ++i) idx.insert(idx.end(), {2 * i, 2 * i + 2, 2 * i + 1, 2 * i + 1, 2 * i + 2, 2 * i + 3});
  mc->trianglesPerPiece = 16;
  mc->SetMesh(pos, idx);
  // The wall has a collider without a rigidbody and the car has both, so two kinds of non-mesh
  // object are checked below.
  GameObject* wall = e.CreateObject("Wall");
  wall->AddComponent<BoxCollider>()->size = {1, 2, 1};
  GameObject* car = e.CreateObject("Car");
  car->transform().localPosition = {0, 1, 0};
  car->AddComponent<Rigidbody>();
  car->AddComponent<BoxCollider>();
  world.Sync();

  std::vector<const btCollisionObject*> pieces;
  for (int i = 0; i < world.bullet()->getNumCollisionObjects(); ++i) {
    const btCollisionObject* o = world.bullet()->getCollisionObjectArray()[i];
    if (world.ColliderOf(o) == mc) pieces.push_back(o);
  }
  ASSERT_EQ(pieces.size(), 5u);  // 80 triangles, 16 a piece
  std::vector<const MeshRayIndex*> seen;
  for (const btCollisionObject* p : pieces) {
    const MeshRayIndex* index = world.RayIndexOf(p);
    ASSERT_NE(index, nullptr);
    // Each index covers its own piece, not the road's 80 triangles.
    EXPECT_EQ(index->leafCount(), 16);
    EXPECT_EQ(world.RayIndexOf(p), index);  // built once
    // Pieces of one collider must not share an index.
    for (const MeshRayIndex* other : seen) EXPECT_NE(other, index);
    seen.push_back(index);
  }
  EXPECT_EQ(world.RayIndexOf(nullptr), nullptr);
  for (int i = 0; i < world.bullet()->getNumCollisionObjects(); ++i) {
    const btCollisionObject* o = world.bullet()->getCollisionObjectArray()[i];
    if (world.ColliderOf(o) != mc) {
      EXPECT_EQ(world.RayIndexOf(o), nullptr) << world.ColliderOf(o)->gameObject()->name;
    }
  }
}

}  // namespace
}  // namespace brim
