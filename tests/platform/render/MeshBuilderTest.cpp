/*
 * Checks generated triangle meshes as plain data, without creating a window. A table of shape
 * generators feeds one parameterised test, which walks the triangles of each mesh and compares
 * their winding with the stored normals and, for solids, with the direction away from the middle.
 * The separate tests pin exact ribbon vertices and texture coordinates, the result of appending
 * one mesh to another, and the message that validation writes for broken data. Each test builds
 * its own meshes, so nothing is shared and the order of tests does not matter.
 */
#include <gtest/gtest.h>

#include <functional>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/MeshBuilder.h"

namespace brim::test {
namespace {

// The cross product is left unnormalised: its length is twice the triangle's area, which the
// degenerate check relies on. Its direction follows the winding, so (0,0,0), (0,0,1), (1,0,0)
// gives (0,1,0), the side from which the corners run counter-clockwise.
glm::vec3 FaceNormal(const MeshGeometry& m, size_t tri) {
  const glm::vec3& a = m.positions[m.indices[tri * 3]];
  const glm::vec3& b = m.positions[m.indices[tri * 3 + 1]];
  const glm::vec3& c = m.positions[m.indices[tri * 3 + 2]];
  return glm::cross(b - a, c - a);
}

struct ShapeCase {
  // Used as the gtest name suffix, so it must be unique in the table and hold only letters and
  // digits.
  const char* name;
  std::function<MeshGeometry()> make;
  bool closed;  // a solid: every face must point away from the middle
};

// gtest finds this by argument lookup, so it has to stay in the same namespace as ShapeCase;
// otherwise failures would print the struct's raw bytes.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class MeshShapeTest : public ::testing::TestWithParam<ShapeCase> {};

// Front faces are counter-clockwise, agree with the vertex normals, and solids face outward:
// a mistake here shows as missing faces under back-face culling or black lighting.
TEST_P(MeshShapeTest, WindingAgreesWithNormalsAndFacesOut) {
  const MeshGeometry m = GetParam().make();
  std::string error;
  // Must come first and must stop the test: the loops below use the indices unchecked, and the
  // division for the middle needs at least one vertex.
  ASSERT_TRUE(m.Validate(&error)) << error;
  glm::vec3 middle(0);
  for (const auto& p : m.positions) middle += p;
  middle /= static_cast<float>(m.positions.size());
  for (size_t t = 0; t < m.indices.size() / 3; ++t) {
    const glm::vec3 n = FaceNormal(m, t);
    ASSERT_GT(glm::length(n), 1e-6f) << "degenerate triangle " << t;
    for (int k = 0; k < 3; ++k) {
      ASSERT_GT(glm::dot(n, m.normals[m.indices[t * 3 + k]]), 0.0f) << "triangle " << t;
    }
    // The mean of the vertices lies inside a convex solid, so outward faces have a positive dot
    // product with the line from it to their centroid. A concave or multi-part mesh can fail this
    // with correct winding.
    if (GetParam().closed) {
      const glm::vec3 centroid =
          (m.positions[m.indices[t * 3]] + m.positions[m.indices[t * 3 + 1]] + m.positions[m.indices[t * 3 + 2]]) /
          3.0f;
      ASSERT_GT(glm::dot(n, centroid - middle), 0.0f) << "triangle " << t << " faces inward";
    }
  }
  for (const auto& n : m.normals) EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f);
  EXPECT_EQ(m.colours.size(), m.positions.size());
}

INSTANTIATE_TEST_SUITE_P(
    Generators, MeshShapeTest,
    ::testing::Values(
        ShapeCase{"Box", [] { return MeshBuilder::Box({2, 1, 4}); }, true},
        ShapeCase{"CylinderY", [] { return MeshBuilder::Cylinder(0.5f, 2, 12, Axis::Y); }, true},
        ShapeCase{"CylinderX", [] { return MeshBuilder::Cylinder(0.5f, 2, 12, Axis::X); }, true},
        ShapeCase{"CylinderZ", [] { return MeshBuilder::Cylinder(0.5f, 2, 12, Axis::Z); }, true},
        ShapeCase{"Wheel", [] { return MeshBuilder::Wheel(0.35f, 0.25f); }, true},
        ShapeCase{"Plane", [] { return MeshBuilder::Plane({10, 20}, 4); }, false},
        ShapeCase{"RibbonOpen",
                  [] {
                    RibbonOptions o;
                    o.width = 8;
                    return MeshBuilder::Ribbon({{0, 0, 0}, {0, 0, 10}, {10, 1, 20}, {20, 1, 20}}, o);
                  },
                  false},
        ShapeCase{"RibbonClosed",
                  [] {
                    RibbonOptions o;
                    o.width = 8;
                    o.closed = true;
                    return MeshBuilder::Ribbon({{0, 0, 0}, {0, 0, 50}, {50, 0, 50}, {50, 0, 0}}, o);
                  },
                  false},
        ShapeCase{"MergedWithMirror",
                  [] {
                    MeshGeometry m = MeshBuilder::Box({1, 1, 1});
                    // The matrix mirrors in x first and then moves by 3. Its negative determinant
                    // reverses the winding, so the test passes only if Append turns the triangles
                    // back. The case is not marked closed because the mean vertex of two separate
                    // boxes need not lie inside either.
                    m.Append(MeshBuilder::Box({1, 2, 1}), glm::scale(glm::translate(glm::mat4(1), {3, 0, 0}),
                                                                      {-1, 1, 1}));
                    return m;
                  },
                  false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RibbonTest, StraightRibbonHasItsWidthOffsetAndLength) {
  RibbonOptions o;
  o.width = 4;
  o.lateralOffset = 1;
  o.lift = 0.05f;
  o.vPerMetre = 0.5f;
  const MeshGeometry m = MeshBuilder::Ribbon({{0, 0, 0}, {0, 0, 5}, {0, 0, 10}}, o);
  ASSERT_EQ(m.positions.size(), 6u);
  // Travelling +z with y up, the right-hand side is -x.
  EXPECT_NEAR(m.positions[0].x, 1.0f, 1e-5f);  // left edge: offset 1 right, half width 2 left
  // The right edge is offset 1 plus half width 2, both towards -x, hence -3.
  EXPECT_NEAR(m.positions[1].x, -3.0f, 1e-5f);
  EXPECT_NEAR(m.positions[0].y, 0.05f, 1e-5f);
  EXPECT_EQ(m.uvs[0], glm::vec2(0, 0));
  EXPECT_EQ(m.uvs[1], glm::vec2(1, 0));
  // Vertex 5 is in the last of three rows, 10 units along: 10 * 0.5 = 5.
  EXPECT_NEAR(m.uvs[5].y, 5.0f, 1e-5f);
}

TEST(RibbonTest, KeepsItsWidthThroughACorner) {
  RibbonOptions o;
  o.width = 4;
  const MeshGeometry m = MeshBuilder::Ribbon({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}}, o);
  // Vertices 2 and 3 form the corner row and need a mitre. Placed only 2 units from the corner
  // point along the diagonal, they would be about 1.41 from each centre line and the ribbon would
  // narrow.
  ASSERT_EQ(m.positions.size(), 6u);
  // Each edge vertex at the corner is half the width away from both legs' centre lines.
  for (int k : {2, 3}) {
    EXPECT_NEAR(std::abs(m.positions[k].x), 2.0f, 1e-4f);
    EXPECT_NEAR(std::abs(m.positions[k].z - 10.0f), 2.0f, 1e-4f);
  }
}

TEST(RibbonTest, ClosedRibbonMeetsItselfWithTheFullLengthAsV) {
  RibbonOptions o;
  o.closed = true;
  const MeshGeometry m = MeshBuilder::Ribbon({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}, {0, 0, 0}}, o);
  // The repeated closing point must not add a row of its own, which would make 12 vertices. The
  // seam row is still separate from row 0, because it needs V = 40 where the first row has 0.
  ASSERT_EQ(m.positions.size(), 10u);  // four corners and the first again
  EXPECT_NEAR(glm::distance(m.positions[8], m.positions[0]), 0.0f, 1e-5f);
  EXPECT_NEAR(m.uvs[8].y, 40.0f, 1e-4f);
  EXPECT_EQ(m.indices.size(), 4u * 6u);
}

TEST(RibbonTest, TooFewPointsGiveNothing) {
  EXPECT_EQ(MeshBuilder::Ribbon({}, {}).vertexCount(), 0u);
  // Two equal points count as one, which leaves no direction to build along.
  EXPECT_EQ(MeshBuilder::Ribbon({{1, 2, 3}, {1, 2, 3}}, {}).vertexCount(), 0u);
}

TEST(MeshGeometryTest, AppendMovesVerticesAndFillsMissingAttributes) {
  MeshGeometry a = MeshBuilder::Box({1, 1, 1}, {1, 0, 0, 1});
  MeshGeometry b;
  b.positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
  // This order makes the face normal +y. As b has no normals, the (0, 1, 0) expected below can
  // only come from the winding.
  b.indices = {0, 2, 1};
  a.Append(b, glm::translate(glm::mat4(1), {0, 5, 0}));
  std::string error;
  ASSERT_TRUE(a.Validate(&error)) << error;
  EXPECT_EQ(a.vertexCount(), 27u);
  EXPECT_EQ(a.positions[25], glm::vec3(1, 5, 0));
  // The box takes 24 vertices and 36 indices, so b's first index is at 36 and its value 0 becomes
  // 0 + 24.
  EXPECT_EQ(a.indices[36], 24u);
  EXPECT_EQ(a.colours[25], glm::vec4(1));  // no colours given: white
  EXPECT_EQ(a.normals[25], glm::vec3(0, 1, 0));
}

struct BadDataCase {
  const char* name;
  std::function<void(MeshGeometry&)> spoil;
  const char* mention;
};

TEST(MeshGeometryTest, ValidateNamesTheProblem) {
  const BadDataCase cases[] = {
      {"no vertices", [](MeshGeometry& m) { m = MeshGeometry{}; }, "no vertices"},
      {"index past the end", [](MeshGeometry& m) { m.indices[7] = 24; }, "index 7 is 24"},
      {"partial triangle", [](MeshGeometry& m) { m.indices.pop_back(); }, "multiple of 3"},
      {"normals short", [](MeshGeometry& m) { m.normals.pop_back(); }, "23 normals for 24"},
      {"uvs long", [](MeshGeometry& m) { m.uvs.push_back({}); }, "25 uvs"},
  };
  for (const BadDataCase& c : cases) {
    SCOPED_TRACE(c.name);
    MeshGeometry m = MeshBuilder::Box({1, 1, 1});
    // Each case spoils a fresh valid box, so the error can only come from that one change. Index
    // 24, for example, is one past the last vertex, 23.
    c.spoil(m);
    std::string error;
    EXPECT_FALSE(m.Validate(&error));
    EXPECT_NE(error.find(c.mention), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace brim::test
