#pragma once
// Roadside scenery for a track, made by the renderer alone (game code never sees it): blocks
// of buildings set back from the road with lit window bands, street lamps behind the walls, and
// a ground apron from the track's ground out to the horizon. Everything is cut into chunks
// along the track so the renderer culls what the camera cannot see. The same track always
// gives the same scenery.
#include <glm/vec4.hpp>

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
  // groundColour tints the apron so it continues the track's own ground.
  static std::vector<SceneryChunk> Build(const TrackGeometry& track, const glm::vec4& groundColour);
  // Nothing is placed closer to any part of the road than this (metres from its edge).
  static constexpr float kClearance = 2.5f;
};

}  // namespace brim
