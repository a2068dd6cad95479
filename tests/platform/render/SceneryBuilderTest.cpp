// Roadside scenery per setting: each setting dresses the same road differently, everything it
// builds is valid geometry, and nothing that stands at road height stands on the road.
#include "platform/render/SceneryBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "platform/vehicle/TrackGeometry.h"

namespace brim {
namespace {

TrackGeometry Oval() {
  TrackDesc d;
  TrackError e;
  EXPECT_TRUE(LoadTrackFile(std::string(BRIM_CONTENT_DIR) + "/tracks/test_oval.json", d, e)) << e.reason;
  auto g = TrackGeometry::Build(d, &e);
  EXPECT_TRUE(g.has_value()) << e.reason;
  return *g;
}

TEST(SceneryBuilder, EachSettingDressesTheRoadItsOwnWayAndKeepsOffIt) {
  const TrackGeometry t = Oval();
  const float road = t.width() * 0.5f;
  std::set<size_t> counts;
  for (const char* setting : {"", "neon", "harbor", "industrial", "desert", "mountain"}) {
    SCOPED_TRACE(std::string("setting '") + setting + "'");
    const auto chunks = SceneryBuilder::Build(t, {0.3f, 0.3f, 0.3f, 1.0f}, setting);
    ASSERT_GE(chunks.size(), 3u);
    size_t vertices = 0;
    int onRoad = 0;
    // The last two chunks are the skyline and the apron, which lie far off or under the road.
    for (size_t c = 0; c + 2 < chunks.size(); ++c)
      for (const MeshGeometry* m : {&chunks[c].lit, &chunks[c].glow}) {
        std::string error;
        if (m->positions.empty()) continue;  // a stretch with nothing of that kind
        ASSERT_TRUE(m->Validate(&error)) << error;
        vertices += m->vertexCount();
        for (const glm::vec3& p : m->positions) {
          float lateral = 0.0f;
          const float s = t.Project(p, -1.0f, &lateral);
          if (std::fabs(lateral) < road && p.y < t.SampleAt(s).pos.y + 3.0f) ++onRoad;
        }
      }
    EXPECT_GT(vertices, 500u) << "the roadside is dressed";
    EXPECT_EQ(onRoad, 0);
    EXPECT_FALSE(chunks[chunks.size() - 2].lit.positions.empty()) << "a skyline";
    counts.insert(vertices);
  }
  EXPECT_EQ(counts.size(), 6u) << "every setting builds something of its own";
}

// Lamp heads hang over the road's edge at about 7 m; the open country has none.
TEST(SceneryBuilder, StreetsHaveLampsAndTheOpenCountryNone) {
  const TrackGeometry t = Oval();
  const float edge = t.width() * 0.5f + TrackGeometry::kWallMargin + TrackGeometry::kWallThickness;
  for (const char* setting : {"", "neon", "harbor", "industrial", "desert", "mountain"}) {
    SCOPED_TRACE(std::string("setting '") + setting + "'");
    const auto chunks = SceneryBuilder::Build(t, {0.3f, 0.3f, 0.3f, 1.0f}, setting);
    int heads = 0;
    for (size_t c = 0; c + 2 < chunks.size(); ++c)
      for (const glm::vec3& p : chunks[c].glow.positions) {
        float lateral = 0.0f;
        const float s = t.Project(p, -1.0f, &lateral);
        const float above = p.y - t.SampleAt(s).pos.y;
        if (std::fabs(lateral) < edge && above > 6.0f && above < 8.0f) ++heads;
      }
    const std::string name = setting;
    if (name == "desert" || name == "mountain") EXPECT_EQ(heads, 0);
    else EXPECT_GT(heads, 8 * 10) << "a lamp every few dozen metres round the lap";
  }
}

}  // namespace
}  // namespace brim
