#pragma once
// Roadside scenery for a track, made by the renderer alone (game code never sees it): what the
// track's setting puts along the road (buildings with lit windows, containers, sheds, rocks,
// pines), street lamps behind the walls where there are streets, a skyline, and a ground apron
// from the track's ground out to the horizon. Everything is cut into chunks
// along the track so the renderer culls what the camera cannot see. The same track always
// gives the same scenery.
#include <glm/vec4.hpp>

#include <string>
#include <vector>

#include "platform/render/MeshGeometry.h"

namespace brim {

class TrackGeometry;

struct SceneryChunk {
  MeshGeometry lit;    // buildings, posts, apron: shaded by the sun
  MeshGeometry glow;   // windows and lamp heads: unlit
};

class SceneryBuilder {
 public:
  // groundColour tints the apron so it continues the track's own ground. The setting picks
  // what stands along the road and on the horizon: "neon" (taller towers with neon signs),
  // "harbor" (containers, warehouses, quay cranes), "industrial" (sheds, chimneys, tanks),
  // "desert" (rocks, cacti, mesas), "mountain" (pines, rocks, peaks); anything else is the city.
  static std::vector<SceneryChunk> Build(const TrackGeometry& track, const glm::vec4& groundColour,
                                         const std::string& setting = "");
  // Nothing is placed closer to any part of the road than this (metres from its edge).
  static constexpr float kClearance = 2.5f;
};

}  // namespace brim
