#include "platform/vehicle/CarBody.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace brim {
namespace {

constexpr float kTrim = 0.16f;     // sills, bumpers and grille: near-black whatever the paint
constexpr float kArchGap = 1.14f;  // arch radius as a share of the wheel's
constexpr int kRing = 16;          // points round one cross-section of the hull
constexpr int kGlassRing = 10;     // points over one cross-section of the glasshouse (open below)

float SignedPow(float v, float e) { return std::copysign(std::pow(std::fabs(v), e), v); }

float Smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// Lengthwise stations: even spacing plus extra ones over each arch so the cut reads round.
std::vector<float> Stations(float halfL, float front, float rear, float radius) {
  std::vector<float> z;
  const int n = 18;
  for (int i = 0; i <= n; ++i) z.push_back(-halfL + 2.0f * halfL * static_cast<float>(i) / n);
  for (float axle : {front, rear})
    for (int i = -4; i <= 4; ++i) z.push_back(axle + radius * kArchGap * static_cast<float>(i) / 4.0f);
  std::sort(z.begin(), z.end());
  std::vector<float> out;
  for (float v : z) {
    v = std::clamp(v, -halfL * 0.995f, halfL * 0.995f);
    if (out.empty() || v - out.back() > 0.02f) out.push_back(v);
  }
  return out;
}

// Appends one quad with its own four corners, so each quad keeps its own shade of trim, paint
// or stripe; normals are the smooth ones of the surface, so the panels still read curved.
void Quad(SceneMesh& m, const glm::vec3 p[4], const glm::vec3 n[4], float shade) {
  const auto base = static_cast<uint32_t>(m.positions.size());
  for (int i = 0; i < 4; ++i) {
    m.positions.push_back(p[i]);
    m.normals.push_back(n[i]);
    m.uvs.push_back({0.0f, 0.0f});
    m.colours.push_back({shade, shade, shade, 1.0f});
  }
  // Corners come round the ring then forward, which is clockwise seen from outside.
  for (uint32_t i : {0u, 2u, 1u, 0u, 3u, 2u}) m.indices.push_back(base + i);
}

// A grid of points (stations × ring) into quads; the ring runs counter-clockwise seen from the
// front, so outward faces wind counter-clockwise.
struct Grid {
  int stations = 0, ring = 0;
  bool closedRing = true;
  std::vector<glm::vec3> p;
  glm::vec3& at(int i, int j) { return p[static_cast<size_t>(i * ring + j)]; }
  glm::vec3 Normal(int i, int j) {
    const int i0 = std::max(0, i - 1), i1 = std::min(stations - 1, i + 1);
    const int j0 = closedRing ? (j + ring - 1) % ring : std::max(0, j - 1);
    const int j1 = closedRing ? (j + 1) % ring : std::min(ring - 1, j + 1);
    const glm::vec3 along = at(i1, j) - at(i0, j);
    const glm::vec3 round = at(i, j1) - at(i, j0);
    const glm::vec3 n = glm::cross(along, round);
    const float len = glm::length(n);
    return len > 1e-6f ? n / len : glm::vec3(0, 1, 0);
  }
};

void CapEnd(SceneMesh& m, Grid& g, int i, bool front, float shade) {
  // A fan closing the hull's end; the ends are narrow, so a flat cap is not seen as one.
  glm::vec3 centre(0.0f);
  for (int j = 0; j < g.ring; ++j) centre += g.at(i, j);
  centre /= static_cast<float>(g.ring);
  const glm::vec3 n(0.0f, 0.0f, front ? 1.0f : -1.0f);
  const auto base = static_cast<uint32_t>(m.positions.size());
  m.positions.push_back(centre);
  for (int j = 0; j < g.ring; ++j) m.positions.push_back(g.at(i, j));
  for (int j = 0; j <= g.ring; ++j) {
    m.normals.push_back(n);
    m.uvs.push_back({0.0f, 0.0f});
    m.colours.push_back({shade, shade, shade, 1.0f});
  }
  for (int j = 0; j < g.ring; ++j) {
    const uint32_t a = base + 1 + static_cast<uint32_t>(j), b = base + 1 + static_cast<uint32_t>((j + 1) % g.ring);
    if (front) {
      for (uint32_t v : {base, b, a}) m.indices.push_back(v);
    } else {
      for (uint32_t v : {base, a, b}) m.indices.push_back(v);
    }
  }
}

}  // namespace

CarBodyOutline::CarBodyOutline(const CarBodyShape& s) : s_(s) {
  s_.width = std::max(s_.width, 0.5f);
  s_.length = std::max(s_.length, 1.0f);
  s_.roundness = std::max(s_.roundness, 2.0f);
  s_.belt = std::max(s_.belt, s_.sill + 0.2f);
  s_.roof = std::max(s_.roof, s_.belt + 0.15f);
}

float CarBodyOutline::HalfWidth(float z) const {
  const float u = std::min(std::fabs(z) / (s_.length * 0.5f), 0.999f);
  return s_.width * 0.5f * std::pow(1.0f - std::pow(u, s_.roundness), 1.0f / s_.roundness);
}

float CarBodyOutline::Top(float z) const { return std::max(Belt(z), Bottom(z) + 0.12f); }

float CarBodyOutline::Belt(float z) const {
  const float halfL = s_.length * 0.5f;
  float y = s_.belt;
  if (z > s_.cabin.y) {
    const float t = (z - s_.cabin.y) / std::max(halfL - s_.cabin.y, 0.01f);
    y = s_.belt - (s_.belt - s_.nose) * t * t;  // the bonnet falls away faster toward the nose
  } else if (z < s_.cabin.x) {
    const float t = (s_.cabin.x - z) / std::max(s_.cabin.x + halfL, 0.01f);
    y = s_.belt - (s_.belt - s_.tail) * t * t * t;
  }
  return y;
}

float CarBodyOutline::Bottom(float z) const {
  const float halfL = s_.length * 0.5f;
  float y = s_.sill;
  // Bumpers lift a little at the very ends.
  const float end = std::fabs(z) / halfL;
  y += 0.08f * Smooth((end - 0.85f) / 0.15f);
  const float r = s_.wheelRadius * kArchGap;
  for (float axle : {s_.frontAxle, s_.rearAxle}) {
    const float d = z - axle;
    if (std::fabs(d) < r) y = std::max(y, s_.wheelRadius + std::sqrt(r * r - d * d) * 0.92f);
  }
  return y;
}

CarBodyMeshes CarBodyOutline::Build() const {
  CarBodyMeshes out;
  const float halfL = s_.length * 0.5f;

  // The hull: a rounded-box section at each station between the underside and the top.
  const std::vector<float> zs = Stations(halfL, s_.frontAxle, s_.rearAxle, s_.wheelRadius);
  Grid hull;
  hull.stations = static_cast<int>(zs.size());
  hull.ring = kRing;
  hull.p.resize(static_cast<size_t>(hull.stations * hull.ring));
  for (int i = 0; i < hull.stations; ++i) {
    const float z = zs[static_cast<size_t>(i)];
    const float lo = Bottom(z), hi = Top(z), hw = HalfWidth(z);
    const float mid = (lo + hi) * 0.5f, hh = (hi - lo) * 0.5f;
    for (int j = 0; j < kRing; ++j) {
      // j = 0 is the bottom centre; the ring goes up the right flank (-x), over, down the left.
      const float a = -1.5707963f - 6.2831853f * static_cast<float>(j) / kRing;
      const float c = std::cos(a), sn = std::sin(a);
      // Flatter below (the floor) than above (the shoulders).
      const float ey = sn < 0.0f ? 0.25f : 0.55f;
      float x = hw * SignedPow(c, 0.45f);
      const float y = mid + hh * SignedPow(sn, ey);
      // The shoulders tuck in a touch above the waist.
      if (sn > 0.0f) x *= 1.0f - 0.06f * sn;
      hull.at(i, j) = {x, y, z};
    }
  }
  for (int i = 0; i + 1 < hull.stations; ++i) {
    const float zMid = (zs[static_cast<size_t>(i)] + zs[static_cast<size_t>(i) + 1]) * 0.5f;
    const float endShare = std::fabs(zMid) / halfL;
    for (int j = 0; j < kRing; ++j) {
      const int k = (j + 1) % kRing;
      // Counter-clockwise from outside: station i to i+1 is forward, ring j to k runs round.
      const glm::vec3 p[4] = {hull.at(i, j), hull.at(i, k), hull.at(i + 1, k), hull.at(i + 1, j)};
      const glm::vec3 n[4] = {hull.Normal(i, j), hull.Normal(i, k), hull.Normal(i + 1, k), hull.Normal(i + 1, j)};
      const float yMid = (p[0].y + p[1].y + p[2].y + p[3].y) * 0.25f;
      const float lo = Bottom(zMid);
      const float xMid = std::fabs((p[0].x + p[1].x + p[2].x + p[3].x) * 0.25f);
      float shade = 1.0f;
      if (yMid < lo + 0.11f && lo < s_.sill + 0.1f) shade = kTrim;  // sills and bumper lips, not over the arches
      // The grille between the headlights and the tail panel's dark band.
      if (endShare > 0.93f && yMid < Top(zMid) - 0.07f && yMid > lo + 0.08f && xMid < HalfWidth(zMid) * 0.55f)
        shade = kTrim;
      Quad(out.paint, p, n, shade);
    }
  }
  CapEnd(out.paint, hull, 0, false, kTrim);
  CapEnd(out.paint, hull, hull.stations - 1, true, kTrim);

  // The glasshouse: from the beltline up to the roof, its windscreen and rear window sloping.
  const float z0 = s_.cabin.x, z1 = s_.cabin.y;
  const float r0 = std::clamp(s_.roofSpan.x, z0 + 0.05f, z1 - 0.1f);
  const float r1 = std::clamp(s_.roofSpan.y, r0 + 0.05f, z1 - 0.05f);
  const int glassStations = 12;
  Grid gh;
  gh.stations = glassStations;
  gh.ring = kGlassRing;
  gh.closedRing = false;
  gh.p.resize(static_cast<size_t>(gh.stations * gh.ring));
  auto roofAt = [&](float z) {
    const float base = Belt(z) - 0.02f;
    float h = s_.roof;
    if (z > r1) h = s_.roof + (base - s_.roof) * Smooth((z - r1) / std::max(z1 - r1, 0.01f)) ;
    if (z < r0) h = s_.roof + (base - s_.roof) * Smooth((r0 - z) / std::max(r0 - z0, 0.01f));
    return std::max(h, base + 0.01f);
  };
  std::vector<float> gz(glassStations);
  for (int i = 0; i < glassStations; ++i) gz[static_cast<size_t>(i)] = z0 + (z1 - z0) * static_cast<float>(i) / (glassStations - 1);
  for (int i = 0; i < glassStations; ++i) {
    const float z = gz[static_cast<size_t>(i)];
    const float base = Belt(z) - 0.02f, top = roofAt(z);
    const float hwBase = HalfWidth(z) * 0.94f, hwTop = hwBase * s_.tumblehome;
    for (int j = 0; j < kGlassRing; ++j) {
      // From the right beltline over the roof to the left beltline.
      const float a = 3.14159265f * static_cast<float>(j) / (kGlassRing - 1);
      const float c = std::cos(a), sn = std::sin(a);
      const float lift = SignedPow(sn, 0.35f);
      const float y = base + (top - base) * lift;
      const float hw = hwBase + (hwTop - hwBase) * lift;
      gh.at(i, j) = {-hw * SignedPow(c, 0.5f), y, z};
    }
  }
  const float pillar = 0.07f;
  const float bPillar = r0 + (r1 - r0) * 0.45f;
  for (int i = 0; i + 1 < gh.stations; ++i) {
    const float za = gz[static_cast<size_t>(i)], zb = gz[static_cast<size_t>(i) + 1];
    const float zMid = (za + zb) * 0.5f;
    for (int j = 0; j + 1 < gh.ring; ++j) {
      const glm::vec3 p[4] = {gh.at(i, j), gh.at(i, j + 1), gh.at(i + 1, j + 1), gh.at(i + 1, j)};
      const glm::vec3 n[4] = {gh.Normal(i, j), gh.Normal(i, j + 1), gh.Normal(i + 1, j + 1), gh.Normal(i + 1, j)};
      const bool onRoof = zMid > r0 && zMid < r1 && (j >= 2 && j + 1 <= gh.ring - 3 + 1) && n[0].y > 0.6f;
      const bool aPillar = zMid > r1 && (j == 1 || j == gh.ring - 3 + 1);
      const bool bPillarHere = std::fabs(zMid - bPillar) < pillar && (j <= 1 || j >= gh.ring - 2);
      if (onRoof || aPillar || bPillarHere) {
        // Painted metal sits a hair proud of the glass so the two never fight.
        glm::vec3 q[4];
        for (int v = 0; v < 4; ++v) q[v] = p[v] + n[v] * 0.008f;
        Quad(out.paint, q, n, 1.0f);
      } else {
        Quad(out.glass, p, n, 1.0f);
      }
    }
  }

  // The stripe: a band along the centre over bonnet, roof and boot, following the tops.
  if (s_.stripe > 0.01f) {
    const float w = s_.stripe * 0.5f;
    auto topAt = [&](float z) { return (z > z0 && z < z1) ? roofAt(z) + 0.012f : Top(z) + 0.012f; };
    std::vector<float> sz;
    for (float z = -halfL * 0.97f; z <= halfL * 0.97f; z += 0.12f) sz.push_back(z);
    for (size_t i = 0; i + 1 < sz.size(); ++i) {
      const float za = sz[i], zb = sz[i + 1];
      const glm::vec3 p[4] = {{w, topAt(za), za}, {-w, topAt(za), za}, {-w, topAt(zb), zb}, {w, topAt(zb), zb}};
      const glm::vec3 along = glm::normalize(p[3] - p[0]);
      const glm::vec3 nrm = glm::normalize(glm::cross(glm::vec3(-1, 0, 0), along));
      const glm::vec3 n[4] = {nrm, nrm, nrm, nrm};
      // Both windings, so the band shows whichever way the slope turns it.
      Quad(out.livery, p, n, 1.0f);
      const glm::vec3 back[4] = {p[0], p[3], p[2], p[1]};
      Quad(out.livery, back, n, 1.0f);
    }
  }
  return out;
}

void CarBody::Describe(Fields& f) {
  f.Field("width", shape.width);
  f.Field("length", shape.length);
  f.Field("sill", shape.sill);
  f.Field("belt", shape.belt);
  f.Field("nose", shape.nose);
  f.Field("tail", shape.tail);
  f.Field("roof", shape.roof);
  f.Field("cabin", shape.cabin);
  f.Field("roofSpan", shape.roofSpan);
  f.Field("tumblehome", shape.tumblehome);
  f.Field("roundness", shape.roundness);
  f.Field("stripe", shape.stripe);
}

namespace {

GameObject* Sibling(GameObject* self, const char* name) {
  GameObject* car = self->parent();
  return car ? car->Find(name) : nullptr;
}

// Moves a light box onto the hull's curved end and turns it with the surface there.
void SeatLight(GameObject* light, const CarBodyOutline& o, float halfL, bool front) {
  if (!light) return;
  Transform& t = light->transform();
  const float x = std::fabs(t.localPosition.x);
  // Walk in from the tip until the hull is as wide as the light sits out.
  float z = halfL * 0.995f;
  while (z > 0.0f && o.HalfWidth(z) < x) z -= 0.005f;
  const float dz = 0.02f;
  const float sweep = std::max((o.HalfWidth(z - dz) - o.HalfWidth(z)) / dz, 0.0f);
  // The end's outward normal leans toward the light's side; a wide lamp straddles the curve,
  // so it takes most of the lean, not all.
  const float side = t.localPosition.x >= 0.0f ? 1.0f : -1.0f;
  const float angle = side * (front ? 1.0f : -1.0f) * std::atan2(1.0f, std::max(sweep, 1e-4f)) * 0.8f;
  const float zEnd = front ? z - 0.005f : -(z - 0.005f);
  const float y = std::min(t.localPosition.y, o.Top(zEnd) - 0.06f);
  t.localPosition = glm::vec3(t.localPosition.x, y, zEnd);
  t.localRotation = glm::angleAxis(angle, glm::vec3(0, 1, 0));
}

}  // namespace

void CarBody::Awake() {
  GameObject* self = gameObject();
  // The wheels give the arches their places.
  if (GameObject* fl = Sibling(self, "WheelFL")) {
    shape.frontAxle = fl->transform().localPosition.z;
    shape.wheelRadius = fl->transform().localScale.x * 0.5f;
  }
  if (GameObject* rl = Sibling(self, "WheelRL")) shape.rearAxle = rl->transform().localPosition.z;

  CarBodyOutline outline(shape);
  CarBodyMeshes parts = outline.Build();
  // The meshes are made in the car's frame; the body object may sit anywhere inside the car.
  const glm::vec3 offset = transform().localPosition;
  auto place = [&](SceneMesh& m) {
    for (auto& p : m.positions) p -= offset;
  };
  place(parts.paint);
  place(parts.glass);
  place(parts.livery);
  transform().localScale = glm::vec3(1.0f);
  transform().localRotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);

  if (auto* mr = self->GetComponent<MeshRenderer>()) mr->mesh = std::make_shared<SceneMesh>(std::move(parts.paint));
  if (GameObject* cabin = Sibling(self, "Cabin")) {
    cabin->transform().localPosition = offset;
    cabin->transform().localScale = glm::vec3(1.0f);
    cabin->transform().localRotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    if (auto* mr = cabin->GetComponent<MeshRenderer>()) mr->mesh = std::make_shared<SceneMesh>(std::move(parts.glass));
  }
  if (GameObject* livery = Sibling(self, "Livery")) {
    livery->transform().localPosition = offset;
    livery->transform().localScale = glm::vec3(1.0f);
    if (auto* mr = livery->GetComponent<MeshRenderer>()) mr->mesh = std::make_shared<SceneMesh>(std::move(parts.livery));
  }
  // Rims: a bright disc in each black tyre, so the wheels read as wheels and their spin shows.
  for (const char* name : {"WheelFL", "WheelFR", "WheelRL", "WheelRR"}) {
    GameObject* wheel = Sibling(self, name);
    if (!wheel || wheel->Find("Rim")) continue;
    GameObject* rim = engine().CreateObject("Rim", wheel);
    rim->transform().localScale = {0.62f, 1.06f, 0.62f};
    auto* mr = rim->AddComponent<MeshRenderer>();
    mr->primitive = "cylinder";
    mr->material.color = Color{0.42f, 0.44f, 0.47f, 1.0f};
  }
  const float halfL = shape.length * 0.5f;
  for (const char* name : {"HeadlightL", "HeadlightR"}) SeatLight(Sibling(self, name), outline, halfL, true);
  for (const char* name : {"TaillightL", "TaillightR"}) SeatLight(Sibling(self, name), outline, halfL, false);
}

}  // namespace brim
