#include "platform/render/SceneryBuilder.h"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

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

void AddLamp(SceneryChunk& chunk, glm::vec3 foot, float yaw, int side, const glm::vec4& head) {
  const glm::mat4 pose = Pose(foot, yaw);
  const glm::vec4 metal{0.18f, 0.19f, 0.21f, 1};
  chunk.lit.Append(MeshBuilder::Cylinder(0.12f, 7.0f, 8, Axis::Y, metal), glm::translate(pose, {0, 3.5f, 0}));
  // The arm leans out over the road.
  const float out = static_cast<float>(side);
  chunk.lit.Append(MeshBuilder::Box({1.8f, 0.15f, 0.2f}, metal), glm::translate(pose, {out * 0.9f, 7.0f, 0}));
  chunk.glow.Append(MeshBuilder::Box({0.7f, 0.18f, 0.4f}, head),
                    glm::translate(pose, {out * 1.6f, 6.88f, 0}));
}


// A cone standing on y = 0 (pines, mountains); `segments` round, one colour.
MeshGeometry Cone(float radius, float height, int segments, const glm::vec4& colour) {
  MeshGeometry g;
  const float slope = radius / std::max(height, 0.01f);
  for (int i = 0; i < segments; ++i) {
    const float a0 = glm::two_pi<float>() * static_cast<float>(i) / segments;
    const float a1 = glm::two_pi<float>() * static_cast<float>(i + 1) / segments;
    const float am = (a0 + a1) * 0.5f;
    const glm::vec3 p0(std::cos(a0) * radius, 0, std::sin(a0) * radius), p1(std::cos(a1) * radius, 0, std::sin(a1) * radius);
    const glm::vec3 tip(0, height, 0);
    const glm::vec3 n = glm::normalize(glm::vec3(std::cos(am), slope, std::sin(am)));
    const auto base = static_cast<std::uint32_t>(g.positions.size());
    for (const glm::vec3& p : {p0, tip, p1}) {
      g.positions.push_back(p);
      g.normals.push_back(n);
      g.uvs.push_back({0, 0});
      g.colours.push_back(colour);
    }
    // p0 -> tip -> p1 winds counter-clockwise seen from outside.
    for (std::uint32_t k : {0u, 1u, 2u}) g.indices.push_back(base + k);
  }
  return g;
}

// What a setting puts along its roads and on its horizon.
enum class Dress { City, Neon, Harbor, Desert, Industrial, Mountain };

Dress DressFor(const std::string& setting) {
  if (setting == "neon") return Dress::Neon;
  if (setting == "harbor" || setting == "docks") return Dress::Harbor;
  if (setting == "desert") return Dress::Desert;
  if (setting == "industrial") return Dress::Industrial;
  if (setting == "mountain") return Dress::Mountain;
  return Dress::City;
}

const glm::vec4 kNeonSigns[] = {
    {1.00f, 0.20f, 0.75f, 1}, {0.10f, 0.95f, 1.00f, 1}, {0.65f, 0.30f, 1.00f, 1}, {1.00f, 0.85f, 0.20f, 1},
};
const glm::vec4 kContainers[] = {
    {0.62f, 0.18f, 0.12f, 1}, {0.12f, 0.32f, 0.58f, 1}, {0.16f, 0.45f, 0.25f, 1}, {0.85f, 0.48f, 0.10f, 1},
    {0.55f, 0.55f, 0.58f, 1}, {0.70f, 0.62f, 0.15f, 1},
};

// A neon sign down a tower's corner, facing the road: a glowing bar with a darker frame.
void AddNeonSign(SceneryChunk& chunk, Rng& rng, glm::vec3 base, float yaw, glm::vec3 size, int side) {
  const glm::vec4 c = kNeonSigns[static_cast<int>(rng.Next() * 4) % 4];
  const float h = std::min(size.y * rng.Range(0.3f, 0.6f), 18.0f);
  const float y = base.y + rng.Range(4.0f, std::max(4.5f, size.y - h - 2.0f));
  const float along = rng.Range(-0.35f, 0.35f) * size.z;
  const glm::mat4 m = Pose({base.x, y + h * 0.5f, base.z}, yaw);
  chunk.glow.Append(MeshBuilder::Box({0.5f, h, 1.6f}, c),
                    glm::translate(m, {static_cast<float>(side) * (size.x * 0.5f + 0.4f), 0, along}));
}

// A stack of shipping containers on the quay, one to three high.
void AddContainers(SceneryChunk& chunk, Rng& rng, glm::vec3 base, float floorY, float yaw, glm::vec3 size) {
  const int rows = std::max(1, static_cast<int>(size.z / 6.4f));
  const int cols = std::max(1, static_cast<int>(size.x / 2.7f));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const int high = 1 + static_cast<int>(rng.Next() * 3.0f);
      for (int k = 0; k < high; ++k) {
        const glm::vec4 col = kContainers[static_cast<int>(rng.Next() * 6) % 6];
        const glm::vec3 local{(static_cast<float>(c) - (cols - 1) * 0.5f) * 2.7f, floorY - base.y + 1.3f + 2.65f * k,
                              (static_cast<float>(r) - (rows - 1) * 0.5f) * 6.4f};
        chunk.lit.Append(MeshBuilder::Box({2.5f, 2.6f, 6.1f}, col), glm::translate(Pose(base, yaw), local));
      }
    }
}

// A quay crane: two legs, a cross beam and a long boom over the water side.
void AddCrane(SceneryChunk& chunk, glm::vec3 base, float floorY, float yaw, int side) {
  const glm::vec4 yellow{0.85f, 0.62f, 0.12f, 1};
  const glm::mat4 pose = Pose({base.x, floorY, base.z}, yaw);
  for (float z : {-5.0f, 5.0f})
    for (float x : {-4.0f, 4.0f}) chunk.lit.Append(MeshBuilder::Box({0.9f, 30.0f, 0.9f}, yellow), glm::translate(pose, {x, 15.0f, z}));
  chunk.lit.Append(MeshBuilder::Box({9.5f, 1.4f, 11.0f}, yellow), glm::translate(pose, {0, 30.0f, 0}));
  chunk.lit.Append(MeshBuilder::Box({38.0f, 1.2f, 1.6f}, yellow),
                   glm::translate(pose, {static_cast<float>(side) * 12.0f, 33.0f, 0}));
  chunk.glow.Append(MeshBuilder::Box({0.6f, 0.6f, 0.6f}, {1.0f, 0.15f, 0.1f, 1}),
                    glm::translate(pose, {static_cast<float>(side) * 30.0f, 34.0f, 0}));
}

// A factory shed with a darker roof and, now and then, a chimney with a warning light.
void AddShed(SceneryChunk& chunk, Rng& rng, glm::vec3 base, float floorY, float yaw, glm::vec3 size) {
  const glm::vec4 wall{0.42f + rng.Range(-0.05f, 0.05f), 0.43f, 0.44f, 1};
  const float h = std::min(size.y, 14.0f);
  const glm::mat4 pose = Pose({base.x, floorY, base.z}, yaw);
  chunk.lit.Append(MeshBuilder::Box({size.x, h + 1.0f, size.z}, wall), glm::translate(pose, {0, (h - 1.0f) * 0.5f, 0}));
  chunk.lit.Append(MeshBuilder::Box({size.x + 0.8f, 0.8f, size.z + 0.8f}, {0.22f, 0.22f, 0.24f, 1}),
                   glm::translate(pose, {0, h + 0.2f, 0}));
  if (rng.Next() < 0.45f) {
    const float ch = rng.Range(25.0f, 55.0f);
    const glm::vec3 at{rng.Range(-0.3f, 0.3f) * size.x, 0, rng.Range(-0.3f, 0.3f) * size.z};
    chunk.lit.Append(MeshBuilder::Cylinder(1.4f, ch, 10, Axis::Y, {0.50f, 0.36f, 0.30f, 1}),
                     glm::translate(pose, at + glm::vec3(0, ch * 0.5f, 0)));
    chunk.glow.Append(MeshBuilder::Box({0.7f, 0.7f, 0.7f}, {1.0f, 0.15f, 0.1f, 1}), glm::translate(pose, at + glm::vec3(0, ch + 0.4f, 0)));
  } else if (rng.Next() < 0.5f) {
    const float r = rng.Range(4.0f, 7.0f);
    chunk.lit.Append(MeshBuilder::Cylinder(r, r * 1.6f, 14, Axis::Y, {0.70f, 0.70f, 0.66f, 1}),
                     glm::translate(pose, {0, r * 0.8f, size.z * 0.5f + r + 1.0f}));
  }
}

// A pine: a trunk and two stacked cones.
void AddPine(SceneryChunk& chunk, Rng& rng, glm::vec3 foot) {
  const float h = rng.Range(7.0f, 15.0f);
  const glm::vec4 needles{0.10f, 0.26f + rng.Range(-0.04f, 0.05f), 0.14f, 1};
  const glm::mat4 at = glm::translate(glm::mat4(1.0f), foot);
  chunk.lit.Append(MeshBuilder::Cylinder(0.3f, h * 0.3f, 6, Axis::Y, {0.30f, 0.20f, 0.12f, 1}), glm::translate(at, {0, h * 0.15f, 0}));
  chunk.lit.Append(Cone(h * 0.3f, h * 0.6f, 7, needles), glm::translate(at, {0, h * 0.22f, 0}));
  chunk.lit.Append(Cone(h * 0.22f, h * 0.5f, 7, needles * glm::vec4(1.15f, 1.15f, 1.15f, 1)), glm::translate(at, {0, h * 0.5f, 0}));
}

// A rock or, bigger, a mesa: a box turned about a random axis and half buried.
void AddRock(SceneryChunk& chunk, Rng& rng, glm::vec3 foot, float scale, const glm::vec4& colour) {
  const glm::vec3 size{rng.Range(1.0f, 3.0f) * scale, rng.Range(0.6f, 2.0f) * scale, rng.Range(1.0f, 3.0f) * scale};
  glm::mat4 m = glm::translate(glm::mat4(1.0f), foot + glm::vec3(0, size.y * 0.3f, 0));
  m = glm::rotate(m, rng.Range(0.0f, 6.28f), glm::vec3(0, 1, 0));
  m = glm::rotate(m, rng.Range(-0.25f, 0.25f), glm::vec3(1, 0, 0));
  chunk.lit.Append(MeshBuilder::Box(size, colour * glm::vec4(glm::vec3(rng.Range(0.85f, 1.1f)), 1)), m);
}

// A cactus: a column and one or two arms.
void AddCactus(SceneryChunk& chunk, Rng& rng, glm::vec3 foot) {
  const glm::vec4 green{0.25f, 0.42f, 0.20f, 1};
  const float h = rng.Range(2.5f, 5.0f);
  const glm::mat4 at = glm::translate(glm::mat4(1.0f), foot);
  chunk.lit.Append(MeshBuilder::Cylinder(0.35f, h, 8, Axis::Y, green), glm::translate(at, {0, h * 0.5f, 0}));
  for (float side : {-1.0f, 1.0f}) {
    if (rng.Next() < 0.35f) continue;
    const float y = h * rng.Range(0.35f, 0.6f);
    chunk.lit.Append(MeshBuilder::Box({0.9f, 0.4f, 0.4f}, green), glm::translate(at, {side * 0.6f, y, 0}));
    chunk.lit.Append(MeshBuilder::Cylinder(0.28f, 1.4f, 8, Axis::Y, green), glm::translate(at, {side * 1.0f, y + 0.7f, 0}));
  }
}

}  // namespace

std::vector<SceneryChunk> SceneryBuilder::Build(const TrackGeometry& t, const glm::vec4& groundColour,
                                                const std::string& setting) {
  std::vector<SceneryChunk> chunks(std::max<size_t>(1, static_cast<size_t>(t.length() / kChunkLength) + 1));
  const GroundRect ground = t.Ground();
  Rng rng(static_cast<std::uint32_t>(t.length() * 131.0f) ^ static_cast<std::uint32_t>(t.samples().size() * 7919u));
  const float edge = t.width() * 0.5f + TrackGeometry::kWallMargin + TrackGeometry::kWallThickness;
  const float end = t.length();
  const Dress dress = DressFor(setting);
  const glm::vec4 earth = groundColour * glm::vec4(0.8f, 0.78f, 0.75f, 1.0f);

  auto onGround = [&](glm::vec3 c, glm::vec2 half) {
    return c.x - half.x > ground.min.x && c.x + half.x < ground.max.x && c.z - half.y > ground.min.y &&
           c.z + half.y < ground.max.y;
  };
  float nextCrane = 60.0f;
  for (int side : {-1, 1}) {
    for (float s = rng.Range(0.0f, 10.0f); s < end;) {
      glm::vec3 dims;
      float gap = rng.Range(2.0f, 9.0f), setback = rng.Range(5.0f, 14.0f);
      switch (dress) {
        case Dress::City:
        case Dress::Neon: {
          const glm::vec3 size{rng.Range(10.0f, 20.0f), rng.Range(8.0f, 44.0f), rng.Range(10.0f, 24.0f)};
          // Every fifth block is a tower; the neon district stands taller.
          dims = rng.Next() < 0.2f ? glm::vec3(size.x, size.y * 1.6f, size.z) : size;
          if (dress == Dress::Neon) dims.y *= 1.3f;
          break;
        }
        case Dress::Harbor: dims = {rng.Range(6.0f, 14.0f), rng.Range(6.0f, 12.0f), rng.Range(13.0f, 26.0f)}; break;
        case Dress::Industrial: dims = {rng.Range(14.0f, 30.0f), rng.Range(8.0f, 14.0f), rng.Range(18.0f, 40.0f)}; break;
        case Dress::Desert:
          dims = {4.0f, 3.0f, 4.0f};
          gap = rng.Range(10.0f, 36.0f);
          setback = rng.Range(3.0f, 40.0f);
          break;
        case Dress::Mountain:
          dims = {3.0f, 10.0f, 3.0f};
          gap = rng.Range(3.0f, 11.0f);
          setback = rng.Range(2.0f, 30.0f);
          break;
      }
      const TrackSample at = t.SampleAt(s + dims.z * 0.5f);
      const float yaw = YawOf(at.tangent);
      const glm::vec3 centre = at.pos + at.right * (static_cast<float>(side) * (edge + setback + dims.x * 0.5f));
      const glm::vec2 half{dims.x * 0.5f, dims.z * 0.5f};
      if (onGround(centre, half * 2.0f) && Clear(t, centre, yaw, half)) {
        SceneryChunk& chunk = ChunkAt(chunks, s);
        const glm::vec3 base{centre.x, at.pos.y, centre.z};
        switch (dress) {
          case Dress::City: AddBuilding(chunk, rng, base, ground.y, yaw, dims, side); break;
          case Dress::Neon:
            AddBuilding(chunk, rng, base, ground.y, yaw, dims, side);
            if (rng.Next() < 0.6f) AddNeonSign(chunk, rng, base, yaw, dims, side);
            break;
          case Dress::Harbor:
            if (s > nextCrane && side == 1) {
              AddCrane(chunk, base, ground.y, yaw, side);
              nextCrane = s + rng.Range(180.0f, 320.0f);
            } else if (rng.Next() < 0.65f) {
              AddContainers(chunk, rng, base, ground.y, yaw, dims);
            } else {
              AddBuilding(chunk, rng, base, ground.y, yaw, dims, side);
            }
            break;
          case Dress::Industrial: AddShed(chunk, rng, base, ground.y, yaw, dims); break;
          case Dress::Desert:
            if (rng.Next() < 0.55f) AddRock(chunk, rng, {centre.x, ground.y, centre.z}, rng.Range(0.8f, 2.2f), earth);
            else AddCactus(chunk, rng, {centre.x, ground.y, centre.z});
            break;
          case Dress::Mountain:
            if (rng.Next() < 0.85f) AddPine(chunk, rng, {centre.x, ground.y - 0.2f, centre.z});
            else AddRock(chunk, rng, {centre.x, ground.y, centre.z}, rng.Range(0.8f, 1.8f), {0.42f, 0.42f, 0.44f, 1});
            break;
        }
      }
      s += dims.z + gap;
    }
  }

  // Street lamps where there are streets; the open country has none.
  constexpr float kOwnStretch = 20.0f;  // metres along the road within which a projection is the lamp's own
  const bool lamps = dress != Dress::Desert && dress != Dress::Mountain;
  const glm::vec4 lampHead = dress == Dress::Neon ? glm::vec4(0.55f, 0.95f, 1.0f, 1)
                             : (dress == Dress::Harbor || dress == Dress::Industrial) ? glm::vec4(1.0f, 0.72f, 0.35f, 1)
                                                                                       : glm::vec4(1.0f, 0.93f, 0.72f, 1);
  int n = 0;
  for (float s = 8.0f; lamps && s < end; s += 42.0f, ++n) {
    const int side = n % 2 ? 1 : -1;
    const TrackSample at = t.SampleAt(s);
    const glm::vec3 foot = at.pos + at.right * (static_cast<float>(side) * (edge + 0.9f));
    // Lamps stand just behind the wall; only another stretch of road too close rules one out:
    // the post or the arm's end lies nearer that stretch than its own.
    bool ok = true;
    for (glm::vec3 p : {foot, foot + at.right * (static_cast<float>(-side) * 1.8f)}) {
      float lateral = 0.0f;
      const float ps = t.Project(p, -1.0f, &lateral);
      float ds = std::fabs(ps - s);
      if (t.closed()) ds = std::min(ds, end - ds);
      if (ds > kOwnStretch && std::fabs(lateral) < edge + 0.2f) ok = false;
    }
    if (ok) AddLamp(ChunkAt(chunks, s), foot, YawOf(at.tangent), side, lampHead);
  }

  // The horizon: towers, mesas or peaks in a ring past the ground, softened by the fog.
  SceneryChunk skyline;
  const glm::vec2 mid = (ground.min + ground.max) * 0.5f;
  const float reach = glm::length(ground.max - ground.min) * 0.5f;
  for (int i = 0; i < 36; ++i) {
    const float a = glm::two_pi<float>() * (static_cast<float>(i) + rng.Range(-0.3f, 0.3f)) / 36.0f;
    const float r = reach + rng.Range(250.0f, 650.0f);
    const glm::vec3 foot{mid.x + std::cos(a) * r, ground.y - 2.0f, mid.y + std::sin(a) * r};
    switch (dress) {
      case Dress::Desert: {
        const glm::vec3 size{rng.Range(80.0f, 200.0f), rng.Range(25.0f, 80.0f), rng.Range(60.0f, 160.0f)};
        skyline.lit.Append(MeshBuilder::Box(size, earth * glm::vec4(0.9f, 0.75f, 0.6f, 1)),
                           glm::rotate(glm::translate(glm::mat4(1.0f), foot + glm::vec3(0, size.y * 0.5f, 0)), a, {0, 1, 0}));
        break;
      }
      case Dress::Mountain: {
        const float h = rng.Range(120.0f, 320.0f);
        const glm::mat4 m = glm::translate(glm::mat4(1.0f), foot);
        skyline.lit.Append(Cone(h * rng.Range(0.9f, 1.4f), h, 9, {0.30f, 0.34f, 0.33f, 1}), m);
        if (h > 200.0f) skyline.lit.Append(Cone(h * 0.32f, h * 0.3f, 9, {0.92f, 0.94f, 0.97f, 1}), glm::translate(m, {0, h * 0.7f, 0}));
        break;
      }
      default: {
        const glm::vec3 size{rng.Range(25.0f, 60.0f), rng.Range(40.0f, dress == Dress::Neon ? 200.0f : 140.0f),
                             rng.Range(25.0f, 60.0f)};
        const glm::vec4 c = dress == Dress::Industrial ? glm::vec4(0.30f, 0.29f, 0.28f, 1) : glm::vec4(0.20f, 0.22f, 0.28f, 1);
        skyline.lit.Append(MeshBuilder::Box(size, c), glm::translate(glm::mat4(1.0f), foot + glm::vec3(0, size.y * 0.5f, 0)));
        if (dress != Dress::Industrial && rng.Next() < 0.5f)
          skyline.glow.Append(MeshBuilder::Box({1.5f, 1.5f, 1.5f}, dress == Dress::Neon ? kNeonSigns[i % 4] : glm::vec4(1, 0.2f, 0.15f, 1)),
                              glm::translate(glm::mat4(1.0f), foot + glm::vec3(0, size.y + 1.0f, 0)));
        break;
      }
    }
  }
  chunks.push_back(std::move(skyline));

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
