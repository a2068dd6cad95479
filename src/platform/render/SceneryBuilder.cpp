#include "platform/render/SceneryBuilder.h"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/render/MeshBuilder.h"
#include "platform/vehicle/TrackGeometry.h"

namespace brim {
namespace {

constexpr float kChunkLength = 160.0f;  // metres of track per chunk
constexpr float kApronReach = 2500.0f;  // how far the apron runs out from the track's ground

// Small deterministic generator: the same track gets the same town every run.
class Rng {
 public:
  explicit Rng(std::uint32_t seed) : s_(seed ? seed : 0x9E3779B9u) {}
  float Next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return static_cast<float>(s_ & 0xFFFFFF) / static_cast<float>(0x1000000);
  }
  float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }

 private:
  std::uint32_t s_;
};

const glm::vec4 kFacades[] = {
    {0.46f, 0.47f, 0.50f, 1}, {0.36f, 0.39f, 0.45f, 1}, {0.55f, 0.50f, 0.44f, 1}, {0.42f, 0.30f, 0.27f, 1},
    {0.28f, 0.31f, 0.36f, 1}, {0.62f, 0.60f, 0.56f, 1}, {0.33f, 0.36f, 0.33f, 1}, {0.22f, 0.24f, 0.30f, 1},
};
const glm::vec4 kWindows[] = {
    {1.00f, 0.86f, 0.55f, 1}, {0.70f, 0.85f, 1.00f, 1}, {0.95f, 0.95f, 0.85f, 1}, {1.00f, 0.55f, 0.85f, 1},
    {0.45f, 1.00f, 0.95f, 1},
};

glm::mat4 Pose(glm::vec3 pos, float yaw) {
  return glm::rotate(glm::translate(glm::mat4(1.0f), pos), yaw, glm::vec3(0, 1, 0));
}

// Heading of the track's tangent about +Y, for a +Z-forward object.
float YawOf(glm::vec3 tangent) { return std::atan2(tangent.x, tangent.z); }

// Far enough from every part of the road: the footprint's centre and corners all clear it.
bool Clear(const TrackGeometry& t, glm::vec3 centre, float yaw, glm::vec2 half) {
  const float limit = t.width() * 0.5f + TrackGeometry::kWallMargin + TrackGeometry::kWallThickness +
                      SceneryBuilder::kClearance;
  const float c = std::cos(yaw), s = std::sin(yaw);
  const glm::vec2 pts[] = {{0, 0}, {-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}};
  for (glm::vec2 p : pts) {
    // Local x across, z along; rotate by yaw about +Y.
    const glm::vec3 w = centre + glm::vec3(p.x * c + p.y * s, 0.0f, -p.x * s + p.y * c);
    float lateral = 0.0f;
    t.Project(w, -1.0f, &lateral);
    if (std::fabs(lateral) < limit) return false;
  }
  return true;
}

SceneryChunk& ChunkAt(std::vector<SceneryChunk>& chunks, float s) {
  const size_t i = std::min(chunks.size() - 1, static_cast<size_t>(std::max(0.0f, s) / kChunkLength));
  return chunks[i];
}

void AddBuilding(SceneryChunk& chunk, Rng& rng, glm::vec3 base, float floorY, float yaw, glm::vec3 size, int side) {
  const glm::vec4 facade = kFacades[static_cast<int>(rng.Next() * 8) % 8];
  const float bottom = floorY - 1.0f;  // sink into the ground so slopes never show a gap
  const float top = base.y + size.y;
  const float h = top - bottom;
  const glm::mat4 pose = Pose({base.x, bottom + h * 0.5f, base.z}, yaw);
  chunk.lit.Append(MeshBuilder::Box({size.x, h, size.z}, facade), pose);
  // A darker roof slab reads as a cornice from the road.
  chunk.lit.Append(MeshBuilder::Box({size.x + 0.6f, 0.6f, size.z + 0.6f}, facade * glm::vec4(0.6f, 0.6f, 0.6f, 1)),
                   Pose({base.x, top + 0.3f, base.z}, yaw));
  // Window bands on the face toward the road and on the two ends: single quads just proud of
  // the walls (a software rasteriser pays for every vertex it shades).
  const glm::vec4 glass = kWindows[static_cast<int>(rng.Next() * 5) % 5];
  const float litShare = rng.Range(0.55f, 1.0f);
  const float toRoad = static_cast<float>(side);  // local x of the road-side face (+X is the left)
  for (float y = base.y + 3.0f; y + 1.4f < top - 0.5f; y += 3.4f) {
    if (rng.Next() > litShare) continue;
    const glm::vec4 c(glm::vec3(glass * rng.Range(0.75f, 1.0f)), 1.0f);
    const glm::mat4 m = Pose({base.x, y + 0.7f, base.z}, yaw);
    // A plane faces +Y; a quarter turn about Z points it along -X or +X, about X along +Z or -Z.
    chunk.glow.Append(MeshBuilder::Plane({1.3f, size.z * 0.82f}, 1, glm::vec2(1), c),
                      glm::rotate(glm::translate(m, {toRoad * (size.x * 0.5f + 0.03f), 0, 0}),
                                  -toRoad * glm::half_pi<float>(), glm::vec3(0, 0, 1)));
    for (float end : {-1.0f, 1.0f})
      chunk.glow.Append(MeshBuilder::Plane({size.x * 0.75f, 1.3f}, 1, glm::vec2(1), c),
                        glm::rotate(glm::translate(m, {0, 0, end * (size.z * 0.5f + 0.03f)}),
                                    end * glm::half_pi<float>(), glm::vec3(1, 0, 0)));
  }
}

void AddLamp(SceneryChunk& chunk, glm::vec3 foot, float yaw, int side) {
  const glm::mat4 pose = Pose(foot, yaw);
  const glm::vec4 metal{0.18f, 0.19f, 0.21f, 1};
  chunk.lit.Append(MeshBuilder::Cylinder(0.12f, 7.0f, 8, Axis::Y, metal), glm::translate(pose, {0, 3.5f, 0}));
  // The arm leans out over the road.
  const float out = static_cast<float>(side);
  chunk.lit.Append(MeshBuilder::Box({1.8f, 0.15f, 0.2f}, metal), glm::translate(pose, {out * 0.9f, 7.0f, 0}));
  chunk.glow.Append(MeshBuilder::Box({0.7f, 0.18f, 0.4f}, {1.0f, 0.93f, 0.72f, 1}),
                    glm::translate(pose, {out * 1.6f, 6.88f, 0}));
}

}  // namespace

std::vector<SceneryChunk> SceneryBuilder::Build(const TrackGeometry& t, const glm::vec4& groundColour) {
  std::vector<SceneryChunk> chunks(std::max<size_t>(1, static_cast<size_t>(t.length() / kChunkLength) + 1));
  const GroundRect ground = t.Ground();
  Rng rng(static_cast<std::uint32_t>(t.length() * 131.0f) ^ static_cast<std::uint32_t>(t.samples().size() * 7919u));
  const float edge = t.width() * 0.5f + TrackGeometry::kWallMargin + TrackGeometry::kWallThickness;
  const float end = t.length();

  for (int side : {-1, 1}) {
    for (float s = rng.Range(0.0f, 10.0f); s < end;) {
      const glm::vec3 size{rng.Range(10.0f, 20.0f), rng.Range(8.0f, 44.0f), rng.Range(10.0f, 24.0f)};
      // Every fifth block is a tower.
      const glm::vec3 dims = rng.Next() < 0.2f ? glm::vec3(size.x, size.y * 1.6f, size.z) : size;
      const float setback = rng.Range(5.0f, 14.0f);
      const TrackSample at = t.SampleAt(s + dims.z * 0.5f);
      const float yaw = YawOf(at.tangent);
      const glm::vec3 centre = at.pos + at.right * (static_cast<float>(side) * (edge + setback + dims.x * 0.5f));
      // Stay on the ground the track builder lays.
      const bool inside = centre.x - dims.x > ground.min.x && centre.x + dims.x < ground.max.x &&
                          centre.z - dims.z > ground.min.y && centre.z + dims.z < ground.max.y;
      if (inside && Clear(t, centre, yaw, {dims.x * 0.5f, dims.z * 0.5f}))
        AddBuilding(ChunkAt(chunks, s), rng, {centre.x, at.pos.y, centre.z}, ground.y, yaw, dims, side);
      s += dims.z + rng.Range(2.0f, 9.0f);
    }
  }

  int n = 0;
  for (float s = 8.0f; s < end; s += 42.0f, ++n) {
    const int side = n % 2 ? 1 : -1;
    const TrackSample at = t.SampleAt(s);
    const glm::vec3 foot = at.pos + at.right * (static_cast<float>(side) * (edge + 0.9f));
    // Lamps stand just behind the wall; only another stretch of road too close rules one out.
    bool ok = true;
    for (glm::vec3 p : {foot, foot + at.right * (static_cast<float>(-side) * 1.8f)}) {
      float lateral = 0.0f;
      t.Project(p, -1.0f, &lateral);
      if (std::fabs(lateral) < edge + 0.2f) ok = false;
    }
    if (ok) AddLamp(ChunkAt(chunks, s), foot, YawOf(at.tangent), side);
  }

  // The apron: four slabs around the ground rectangle, level with it, out to the horizon.
  SceneryChunk apron;
  const glm::vec4 c = groundColour * glm::vec4(0.92f, 0.92f, 0.92f, 1.0f);
  const glm::vec2 lo = ground.min, hi = ground.max;
  const float y = ground.y - 0.03f;
  auto slab = [&](glm::vec2 a, glm::vec2 b) {
    if (b.x <= a.x || b.y <= a.y) return;
    const glm::vec2 size = b - a;
    apron.lit.Append(MeshBuilder::Plane(size, 1, glm::vec2(1), c),
                     glm::translate(glm::mat4(1.0f), {(a.x + b.x) * 0.5f, y, (a.y + b.y) * 0.5f}));
  };
  const float r = kApronReach;
  slab({lo.x - r, hi.y}, {hi.x + r, hi.y + r});  // beyond max z
  slab({lo.x - r, lo.y - r}, {hi.x + r, lo.y});  // before min z
  slab({lo.x - r, lo.y}, {lo.x, hi.y});
  slab({hi.x, lo.y}, {hi.x + r, hi.y});
  chunks.push_back(std::move(apron));
  return chunks;
}

}  // namespace brim
