#pragma once
// A flat grid over the triangles of one Bullet BVH triangle mesh, for short rays (wheel rays).
// Bullet's own ray test walks the mesh's quantized tree from the root for every ray, which is
// most of what a short ray costs. This index goes straight to the tree's leaves under the ray
// and does what the walk does there: the same leaf bounds test, then the triangle test on the
// same vertices, leaf by leaf in the tree's order. RayTest does the triangle test in place, the
// same operations in the same order as Bullet's (what depends on the triangle alone worked out
// once), so hits (fraction, normal, triangle, and which of two equal hits wins) are Bullet's bit
// for bit; MeshRayIndexTest holds both paths to that.
//
// The index copies the vertices and reads the shape's tree: the shape must outlive it and its
// mesh, scaling and tree must not change while it is in use (MeshCollider never changes a shape;
// it builds a new one).
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletCollisionCommon.h>

#include <memory>
#include <vector>

namespace brim {

class MeshRayIndex {
 public:
  // Null when the shape has no quantized tree to follow or its vertices are not floats (then
  // use Bullet's ray test).
  static std::unique_ptr<MeshRayIndex> Build(btBvhTriangleMeshShape& shape);

  // A ray in the shape's frame: hands `cb` the triangles btBvhTriangleMeshShape::performRaycast
  // would, in the same order.
  void Raycast(btTriangleCallback& cb, const btVector3& from, const btVector3& to) const;
  // The same as btCollisionWorld::rayTestSingle for `object`, which carries the indexed shape;
  // from and to are in world space.
  void RayTest(const btCollisionObject& object, const btVector3& from, const btVector3& to,
               btCollisionWorld::RayResultCallback& result) const;

  int leafCount() const { return static_cast<int>(leaves_.size()); }

 private:
  struct Leaf {
    unsigned short qmin[3], qmax[3];  // the leaf's box in the tree, quantized
    int part, index;
    btVector3 bounds[2];    // and unquantized
    btVector3 triangle[3];  // as Bullet hands them to the triangle callback
    // From the vertices alone, as Bullet's triangle test works them out.
    btVector3 normal, unitNormal;
    btScalar dist, edgeTolerance;
  };
  MeshRayIndex(btBvhTriangleMeshShape& shape, const btQuantizedBvh& bvh) : shape_(shape), bvh_(bvh) {}
  bool Fill();
  template <class Visit>
  bool ForEachLeaf(const btVector3& from, const btVector3& to, Visit&& visit) const;

  btBvhTriangleMeshShape& shape_;
  const btQuantizedBvh& bvh_;
  std::vector<Leaf> leaves_;  // in the tree's node order
  // Grid over the quantized x and z: cell (i, j) lists the leaves whose box reaches into it.
  int nx_ = 1, nz_ = 1;
  int x0_ = 0, x1_ = 0, z0_ = 0, z1_ = 0;  // quantized x and z the leaves cover
  int cw_ = 1, ch_ = 1;                    // cell width and depth in quantized units
  std::vector<int> cellStart_;              // nx·nz + 1 offsets into cellLeaves_
  std::vector<int> cellLeaves_;             // leaf indices, ascending within a cell
};

}  // namespace brim
