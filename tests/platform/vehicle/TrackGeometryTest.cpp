/*
 * Follows a track from JSON text to usable geometry: parsing fills a TrackDesc, Validate checks
 * it, TrackGeometry::Build samples the centre line, and the queries and meshes read those samples.
 * Expected values come mostly from shapes with exact formulas, namely an oval, circles and
 * straight lines, so tolerances are small. The sign rules run through all of it: right of a road
 * heading +X is +Z, lateral offsets are positive to the right, and curvature is positive in left
 * turns. The oval is loaded from its content file once and shared read-only, while other tests
 * build their own tracks. The last test applies length, width and radius limits to the track files
 * on disk.
 */
#include "platform/vehicle/TrackGeometry.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

namespace brim {
namespace {

constexpr float kPi = 3.14159265358979f;
// content/tracks/test_oval.json: two 600 m straights joined by semicircles of radius 400/pi,
// starting in the middle of the straight at z = -R, heading +X, turning right.
constexpr float kOvalStraight = 600.0f;
constexpr float kOvalRadius = 400.0f / kPi;
// Each semicircle is pi * R = 400 m long, so a lap is 2 * 600 + 2 * 400 = 2000 m. By distance, the
// corners lie at 300 to 700 and 1300 to 1700.
constexpr float kOvalLength = 2.0f * kOvalStraight + 2.0f * kPi * kOvalRadius;

std::string TracksDir() { return std::string(BRIM_CONTENT_DIR) + "/tracks"; }

// Fields not set here keep the defaults of TrackDesc. Tests that need banking or another wall
// height change the returned value before building.
TrackDesc Desc(std::vector<glm::vec3> pts, bool closed, float width = 14.0f) {
  TrackDesc d;
  d.name = "test";
  d.points = std::move(pts);
  d.closed = closed;
  d.width = width;
  return d;
}

// A circle of radius r around c; left = counter-clockwise seen from above (left turns).
std::vector<glm::vec3> Circle(float r, bool left, glm::vec3 c = glm::vec3(0.0f)) {
  // Roughly one point every 5 m, but at least 24 so that small circles stay round: radius 60 gives
  // 75 points, while radius 5 would give 6 and is raised to 24.
  const int n = std::max(24, static_cast<int>(2.0f * kPi * r / 5.0f));
  std::vector<glm::vec3> pts;
  for (int i = 0; i < n; ++i) {
    const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(n);
    // At angle 0 the point is (r, 0, 0). Moving towards +Z from there has the centre on the right,
    // so a left-hand circle needs z negated. The first point is not repeated at the end; the
    // closed flag joins the loop.
    pts.push_back(c + glm::vec3(r * std::cos(a), 0.0f, (left ? -1.0f : 1.0f) * r * std::sin(a)));
  }
  return pts;
}

// Spaces n points evenly along +X, both ends included: length 100 with n = 5 gives 0, 25, 50, 75,
// 100. n must be at least 2, because the step divides by n - 1.
std::vector<glm::vec3> Line(float length, int n = 5) {
  std::vector<glm::vec3> pts;
  for (int i = 0; i < n; ++i) pts.emplace_back(length * static_cast<float>(i) / (n - 1), 0.0f, 0.0f);
  return pts;
}

// For descriptions that are meant to be valid. EXPECT is used because the ASSERT macros need a
// void function; with no geometry to return, a failure prints the field and reason and then aborts
// the whole test program.
TrackGeometry MustBuild(const TrackDesc& d) {
  TrackError e;
  auto g = TrackGeometry::Build(d, &e);
  EXPECT_TRUE(g.has_value()) << e.field << ": " << e.reason;
  if (!g) std::abort();
  return *g;
}

class OvalTrack : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, so the file is loaded and sampled a single time.
  // The tests get only a const reference and cannot affect one another through it.
  static void SetUpTestSuite() {
    TrackDesc d;
    TrackError e;
    ASSERT_TRUE(LoadTrackFile(TracksDir() + "/test_oval.json", d, e)) << e.reason;
    auto g = TrackGeometry::Build(d, &e);
    ASSERT_TRUE(g.has_value()) << e.reason;
    oval_ = new TrackGeometry(*g);
  }
  static void TearDownTestSuite() {
    // The suite owns the heap copy made in SetUpTestSuite. It is released after the last test of
    // the suite has run.
    delete oval_;
    oval_ = nullptr;
  }
  static const TrackGeometry& oval() { return *oval_; }
  static TrackGeometry* oval_;
};
TrackGeometry* OvalTrack::oval_ = nullptr;

// --- validation ----------------------------------------------------------------------------

struct InvalidCase {
  // One broken description and the error it must cause: field has to match exactly, while
  // reasonHas need only occur somewhere in the reason.
  const char* label;
  std::function<TrackDesc()> make;
  const char* field;
  const char* reasonHas;
};

TEST(TrackValidate, RejectsBrokenDescriptions) {
  // Each shape breaks one rule. The open line crosses its first leg at x = 100; the parallel pass
  // ends 10 m from its own start although the road is 14 m wide; a radius of 5 m is below the half
  // width of 7 m; the steep line rises 40 m over 10 m.
  const InvalidCase cases[] = {
      {"two points", [] { return Desc({{0, 0, 0}, {100, 0, 0}}, false); }, "points", "at least 3"},
      {"width zero", [] { return Desc(Line(100), false, 0.0f); }, "width", ""},
      {"width negative", [] { return Desc(Line(100), false, -1.0f); }, "width", ""},
      {"width NaN", [] { return Desc(Line(100), false, std::nanf("")); }, "width", ""},
      {"figure eight",
       [] {
         std::vector<glm::vec3> pts;
         for (int i = 0; i < 32; ++i) {
           const float t = 2.0f * kPi * static_cast<float>(i) / 32.0f;
           // Points 0 and 16 both fall on x = 500, z = 300, since both sines vanish at t = 0 and t
           // = pi. That is the crossing the reason has to name.
           pts.emplace_back(500.0f + 200.0f * std::sin(t), 0.0f, 300.0f + 100.0f * std::sin(2.0f * t));
         }
         return Desc(pts, true);
       },
       "points", "crosses itself near (500, 300)"},
      {"open line crossing",
       [] { return Desc({{0, 0, 0}, {200, 0, 0}, {200, 0, 200}, {100, 0, 200}, {100, 0, -100}}, false); },
       "points", "crosses itself"},
      {"parallel pass too close",
       [] { return Desc({{0, 0, 0}, {300, 0, 0}, {330, 0, 30}, {300, 0, 60}, {0, 0, 10}}, false); },
       "points", "runs into itself"},
      {"corner tighter than the road",
       [] { return Desc(Circle(5.0f, true), true, 14.0f); }, "points", "tighter than half the road"},
      {"repeated point", [] { return Desc({{0, 0, 0}, {50, 0, 0}, {50, 0, 0}, {100, 0, 0}}, false); },
       "points", "same place"},
      {"wall height negative",
       [] {
         // Zero is a valid height that means no walls, so the rejected value has to be negative.
         TrackDesc d = Desc(Line(100), false);
         d.wallHeight = -1.0f;
         return d;
       },
       "wallHeight", ""},
      {"too steep", [] { return Desc({{0, 0, 0}, {50, 0, 0}, {60, 40, 0}, {70, 80, 0}}, false); }, "points",
       "steeper"},
  };
  for (const InvalidCase& c : cases) {
    SCOPED_TRACE(c.label);
    const TrackDesc d = c.make();
    auto e = Validate(d);
    // Validate returns an error when something is wrong and an empty optional when the track is
    // fine. This has to be an ASSERT because the next lines dereference the result.
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->field, c.field);
    EXPECT_NE(e->reason.find(c.reasonHas), std::string::npos) << e->reason;
    // Build must refuse the same description by itself and blame the same field, so callers need
    // not run Validate first.
    TrackError built;
    EXPECT_FALSE(TrackGeometry::Build(d, &built).has_value());
    EXPECT_EQ(built.field, c.field);
    EXPECT_FALSE(TrackGeometry::Build(d).has_value());  // no error sink: still no crash
  }
}

TEST(TrackValidate, AcceptsRepeatedClosingPoint) {
  std::vector<glm::vec3> pts = Circle(60.0f, true);
  const TrackGeometry plain = MustBuild(Desc(pts, true));
  // Two equal neighbouring points are an error elsewhere in the list, but a closed track may end
  // on its first point. The extra point must not change the length.
  pts.push_back(pts.front());
  const TrackGeometry repeated = MustBuild(Desc(pts, true));
  EXPECT_NEAR(repeated.length(), plain.length(), 1e-3f);
}

// --- parsing ---------------------------------------------------------------------------------

TEST(TrackParse, ReadsAllFields) {
  const auto j = nlohmann::json::parse(R"({"name": "Quay", "closed": true, "width": 16, "banking": 4.5,
      "wallHeight": 0.8, "points": [[0, 0], [100, 2, 0], [100, 50]]})");
  TrackDesc d;
  TrackError e;
  ASSERT_TRUE(ParseTrack(j, d, e)) << e.field << ": " << e.reason;
  EXPECT_EQ(d.name, "Quay");
  EXPECT_TRUE(d.closed);
  EXPECT_FLOAT_EQ(d.width, 16.0f);
  EXPECT_FLOAT_EQ(d.banking_deg, 4.5f);
  EXPECT_FLOAT_EQ(d.wallHeight, 0.8f);
  ASSERT_EQ(d.points.size(), 3u);
  EXPECT_EQ(d.points[1], glm::vec3(100, 2, 0));
  EXPECT_EQ(d.points[2], glm::vec3(100, 0, 50));  // [x, z] is on the ground
  // The JSON does not mention the sample spacing, so this is the default that parsing leaves in
  // place.
  EXPECT_FLOAT_EQ(d.sampleSpacing, 2.0f);
}

TEST(TrackParse, NamesTheBadField) {
  // A valid track. Each case below changes or removes one key, so the error can only come from
  // that key.
  const char* base = R"({"name": "x", "closed": false, "width": 14, "points": [[0, 0], [50, 0], [100, 0]]})";
  struct Case {
    const char* label;
    const char* key;
    const char* value;  // JSON to set at key; nullptr removes the key
    const char* field;
    const char* reasonHas;
  } cases[] = {
      {"unknown field", "colour", "\"red\"", "colour", "unknown"},
      {"width as text", "width", "\"wide\"", "width", "number"},
      {"closed as number", "closed", "1", "closed", "true or false"},
      {"name as number", "name", "7", "name", "string"},
      {"banking as bool", "banking", "true", "banking", "number"},
      {"points not array", "points", "{}", "points", "array"},
      {"point too short", "points", "[[0, 0], [1], [2, 2]]", "points", "point 1"},
      {"point with text", "points", "[[0, 0], [1, \"a\"], [2, 2]]", "points", "point 1"},
      {"point out of range", "points", "[[0, 0], [1e300, 0], [2, 2]]", "points", "point 1"},
      {"missing width", "width", nullptr, "width", "missing"},
      {"missing points", "points", nullptr, "points", "missing"},
  };
  // Point numbers in the messages count from 0, so "point 1" is the second entry. The out-of-range
  // case uses 1e300, which is a valid JSON number but far beyond what a float can hold.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    nlohmann::json j = nlohmann::json::parse(base);
    // The value is parsed as JSON, so "1" becomes a number and "\"wide\"" a string. Assigning
    // through the key replaces an existing entry or, for colour, adds a new one.
    if (c.value) j[c.key] = nlohmann::json::parse(c.value);
    else j.erase(c.key);
    TrackDesc d;
    d.name = "untouched";
    TrackError e;
    EXPECT_FALSE(ParseTrack(j, d, e));
    EXPECT_EQ(e.field, c.field);
    EXPECT_NE(e.reason.find(c.reasonHas), std::string::npos) << e.reason;
    EXPECT_EQ(d.name, "untouched");  // a failed parse leaves the output alone
  }
  TrackDesc d;
  TrackError e;
  // The top level must be an object; an array is refused as a whole.
  EXPECT_FALSE(ParseTrack(nlohmann::json::array(), d, e));
}

TEST(TrackParse, FileErrorsNameTheFile) {
  const std::string dir = ::testing::TempDir();
  const std::string broken = dir + "/broken_track.json";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before LoadTrackFile opens it. The text stops in the middle of a word, so it is not valid
  // JSON.
  std::ofstream(broken) << R"({"name": "x", "closed": tru)";
  const std::string missing = dir + "/no_such_track.json";
  for (const std::string& path : {broken, missing}) {
    TrackDesc d;
    TrackError e;
    EXPECT_FALSE(LoadTrackFile(path, d, e));
    EXPECT_NE(e.reason.find(path), std::string::npos) << e.reason;
  }
  std::remove(broken.c_str());
}

// --- centre line -------------------------------------------------------------------------------

TEST_F(OvalTrack, LengthMatchesTheAnalyticOval) {
  EXPECT_NEAR(oval().length(), kOvalLength, 0.01f * kOvalLength);
  EXPECT_TRUE(oval().closed());
  EXPECT_FLOAT_EQ(oval().width(), 14.0f);
  const auto& s = oval().samples();
  // About 2000 m at 2 m spacing gives around 1000 samples. The last one sits at s = length and
  // repeats the position of the first, so a loop has one more sample than it has gaps.
  ASSERT_GT(s.size(), 900u);
  EXPECT_NEAR(oval().spacing(), 2.0f, 0.01f);
  EXPECT_FLOAT_EQ(s.front().s, 0.0f);
  EXPECT_FLOAT_EQ(s.back().s, oval().length());
  EXPECT_EQ(s.back().pos, s.front().pos);  // the loop closes on itself
  for (size_t i = 1; i < s.size(); ++i) {
    // On a radius of about 127 m, a 2 m arc and its chord differ by far less than a millimetre, so
    // the straight distance can stand in for the spacing.
    const float chord = glm::length(s[i].pos - s[i - 1].pos);
    ASSERT_NEAR(chord, oval().spacing(), 0.02f) << "sample " << i;
  }
}

TEST_F(OvalTrack, ProjectFindsArcLengthAndLateral) {
  const float R = kOvalRadius, half = kOvalStraight * 0.5f;
  // Half a straight plus half a semicircle: 300 + 200 = 500 m. The oval turns right, so the inside
  // of the corner has positive lateral and the outside negative.
  const float quarter = half + R * kPi * 0.5f;  // apex of the first semicircle
  struct Case {
    const char* label;
    glm::vec3 p;
    float s, lateral;
  } cases[] = {
      {"on the straight", {100, 0, -R}, 100, 0},
      {"right of the straight", {100, 0, -R + 3}, 100, 3},
      {"left of the straight", {100, 5, -R - 5}, 100, -5},  // height is ignored
      {"on the apex", {half + R, 0, 0}, quarter, 0},
      {"outside the apex", {half + R + 4, 0, 0}, quarter, -4},
      {"inside the apex", {half + R - 4, 0, 0}, quarter, 4},
      {"back straight", {-200, 0, R}, kOvalLength * 0.5f + 200, 0},
      {"just before the line", {-1, 0, -R}, kOvalLength - 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    float lat = 99;
    // A hint of -1 asks for a search of the whole track. The result is the reference for the
    // hinted calls below.
    const float s = oval().Project(c.p, -1, &lat);
    EXPECT_NEAR(s, c.s, 0.5f);
    EXPECT_NEAR(lat, c.lateral, 0.05f);
    // A nearby hint gives the same answer; a hint far off falls back to the full search.
    for (float hint : {c.s - 5.0f, c.s + 5.0f, c.s + 700.0f}) {
      // Hints may lie beyond one lap: for the point at 1999 m, the hint 5 m ahead is 2004.
      const float sh = oval().Project(c.p, hint < 0 ? hint + kOvalLength : hint);
      EXPECT_NEAR(sh, s, 1e-3f) << "hint " << hint;
    }
  }
}

TEST(TrackSampling, SampleAtWrapsOnClosedAndClampsOnOpen) {
  const TrackGeometry loop = MustBuild(Desc(Circle(80.0f, true), true));
  const float L = loop.length();
  struct Case {
    float s, same;
  } wraps[] = {{L + 10, 10}, {-10, L - 10}, {3 * L + 1, 1}, {L, 0}};
  // Any distance, negative or several laps long, is brought back into one lap: 3 * L + 1 becomes 1
  // and -10 becomes L - 10. The sample's own s must be the wrapped value too, not the one passed
  // in.
  for (const Case& c : wraps) {
    EXPECT_LT(glm::length(loop.SampleAt(c.s).pos - loop.SampleAt(c.same).pos), 1e-2f) << c.s;
    EXPECT_NEAR(loop.SampleAt(c.s).s, c.same == L ? 0 : c.same, 1e-2f);
  }

  const TrackGeometry line = MustBuild(Desc(Line(100), false));
  EXPECT_NEAR(line.length(), 100.0f, 1e-3f);
  struct OpenCase {
    float s;
    glm::vec3 pos;
  } clamps[] = {{-5, {0, 0, 0}}, {0, {0, 0, 0}}, {37.3f, {37.3f, 0, 0}}, {100, {100, 0, 0}}, {500, {100, 0, 0}}};
  // Out-of-range distances stop at the nearest end, so 500 gives the point at 100. Direction
  // vectors are checked there as well, since they must stay usable at the ends.
  for (const OpenCase& c : clamps) {
    const TrackSample t = line.SampleAt(c.s);
    EXPECT_LT(glm::length(t.pos - c.pos), 1e-3f) << c.s;
    EXPECT_LT(glm::length(t.tangent - glm::vec3(1, 0, 0)), 1e-4f);
    EXPECT_LT(glm::length(t.right - glm::vec3(0, 0, 1)), 1e-4f);  // right of +X is +Z
    EXPECT_LT(glm::length(t.normal - glm::vec3(0, 1, 0)), 1e-4f);
  }
}

TEST(TrackSampling, CircleCurvatureIsOneOverRadius) {
  for (float r : {20.0f, 60.0f, 250.0f}) {
    for (bool left : {true, false}) {
      SCOPED_TRACE(::testing::Message() << "radius " << r << (left ? " left" : " right"));
      const TrackGeometry g = MustBuild(Desc(Circle(r, left), true, 12.0f));
      EXPECT_NEAR(g.length(), 2.0f * kPi * r, 0.002f * 2.0f * kPi * r);
      const float sign = left ? 1.0f : -1.0f;  // left turns are positive
      // The tolerance is 2 percent of the expected value: at radius 20 the curvature must be 0.05
      // within 0.001 at every sample.
      for (const TrackSample& s : g.samples()) ASSERT_NEAR(s.curvature * sign, 1.0f / r, 0.02f / r) << s.s;
      EXPECT_NEAR(g.MinRadius(), r, 0.03f * r);
      // CurvatureAhead reports a magnitude, so right-hand circles are expected to give positive 1
      // / r as well.
      EXPECT_NEAR(g.CurvatureAhead(10, 50), 1.0f / r, 0.02f / r);
    }
  }
}

// The result is the sharpest curvature in the stretch ahead. From 100 m, looking 300 m on reaches
// 400, past the corner entry at 300. From 1950, looking 100 m on wraps to 50 and stays on the
// straight. From 1650, the second corner still runs until 1700.
TEST_F(OvalTrack, CurvatureAheadSeesTheNextCorner) {
  const float k = 1.0f / kOvalRadius;
  struct Case {
    float s, distance, lo, hi;
  } cases[] = {
      {0, 100, 0, 0.002f},                         // straight ahead
      {100, 300, 0.9f * k, 1.3f * k},              // reaches into the semicircle
      {kOvalLength - 50, 100, 0, 0.002f},          // wraps over the start line onto the straight
      {kOvalLength - 350, 100, 0.9f * k, 1.3f * k},  // second semicircle
  };
  for (const Case& c : cases) {
    const float got = oval().CurvatureAhead(c.s, c.distance);
    EXPECT_GE(got, c.lo) << c.s;
    EXPECT_LE(got, c.hi) << c.s;
  }
}

// --- meshes and placement ----------------------------------------------------------------------

void ExpectFacesFollowNormals(const GeomMesh& m) {
  // A failed ASSERT here returns only from this helper; the calling test is marked as failed but
  // carries on.
  ASSERT_EQ(m.positions.size(), m.normals.size());
  ASSERT_EQ(m.positions.size(), m.uvs.size());
  ASSERT_EQ(m.indices.size() % 3, 0u);
  for (size_t i = 0; i < m.indices.size(); i += 3) {
    const uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
    // Indices are checked before they are used to read positions.
    ASSERT_LT(std::max({a, b, c}), m.positions.size());
    // The cross product of two edges points to the side the winding faces. A positive dot product
    // with the vertex normal means both agree, and the strict comparison also rejects triangles
    // with no area.
    const glm::vec3 face = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
    ASSERT_GT(glm::dot(face, m.normals[a]), 0.0f) << "triangle " << i / 3;
  }
}

TEST_F(OvalTrack, RoadMeshIsARibbonFacingUp) {
  const GeomMesh m = oval().RoadMesh();
  const auto& s = oval().samples();
  // Two vertices per sample, one on each edge of the road. Each gap between samples is filled with
  // two triangles, hence six indices.
  ASSERT_EQ(m.positions.size(), 2 * s.size());
  EXPECT_EQ(m.indices.size(), 6 * (s.size() - 1));
  ExpectFacesFollowNormals(m);
  for (size_t i = 0; i < s.size(); ++i) {
    ASSERT_NEAR(glm::length(m.positions[2 * i] - m.positions[2 * i + 1]), 14.0f, 1e-3f);
    ASSERT_GT(m.normals[2 * i].y, 0.999f);
    // The texture repeats once per road width of distance, 14 m here, so it keeps its proportions
    // along the road.
    ASSERT_FLOAT_EQ(m.uvs[2 * i].y, s[i].s / 14.0f);
  }
  for (size_t i = 0; i < m.indices.size(); i += 3) {
    const glm::vec3 face = glm::cross(m.positions[m.indices[i + 1]] - m.positions[m.indices[i]],
                                      m.positions[m.indices[i + 2]] - m.positions[m.indices[i]]);
    ASSERT_GT(face.y, 0.0f);
  }
}

TEST(TrackMesh, BankedCornerLeansIn) {
  for (bool left : {true, false}) {
    TrackDesc d = Desc(Circle(60.0f, left), true, 14.0f);
    d.banking_deg = 8.0f;
    const TrackGeometry g = MustBuild(d);
    const GeomMesh road = g.RoadMesh();
    ExpectFacesFollowNormals(road);
    ExpectFacesFollowNormals(g.WallMesh());
    ExpectFacesFollowNormals(g.LaneMarkingMesh());
    const TrackSample s = g.SampleAt(100);
    // The circle is centred on the origin, so the direction to the centre is the reversed
    // horizontal position. A road leaning into the corner tilts its normal that way by the banking
    // angle.
    const glm::vec3 toCentre = -glm::normalize(glm::vec3(s.pos.x, 0, s.pos.z));
    EXPECT_NEAR(std::asin(glm::dot(s.normal, toCentre)), glm::radians(8.0f), 1e-3f);
    // The outer edge is on the right in a left turn and on the left in a right turn, hence the
    // sign. At 8 degrees it rises 7 * sin(8°), about 0.97 m, just above the limit of 0.9.
    const float outerY = s.pos.y + glm::dot(s.right, glm::vec3(0, 1, 0)) * (left ? 7.0f : -7.0f);
    EXPECT_GT(outerY, s.pos.y + 0.9f);  // the outer edge is raised
  }
}

TEST_F(OvalTrack, WallsLineBothEdges) {
  const auto walls = oval().WallSegments();
  const auto& s = oval().samples();
  ASSERT_EQ(walls.size(), 2 * (s.size() - 1));  // a circuit has no end caps
  // Distance from the centre line to the inner face of a wall. Taking half the wall's thickness
  // off the lateral offset of its centre must give the same number.
  const float inner = 7.0f + TrackGeometry::kWallMargin;
  for (const WallSegment& w : walls) {
    float lat = 0;
    oval().Project(w.center, w.s, &lat);
    ASSERT_NEAR(std::fabs(lat) - w.halfExtents.x, inner, 0.05f);
    ASSERT_EQ(lat > 0 ? 1 : -1, w.side);
    // Centre and half height are both 0.6, so the walls are 1.2 m tall and stand on the ground.
    ASSERT_NEAR(w.center.y, 0.6f, 1e-3f);
    ASSERT_NEAR(w.halfExtents.y, 0.6f, 1e-6f);
    // Each box is longer than the gap between samples, so neighbouring boxes overlap and leave no
    // opening.
    ASSERT_GT(w.halfExtents.z, oval().spacing() * 0.5f);
    // The box's long axis runs along the road.
    const glm::vec3 along = w.rotation * glm::vec3(0, 0, 1);
    ASSERT_GT(std::fabs(glm::dot(along, oval().SampleAt(w.s).tangent)), 0.99f);
  }
  ExpectFacesFollowNormals(oval().WallMesh());
}

TEST(TrackMesh, OpenTrackWallsHaveEndCapsAndZeroHeightMeansNone) {
  TrackDesc d = Desc(Line(200), false);
  const TrackGeometry g = MustBuild(d);
  const auto walls = g.WallSegments();
  // Side 0 marks an end cap, and an open track has one beyond each end. Walls along the road carry
  // 1 on the right and -1 on the left.
  ASSERT_EQ(std::count_if(walls.begin(), walls.end(), [](const WallSegment& w) { return w.side == 0; }), 2);
  for (const WallSegment& w : walls)
    if (w.side == 0) {
      EXPECT_TRUE(w.center.x < 0.0f || w.center.x > 200.0f) << w.center.x;  // off the road
    }
  d.wallHeight = 0.0f;
  const TrackGeometry bare = MustBuild(d);
  EXPECT_TRUE(bare.WallSegments().empty());
  EXPECT_TRUE(bare.WallMesh().positions.empty());
}

TEST_F(OvalTrack, LaneMarkingsSitJustAboveTheRoad) {
  const GeomMesh m = oval().LaneMarkingMesh();
  ASSERT_FALSE(m.positions.empty());
  ExpectFacesFollowNormals(m);
  for (const glm::vec3& p : m.positions) ASSERT_NEAR(p.y, TrackGeometry::kMarkingLift, 1e-4f);
  // Painted length = area / line width: solid edges along both sides, the centre dashed
  // (3 m painted in every 9 m).
  float centre = 0, edges = 0, hint = -1;
  for (size_t i = 0; i < m.indices.size(); i += 3) {
    const glm::vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]],
                    c = m.positions[m.indices[i + 2]];
    const float area = 0.5f * glm::length(glm::cross(b - a, c - a));
    float lat = 0;
    // The previous triangle's distance serves as the next hint, which keeps the search local. The
    // lateral offset then sorts the triangle: within 1 m of the middle it counts as the dashed
    // line, otherwise as an edge.
    hint = oval().Project((a + b + c) / 3.0f, hint, &lat);  // strips run along the road
    ASSERT_LT(std::fabs(lat), 7.0f);
    (std::fabs(lat) < 1.0f ? centre : edges) += area / 0.15f;
  }
  // Two solid edges add up to twice the lap, about 4000 m. The dashes cover 3 m in every 9, a
  // third of the lap or about 667 m.
  EXPECT_NEAR(edges, 2.0f * oval().length(), 0.01f * oval().length());
  EXPECT_NEAR(centre, oval().length() / 3.0f, 0.01f * oval().length());
}

// The placed object's local +Z points along the road and +Y up, which leaves local +X pointing to
// the left of the road.
TEST_F(OvalTrack, PlaceAlongFacesTheTangent) {
  const Placement p = oval().PlaceAlong(100, 3);
  EXPECT_LT(glm::length(p.position - glm::vec3(100, 0, -kOvalRadius + 3)), 0.05f);
  EXPECT_LT(glm::length(p.rotation * glm::vec3(0, 0, 1) - glm::vec3(1, 0, 0)), 1e-3f);   // forward
  EXPECT_LT(glm::length(p.rotation * glm::vec3(1, 0, 0) - glm::vec3(0, 0, -1)), 1e-3f);  // up x forward
  EXPECT_LT(glm::length(p.rotation * glm::vec3(0, 1, 0) - glm::vec3(0, 1, 0)), 1e-3f);   // up
  // Wraps like SampleAt.
  const Placement q = oval().PlaceAlong(100 + oval().length(), 3);
  EXPECT_LT(glm::length(q.position - p.position), 1e-2f);
}

TEST_F(OvalTrack, GroundCoversTheTrackWithMargin) {
  const GroundRect g = oval().Ground(20.0f);
  // From the centre line outward: half the road, the gap to the wall, the wall itself and the
  // requested margin. The rect is two-dimensional, so min.y and max.y hold world z, while the
  // separate y is the ground height.
  const float reach = 7.0f + TrackGeometry::kWallMargin + TrackGeometry::kWallThickness + 20.0f;
  EXPECT_NEAR(g.min.x, -kOvalStraight * 0.5f - kOvalRadius - reach, 0.5f);
  EXPECT_NEAR(g.max.x, kOvalStraight * 0.5f + kOvalRadius + reach, 0.5f);
  EXPECT_NEAR(g.min.y, -kOvalRadius - reach, 0.5f);
  EXPECT_NEAR(g.max.y, kOvalRadius + reach, 0.5f);
  EXPECT_FLOAT_EQ(g.y, 0.0f);
}

// A loop divides its length by n, because a station at the end would coincide with the first. An
// open track divides by n - 1 and uses both ends, so 300 m with four stations gives steps of 100.
// One station sits at the start, and zero or fewer give an empty list.
TEST(TrackStations, EvenlySpaced) {
  const TrackGeometry loop = MustBuild(Desc(Circle(80.0f, true), true));
  const TrackGeometry line = MustBuild(Desc(Line(300), false));
  struct Case {
    const TrackGeometry* g;
    int n;
    std::vector<float> want;
  } cases[] = {
      {&loop, 4, {0, loop.length() / 4, loop.length() / 2, loop.length() * 3 / 4}},
      {&line, 4, {0, 100, 200, 300}},
      {&line, 1, {0}},
      {&loop, 0, {}},
      {&line, -3, {}},
  };
  for (const Case& c : cases) {
    const std::vector<float> got = c.g->EvenStations(c.n);
    ASSERT_EQ(got.size(), c.want.size()) << c.n;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.want[i], 1e-3f);
  }
}

// --- shipped content -----------------------------------------------------------------------------

TEST(TrackContent, EveryShippedTrackIsDrivable) {
  // The limits for one track: lengths and radius in metres, with minRadius a lower bound only.
  struct Expect {
    bool closed;
    float minLength, maxLength, minRadius;
    float width = 0;  // 0: any width from 12 to 20
  };
  // What each race needs of its track.
  const std::map<std::string, Expect> races = {
      {"race0_", {false, 700, 900, 100}},      // tutorial sprint, gentle
      {"race1_", {true, 1300, 1700, 25}},      // time trial
      {"race2_", {true, 1800, 2200, 25}},      // circuit
      {"race3_", {true, 1300, 1700, 25}},      // elimination
      {"race4_", {true, 2200, 2800, 25}},      // rival boss, technical
      {"race5_", {true, 1000, 1400, 15}},      // drift: tight corners allowed
      {"race6_", {false, 750, 850, 5000, 16}},  // drag strip, straight
      {"race7_", {false, 2700, 3300, 250, 20}},  // highway sweepers
      {"race8_", {false, 1800, 2200, 25}},     // checkpoint rush
      {"race9_", {true, 2700, 3300, 25}},      // final boss
      {"test_oval", {true, 1980, 2020, 100, 14}},
  };
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(TracksDir()))
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  // Directory order is unspecified, so sorting keeps the printed table and the order of failures
  // the same on every run.
  std::sort(files.begin(), files.end());
  std::map<std::string, int> seen;
  for (const std::filesystem::path& path : files) {
    const std::string file = path.filename().string();
    SCOPED_TRACE(file);
    TrackDesc d;
    TrackError e;
    ASSERT_TRUE(LoadTrackFile(path.string(), d, e)) << e.field << ": " << e.reason;
    auto err = Validate(d);
    ASSERT_FALSE(err.has_value()) << err->field << ": " << err->reason;
    auto g = TrackGeometry::Build(d, &e);
    ASSERT_TRUE(g.has_value());
    std::printf("  %-36s %-6s %7.0f m  min radius %6.1f m  width %4.1f m\n", file.c_str(),
                d.closed ? "closed" : "open", g->length(), g->MinRadius(), d.width);
    EXPECT_FALSE(d.name.empty());
    EXPECT_GE(d.width, 12.0f);
    EXPECT_LE(d.width, 20.0f);
    // rfind with position 0 can match only at the start, which makes this a prefix test. Names
    // starting with c get broad limits and skip the race table.
    if (file.rfind("c", 0) == 0) {
      // Chapters 2 to 5, made by the authoring tool: sprints to highways, hairpins allowed.
      EXPECT_GE(g->length(), 800.0f);
      EXPECT_LE(g->length(), 3600.0f);
      EXPECT_GE(g->MinRadius(), 12.0f);
      continue;
    }
    // The keys include the underscore, so "race1_" cannot match a file whose name starts with
    // race10.
    auto it = std::find_if(races.begin(), races.end(),
                           [&](const auto& r) { return file.rfind(r.first, 0) == 0; });
    ASSERT_NE(it, races.end()) << "track file for no known race";
    ++seen[it->first];
    const Expect& x = it->second;
    EXPECT_EQ(d.closed, x.closed);
    EXPECT_GE(g->length(), x.minLength);
    EXPECT_LE(g->length(), x.maxLength);
    EXPECT_GE(g->MinRadius(), x.minRadius);
    if (x.width > 0) {
      EXPECT_FLOAT_EQ(d.width, x.width);
    }
  }
  // Every entry must have matched exactly one file. A race without a file reads as 0 and fails,
  // and so does a second file with the same prefix.
  for (const auto& r : races) EXPECT_EQ(seen[r.first], 1) << r.first;
}

}  // namespace
}  // namespace brim
