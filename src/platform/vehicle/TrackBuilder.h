#pragma once
// Turns a track description into scene objects: under the track object, "Road" (mesh
// collider and mesh), "LaneMarkings" (mesh), "Walls" (box colliders and mesh) and "Ground"
// (a box under the whole track and its mesh), plus the RacingLine on the track object.
// Geometry is in world coordinates, so keep the track object at the origin.
//
// A broken track (unreadable file, bad JSON, fewer than three points, a non-positive width,
// a closed line that crosses itself, ...) is logged as an error naming the file and the
// field, and nothing is built.
#include <nlohmann/json_fwd.hpp>

#include <string>

#include "platform/engine/Component.h"
#include "platform/vehicle/TrackGeometry.h"

namespace brim {

class Engine;
class GameObject;
class RacingLine;

class TrackBuilder : public Component {
  BRIM_COMPONENT(TrackBuilder)

 public:
  std::string track;  // content-relative track file, "tracks/test_oval.json"; built at Awake
  bool walls = true;
  bool ground = true;
  Color roadColor{0.22f, 0.22f, 0.25f, 1.0f};
  Color markingColor{0.95f, 0.95f, 0.9f, 1.0f};
  Color wallColor{0.75f, 0.2f, 0.2f, 1.0f};
  Color groundColor{0.25f, 0.4f, 0.22f, 1.0f};

  void Describe(Fields& f) override;
  void Awake() override;

  // Builds under this component's object (replacing an earlier build). False on error.
  bool BuildFile(const std::string& contentPath);
  bool BuildJson(const nlohmann::json& j, const std::string& source);
  bool BuildDesc(const TrackDesc& d, const std::string& source);
  bool built() const { return built_; }
  RacingLine* racingLine() const;

  // A new root object named `name` carrying a builder that has built the track; null (and
  // an error logged) when the track is broken.
  static GameObject* Create(Engine& e, const std::string& contentPath, const std::string& name = "Track");
  static GameObject* Create(Engine& e, const TrackDesc& d, const std::string& source,
                            const std::string& name = "Track");
  // A flat grid of square cells facing up (ground under a track, test floors). Small cells
  // keep Bullet's ray and contact tests precise; one huge triangle or box is not.
  static GeomMesh GroundGrid(glm::vec2 min, glm::vec2 max, float y, float cell = 25.0f);

 private:
  void Clear();
  bool built_ = false;
};

}  // namespace brim
