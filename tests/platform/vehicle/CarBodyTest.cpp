#include "platform/vehicle/CarBody.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>

namespace brim {
namespace {

struct ShapeCase {
  const char* name;
  CarBodyShape shape;
};

CarBodyShape Wedge() {
  CarBodyShape s;
  s.width = 1.95f, s.length = 4.5f, s.sill = 0.2f, s.belt = 0.62f, s.nose = 0.42f, s.tail = 0.6f, s.roof = 1.02f;
  s.cabin = {-1.2f, 0.9f}, s.roofSpan = {-0.6f, 0.1f}, s.stripe = 0.5f;
  s.wheelRadius = 0.36f, s.frontAxle = 1.375f, s.rearAxle = -1.375f;
  return s;
}

CarBodyShape OffRoader() {
  CarBodyShape s;
  s.width = 1.95f, s.length = 4.6f, s.sill = 0.42f, s.belt = 1.1f, s.nose = 0.98f, s.tail = 1.05f, s.roof = 1.85f;
  s.cabin = {-1.9f, 0.6f}, s.roofSpan = {-1.8f, 0.2f}, s.roundness = 7.0f;
  s.wheelRadius = 0.4f, s.frontAxle = 1.425f, s.rearAxle = -1.425f;
  return s;
}

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class CarBodyShapes : public ::testing::TestWithParam<ShapeCase> {};

// The hull is closed and wound outward (a positive volume near the car's own), each triangle
// agrees with its vertex normals, and the open glasshouse faces away from the car: a flipped
// winding draws the car inside out under back-face culling, flipped normals light it from inside.
TEST_P(CarBodyShapes, SurfacesFaceOutwardAndStayInsideTheCarsSize) {
  const CarBodyShape& s = GetParam().shape;
  const CarBodyOutline o(s);
  const CarBodyMeshes m = o.Build();
  ASSERT_FALSE(m.paint.indices.empty());
  ASSERT_FALSE(m.glass.indices.empty());
  EXPECT_EQ(m.livery.indices.empty(), s.stripe <= 0.0f);
  for (const SceneMesh* mesh : {&m.paint, &m.glass}) {
    ASSERT_EQ(mesh->indices.size() % 3, 0u);
    ASSERT_EQ(mesh->normals.size(), mesh->positions.size());
    ASSERT_EQ(mesh->colours.size(), mesh->positions.size());
    int disagree = 0, triangles = 0;
    for (size_t t = 0; t < mesh->indices.size(); t += 3) {
      const uint32_t i0 = mesh->indices[t], i1 = mesh->indices[t + 1], i2 = mesh->indices[t + 2];
      const glm::vec3 a = mesh->positions[i0], b = mesh->positions[i1], c = mesh->positions[i2];
      const glm::vec3 face = glm::cross(b - a, c - a);
      if (glm::length(face) < 1e-6f) continue;  // a sliver where a section pinches
      ++triangles;
      if (glm::dot(face, mesh->normals[i0] + mesh->normals[i1] + mesh->normals[i2]) <= 0.0f) ++disagree;
    }
    EXPECT_LT(disagree, triangles / 50 + 1) << disagree << " of " << triangles << " triangles against their normals";
    for (const glm::vec3& p : mesh->positions) {
      ASSERT_LE(std::fabs(p.x), s.width * 0.5f + 0.02f);
      ASSERT_LE(std::fabs(p.z), s.length * 0.5f + 0.02f);
      ASSERT_GE(p.y, s.sill - 0.01f);
      ASSERT_LE(p.y, s.roof + 0.03f);
    }
  }
  // The hull alone (the paint without the roof panel and pillars) is a closed tube with caps.
  double volume = 0.0;
  const SceneMesh& p = m.paint;
  for (size_t t = 0; t < p.indices.size(); t += 3) {
    const glm::vec3 a = p.positions[p.indices[t]], b = p.positions[p.indices[t + 1]], c = p.positions[p.indices[t + 2]];
    if (std::max({a.y, b.y, c.y}) > o.Top(0.0f) + 0.03f && std::fabs(a.z) < s.length * 0.3f) continue;
    volume += glm::dot(a, glm::cross(b, c)) / 6.0;
  }
  const double box = s.width * s.length * (s.belt - s.sill);
  EXPECT_GT(volume, 0.3 * box);
  EXPECT_LT(volume, 1.1 * box);
  // The glass looks out from above the beltline.
  int inward = 0;
  for (size_t v = 0; v < m.glass.positions.size(); ++v) {
    const glm::vec3 q = m.glass.positions[v];
    if (glm::dot(m.glass.normals[v], q - glm::vec3(0.0f, o.Belt(q.z) - 0.05f, q.z * 0.8f)) <= 0.0f) ++inward;
  }
  EXPECT_LT(inward, static_cast<int>(m.glass.positions.size()) / 50 + 1) << inward << " glass normals point inward";
}

// The arches leave the top of each wheel in view from the side, and the bonnet stays over it.
TEST_P(CarBodyShapes, ArchesClearTheWheelsUnderTheBonnet) {
  const CarBodyShape& s = GetParam().shape;
  const CarBodyOutline o(s);
  for (float axle : {s.frontAxle, s.rearAxle}) {
    EXPECT_GT(o.Bottom(axle), 2.0f * s.wheelRadius) << "axle at " << axle;
    EXPECT_GT(o.Top(axle), o.Bottom(axle) + 0.1f);
    EXPECT_NEAR(o.Bottom(axle + 2.0f * s.wheelRadius), s.sill, 0.1f) << "flank between the arches";
  }
  EXPECT_LT(o.Top(s.length * 0.49f), o.Top(0.0f)) << "the bonnet falls toward the nose";
  EXPECT_LT(o.HalfWidth(s.length * 0.49f), o.HalfWidth(0.0f) * 0.8f) << "the nose is rounded in plan";
}

INSTANTIATE_TEST_SUITE_P(Shapes, CarBodyShapes,
                         ::testing::Values(ShapeCase{"Default", CarBodyShape{}}, ShapeCase{"Wedge", Wedge()},
                                           ShapeCase{"OffRoader", OffRoader()}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brim
