/*
 * Answers short rays against a Bullet triangle mesh from a flat x-z grid over the leaves of the
 * mesh's tree. Fill copies each leaf once, with the triangle values that do not depend on the ray,
 * and lists the leaves per grid cell. A query takes the cells under the ray's box, puts their
 * leaves back into node order and applies the walk's box tests before a triangle is looked at.
 * Raycast and RayTest share that path and fall back to Bullet for a ray too short to have a
 * direction.
 */
#include "platform/physics/MeshRayIndex.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace brim {
namespace {

constexpr int kMaxCellsPerAxis = 256;

}  // namespace

std::unique_ptr<MeshRayIndex> MeshRayIndex::Build(btBvhTriangleMeshShape& shape) {
  btOptimizedBvh* bvh = shape.getOptimizedBvh();
  if (!bvh || !bvh->isQuantized() || !shape.getMeshInterface()) return nullptr;
  std::unique_ptr<MeshRayIndex> index(new MeshRayIndex(shape, *bvh));
  // Fill can stop part way with some leaves already collected, so a half-filled index is dropped
  // here.
  if (!index->Fill()) return nullptr;
  return index;
}

bool MeshRayIndex::Fill() {
  auto& nodes = const_cast<btQuantizedBvh&>(bvh_).getQuantizedNodeArray();
  if (nodes.size() == 0) return false;
  // The walk covers the root's subtree; the node array may hold unused slots past it.
  const int count = nodes[0].isLeafNode() ? 1 : nodes[0].getEscapeIndex();
  if (count <= 0 || count > nodes.size()) return false;
  const btStridingMeshInterface& mesh = *shape_.getMeshInterface();
  const btVector3& scaling = mesh.getScaling();
  for (int i = 0; i < count; ++i) {
    const btQuantizedBvhNode& node = nodes[i];
    if (!node.isLeafNode()) continue;
    Leaf leaf;
    leaf.part = node.getPartId();
    leaf.index = node.getTriangleIndex();
    const unsigned char* vertexBase = nullptr;
    const unsigned char* indexBase = nullptr;
    int numVerts = 0, stride = 0, indexStride = 0, numFaces = 0;
    PHY_ScalarType type, indexType;
    mesh.getLockedReadOnlyVertexIndexBase(&vertexBase, numVerts, type, stride, &indexBase, indexStride, numFaces,
                                          indexType, leaf.part);
    bool ok = type == PHY_FLOAT && leaf.index >= 0 && leaf.index < numFaces;
    const unsigned char* tri = indexBase + static_cast<ptrdiff_t>(leaf.index) * indexStride;
    // The vertices exactly as Bullet's node callback builds them.
    for (int j = 2; ok && j >= 0; --j) {
      int vi = 0;
      switch (indexType) {
        case PHY_INTEGER: vi = static_cast<int>(reinterpret_cast<const unsigned int*>(tri)[j]); break;
        case PHY_SHORT: vi = reinterpret_cast<const unsigned short*>(tri)[j]; break;
        case PHY_UCHAR: vi = tri[j]; break;
        // This continue belongs to the for loop, whose condition then sees ok as false and ends
        // it.
        default: ok = false; continue;
      }
      if (vi < 0 || vi >= numVerts) {
        ok = false;
        continue;
      }
      const float* v = reinterpret_cast<const float*>(vertexBase + static_cast<ptrdiff_t>(vi) * stride);
      leaf.triangle[j] = btVector3(v[0] * scaling.getX(), v[1] * scaling.getY(), v[2] * scaling.getZ());
    }
    // Unlocked before the check on ok, so the failing way out releases the part too.
    mesh.unLockReadOnlyVertexBase(leaf.part);
    // One unreadable triangle fails the whole build, since an index without it would let rays pass
    // through the gap.
    if (!ok) return false;
    for (int k = 0; k < 3; ++k) {
      leaf.qmin[k] = node.m_quantizedAabbMin[k];
      leaf.qmax[k] = node.m_quantizedAabbMax[k];
    }
    leaf.bounds[0] = bvh_.unQuantize(leaf.qmin);
    leaf.bounds[1] = bvh_.unQuantize(leaf.qmax);
    // What Bullet's triangle test works out from the vertices alone, the way it does.
    btVector3 v10;
    v10 = leaf.triangle[1] - leaf.triangle[0];
    btVector3 v20;
    v20 = leaf.triangle[2] - leaf.triangle[0];
    leaf.normal = v10.cross(v20);
    leaf.dist = leaf.triangle[0].dot(leaf.normal);
    leaf.edgeTolerance = leaf.normal.length2();
    // The tolerance is negative, so a point slightly outside an edge still counts as a hit. Two
    // legs of 2 at a right angle give a normal of length 4, squared 16, and a tolerance of
    // -0.0016.
    leaf.edgeTolerance *= btScalar(-0.0001);
    leaf.unitNormal = leaf.normal;
    if (leaf.normal.length2() > btScalar(0.0)) leaf.unitNormal.normalize();  // only used on a hit, which needs area
    leaves_.push_back(leaf);
  }
  if (leaves_.empty()) return false;

  // The grid: about eight cells a leaf (a short ray then meets few leaves), square-ish in the
  // shape's own units.
  int xMin = 65535, xMax = 0, zMin = 65535, zMax = 0;
  btVector3 lo = leaves_.front().bounds[0], hi = leaves_.front().bounds[1];
  for (const Leaf& l : leaves_) {
    xMin = std::min<int>(xMin, l.qmin[0]);
    xMax = std::max<int>(xMax, l.qmax[0]);
    zMin = std::min<int>(zMin, l.qmin[2]);
    zMax = std::max<int>(zMax, l.qmax[2]);
    lo.setMin(l.bounds[0]);
    hi.setMax(l.bounds[1]);
  }
  // The floor of 1e-3 keeps the ratio ex / ez finite for a mesh that is flat in x or z.
  const double ex = std::max<double>(hi.getX() - lo.getX(), 1e-3), ez = std::max<double>(hi.getZ() - lo.getZ(), 1e-3);
  const double cells = 8.0 * static_cast<double>(leaves_.size());
  // For 200 leaves over 100 by 25 units, cells is 1600, wantX is sqrt(1600 * 4) = 80 and wantZ is
  // 1600 / 80 = 20.
  const int wantX = std::clamp(static_cast<int>(std::lround(std::sqrt(cells * ex / ez))), 1, kMaxCellsPerAxis);
  const int wantZ = std::clamp(static_cast<int>(std::lround(cells / wantX)), 1, kMaxCellsPerAxis);
  x0_ = xMin;
  z0_ = zMin;
  x1_ = xMax;
  z1_ = zMax;
  // The + 1 keeps the width above zero and the cell count within the wanted one: a range of 1000
  // for 256 cells gives width 4 and then 251 cells.
  cw_ = (xMax - xMin) / wantX + 1;
  ch_ = (zMax - zMin) / wantZ + 1;
  nx_ = (xMax - xMin) / cw_ + 1;
  nz_ = (zMax - zMin) / ch_ + 1;

  // Counting pass, then fill; leaves go in in node order, so each cell's list is ascending.
  cellStart_.assign(static_cast<size_t>(nx_ * nz_) + 1, 0);
  // Gives an inclusive cell range: with x0_ 100 and cw_ 50, a box from 120 to 210 covers columns 0
  // to 2.
  auto span = [&](const Leaf& l, int& i0, int& i1, int& j0, int& j1) {
    i0 = (l.qmin[0] - x0_) / cw_;
    i1 = (l.qmax[0] - x0_) / cw_;
    j0 = (l.qmin[2] - z0_) / ch_;
    j1 = (l.qmax[2] - z0_) / ch_;
  };
  for (const Leaf& l : leaves_) {
    int i0, i1, j0, j1;
    span(l, i0, i1, j0, j1);
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i) ++cellStart_[static_cast<size_t>(j * nx_ + i) + 1];
  }
  // The counts were stored one slot late, so the running sum turns them into start offsets: counts
  // 2, 0, 3 become 0, 2, 2, 5.
  for (size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
  cellLeaves_.resize(static_cast<size_t>(cellStart_.back()));
  // Holds the next free slot of each cell, so that cellStart_ keeps the offsets the queries need.
  std::vector<int> fill(cellStart_.begin(), cellStart_.end() - 1);
  for (size_t n = 0; n < leaves_.size(); ++n) {
    int i0, i1, j0, j1;
    span(leaves_[n], i0, i1, j0, j1);
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i) cellLeaves_[static_cast<size_t>(fill[static_cast<size_t>(j * nx_ + i)]++)] = static_cast<int>(n);
  }
  return true;
}

// The leaves btQuantizedBvh's stackless ray walk would hand to its node callback, in its
// order. False (and nothing visited) for a ray too short to have a direction.
template <class Visit>
bool MeshRayIndex::ForEachLeaf(const btVector3& raySource, const btVector3& rayTarget, Visit&& visit) const {
  // The walk's set-up, step for step.
  btVector3 rayDirection = rayTarget - raySource;
  if (rayDirection.length2() < SIMD_EPSILON * SIMD_EPSILON) return false;
  rayDirection.normalize();
  // The direction has unit length here, so this is the ray's length. It has to be taken before the
  // components below are replaced by their reciprocals.
  const btScalar lambdaMax = rayDirection.dot(rayTarget - raySource);
  rayDirection[0] = rayDirection[0] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / rayDirection[0];
  rayDirection[1] = rayDirection[1] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / rayDirection[1];
  rayDirection[2] = rayDirection[2] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / rayDirection[2];
  const unsigned int sign[3] = {rayDirection[0] < 0.0, rayDirection[1] < 0.0, rayDirection[2] < 0.0};
  btVector3 rayAabbMin = raySource, rayAabbMax = raySource;
  rayAabbMin.setMin(rayTarget);
  rayAabbMax.setMax(rayTarget);
  rayAabbMin += btVector3(0, 0, 0);  // the walk adds the (zero) box-cast extents
  rayAabbMax += btVector3(0, 0, 0);
  unsigned short qmin[3], qmax[3];
  // The 0 rounds the low corner down and the 1 rounds the high corner up, so quantizing does not
  // cut off a leaf at the edge of the query box.
  bvh_.quantizeWithClamp(qmin, rayAabbMin, 0);
  bvh_.quantizeWithClamp(qmax, rayAabbMax, 1);
  // No leaf box reaches the query box: the walk would report nothing.
  if (qmax[0] < x0_ || qmin[0] > x1_ || qmax[2] < z0_ || qmin[2] > z1_) return true;

  // The walk's test at a leaf.
  auto test = [&](const Leaf& leaf) {
    if (!testQuantizedAabbAgainstQuantizedAabb(qmin, qmax, leaf.qmin, leaf.qmax)) return;
    btScalar param = 1.0;
    if (btRayAabb2(raySource, rayDirection, sign, leaf.bounds, param, 0.0f, lambdaMax)) visit(leaf);
  };
  // The early return above has made sure that the query box and the leaves overlap in x and z, so
  // the clamped range holds at least one cell on each axis.
  const int i0 = std::max(qmin[0] - x0_, 0) / cw_, i1 = std::min(qmax[0] - x0_, x1_ - x0_) / cw_;
  const int j0 = std::max(qmin[2] - z0_, 0) / ch_, j1 = std::min(qmax[2] - z0_, z1_ - z0_) / ch_;
  // The list of a single cell is already ascending and free of repeats, so it needs no copy and no
  // sort.
  if (i0 == i1 && j0 == j1) {
    const size_t c = static_cast<size_t>(j0 * nx_ + i0);
    const int* k = cellLeaves_.data() + cellStart_[c];
    const int* end = cellLeaves_.data() + cellStart_[c + 1];
    for (; k != end; ++k) test(leaves_[static_cast<size_t>(*k)]);
    return true;
  }
  // Several cells: their leaves merged back into node order, each once.
  std::array<int, 512> picked;
  size_t n = 0;
  bool overflow = false;
  for (int j = j0; j <= j1 && !overflow; ++j)
    for (int i = i0; i <= i1 && !overflow; ++i) {
      const size_t c = static_cast<size_t>(j * nx_ + i);
      const size_t len = static_cast<size_t>(cellStart_[c + 1] - cellStart_[c]);
      // Repeats count towards the 512 as well, so a few large triangles spread over many cells can
      // overflow it. The fallback visits the same leaves, just more slowly.
      if (n + len > picked.size()) {
        overflow = true;
        break;
      }
      std::copy_n(cellLeaves_.begin() + cellStart_[c], len, picked.begin() + static_cast<ptrdiff_t>(n));
      n += len;
    }
  if (overflow) {  // a long ray: every leaf, the walk's test decides
    for (const Leaf& l : leaves_) test(l);
    return true;
  }
  std::sort(picked.begin(), picked.begin() + static_cast<ptrdiff_t>(n));
  const auto last = std::unique(picked.begin(), picked.begin() + static_cast<ptrdiff_t>(n));
  for (auto it = picked.begin(); it != last; ++it) test(leaves_[static_cast<size_t>(*it)]);
  return true;
}

void MeshRayIndex::Raycast(btTriangleCallback& cb, const btVector3& from, const btVector3& to) const {
  const bool walked = ForEachLeaf(from, to, [&](const Leaf& leaf) {
    btVector3 triangle[3] = {leaf.triangle[0], leaf.triangle[1], leaf.triangle[2]};  // callbacks may write to it
    cb.processTriangle(triangle, leaf.part, leaf.index);
  });
  if (!walked) shape_.performRaycast(&cb, from, to);  // Bullet's own handling of a zero-length ray
}

void MeshRayIndex::RayTest(const btCollisionObject& object, const btVector3& from, const btVector3& to,
                           btCollisionWorld::RayResultCallback& result) const {
  // A fraction along the local ray is the same fraction along the world ray, so distance can go to
  // the result as it is.
  const btTransform& world = object.getWorldTransform();
  const btTransform worldToLocal = world.inverse();
  const btVector3 fromLocal = worldToLocal * from;
  const btVector3 toLocal = worldToLocal * to;
  const unsigned int flags = result.m_flags;
  btScalar hitFraction = result.m_closestHitFraction;
  // btTriangleRaycastCallback::processTriangle, statement for statement (so every value comes
  // out the same), with what depends only on the triangle worked out when the index was
  // built; then rayTestSingle's hand-over to the result callback.
  const bool walked = ForEachLeaf(fromLocal, toLocal, [&](const Leaf& leaf) {
    const btVector3& vert0 = leaf.triangle[0];
    const btVector3& vert1 = leaf.triangle[1];
    const btVector3& vert2 = leaf.triangle[2];
    const btVector3& triangleNormal = leaf.normal;
    const btScalar dist = leaf.dist;
    btScalar dist_a = triangleNormal.dot(fromLocal);
    dist_a -= dist;
    btScalar dist_b = triangleNormal.dot(toLocal);
    dist_b -= dist;
    // Both ends on one side, or an end on the plane, is no hit. A triangle without area has a zero
    // normal, so both distances are 0 and it leaves here, before the division by proj_length.
    if (dist_a * dist_b >= btScalar(0.0)) return;
    if (((flags & btTriangleRaycastCallback::kF_FilterBackfaces) != 0) && (dist_a <= btScalar(0.0))) return;
    const btScalar proj_length = dist_a - dist_b;
    // Both distances carry the length of the unnormalised normal, which cancels out: 3 and -1 give
    // 3 / 4 = 0.75 of the ray.
    const btScalar distance = (dist_a) / (proj_length);
    // The negated less-than also turns away a NaN, and a later triangle at an equal distance loses
    // to the earlier one.
    if (!(distance < hitFraction)) return;
    const btScalar edge_tolerance = leaf.edgeTolerance;
    btVector3 point;
    point.setInterpolate3(fromLocal, toLocal, distance);
    btVector3 v0p;
    v0p = vert0 - point;
    btVector3 v1p;
    v1p = vert1 - point;
    btVector3 cp0;
    cp0 = v0p.cross(v1p);
    // The cross product of the lines to two corners points along the normal while the point is on
    // the inner side of that edge; all three edges must agree.
    if (!((btScalar)(cp0.dot(triangleNormal)) >= edge_tolerance)) return;
    btVector3 v2p;
    v2p = vert2 - point;
    btVector3 cp1;
    cp1 = v1p.cross(v2p);
    if (!((btScalar)(cp1.dot(triangleNormal)) >= edge_tolerance)) return;
    btVector3 cp2;
    cp2 = v2p.cross(v0p);
    if (!((btScalar)(cp2.dot(triangleNormal)) >= edge_tolerance)) return;
    // A ray that starts behind the triangle gets the normal turned towards it, unless the flag
    // asks for the normal as the vertex order gives it.
    const bool flip = ((flags & btTriangleRaycastCallback::kF_KeepUnflippedNormal) == 0) && (dist_a <= btScalar(0.0));
    const btVector3 hitNormalLocal = flip ? -leaf.unitNormal : leaf.unitNormal;
    btCollisionWorld::LocalShapeInfo info;
    info.m_shapePart = leaf.part;
    info.m_triangleIndex = leaf.index;
    const btVector3 hitNormalWorld = world.getBasis() * hitNormalLocal;
    btCollisionWorld::LocalRayResult r(&object, &info, hitNormalWorld, distance);
    // The callback's answer becomes the limit for the leaves still to come, so a closest-hit
    // callback narrows the search as it goes.
    hitFraction = result.addSingleResult(r, true);
  });
  // When walked is false no leaf was visited and result is untouched, so Bullet's test below
  // reports nothing twice.
  if (walked) return;
  // A zero-length ray: Bullet's own test.
  const btTransform rayFrom(btMatrix3x3::getIdentity(), from), rayTo(btMatrix3x3::getIdentity(), to);
  btCollisionWorld::rayTestSingle(rayFrom, rayTo, const_cast<btCollisionObject*>(&object), object.getCollisionShape(),
                                  world, result);
}

}  // namespace brim
