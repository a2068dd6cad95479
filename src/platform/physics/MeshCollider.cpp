/*
 * Turns an indexed triangle list into Bullet BVH mesh shapes, one for the whole mesh or several
 * over runs of consecutive triangles. Both ways check the indices first, because BuildMesh reads
 * positions without a bounds check, and both leave out trailing indices that do not fill a
 * triangle.
 */
#include "platform/physics/MeshCollider.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <unordered_map>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace brim {

void MeshCollider::SetMesh(std::vector<glm::vec3> pos, std::vector<uint32_t> idx) {
  positions = std::move(pos);
  indices = std::move(idx);
  Refresh();
}

namespace {

// A BVH mesh over triangles [t0, t1) of the collider's mesh, vertices renumbered.
std::shared_ptr<btCollisionShape> BuildMesh(const std::vector<glm::vec3>& positions,
                                            const std::vector<uint32_t>& indices, size_t t0, size_t t1,
                                            glm::vec3 scale) {
  // Bullet reads the arrays in place; they live as long as the shape.
  struct Data {
    std::vector<float> verts;
    std::vector<int> idx;
    std::unique_ptr<btTriangleIndexVertexArray> array;
  };
  auto data = std::make_shared<Data>();
  std::unordered_map<uint32_t, int> remap;
  for (size_t i = t0 * 3; i < t1 * 3; ++i) {
    // The next new number is the count of vertices so far: indices 7, 9, 7 become 0, 1, 0 and two
    // vertices are copied.
    auto [it, fresh] = remap.try_emplace(indices[i], static_cast<int>(data->verts.size() / 3));
    if (fresh) {
      const glm::vec3 p = positions[indices[i]] * scale;
      data->verts.insert(data->verts.end(), {p.x, p.y, p.z});
    }
    data->idx.push_back(it->second);
  }
  // Made last, because it keeps raw pointers into verts and idx, which move while the vectors
  // grow.
  data->array = std::make_unique<btTriangleIndexVertexArray>(
      static_cast<int>(t1 - t0), data->idx.data(), static_cast<int>(3 * sizeof(int)),
      static_cast<int>(data->verts.size() / 3), data->verts.data(), static_cast<int>(3 * sizeof(float)));
  auto* shape = new btBvhTriangleMeshShape(data->array.get(), true, true);
  // The deleter holds data, so the arrays are still there while the shape is being deleted.
  return std::shared_ptr<btCollisionShape>(shape, [data](btCollisionShape* s) { delete s; });
}

}  // namespace

void MeshCollider::Describe(Fields& f) {
  DescribeCollider(f);
  f.Field("trianglesPerPiece", trianglesPerPiece);
}

bool MeshCollider::CheckIndices() const {
  const size_t n = positions.size();
  for (size_t t = 0; t + 2 < indices.size(); t += 3)
    for (size_t k = 0; k < 3; ++k)
      if (indices[t + k] >= n) {
        Log::Error("MeshCollider on {}: triangle {} refers to vertex past the end ({} vertices)",
                   gameObject() ? gameObject()->name : std::string("?"), t / 3, n);
        return false;
      }
  return true;
}

std::vector<std::shared_ptr<btCollisionShape>> MeshCollider::CreatePieces(glm::vec3 scale) const {
  const size_t tris = indices.size() / 3;
  if (tris == 0 || !CheckIndices()) return {};
  // Ten triangles at 4 per piece give [0, 4), [4, 8) and [8, 10); a setting of 0 or less gives one
  // piece.
  const size_t per = trianglesPerPiece > 0 ? static_cast<size_t>(trianglesPerPiece) : tris;
  std::vector<std::shared_ptr<btCollisionShape>> out;
  for (size_t t0 = 0; t0 < tris; t0 += per) out.push_back(BuildMesh(positions, indices, t0, std::min(tris, t0 + per), scale));
  return out;
}

std::shared_ptr<btCollisionShape> MeshCollider::CreateShape(glm::vec3 scale) const {
  if (indices.size() < 3 || !CheckIndices()) return nullptr;
  return BuildMesh(positions, indices, 0, indices.size() / 3, scale);
}

}  // namespace brim
