#pragma once
// Track geometry: turns a track description (centre line, width, banking) into an arc-length
// sampled road and the CPU-side data the rest of the game builds on — road, lane-marking and
// wall meshes, wall boxes for colliders, ground extents, placements along the road and the
// queries the AI driver needs (projection, curvature ahead). No engine objects here.
//
// Conventions: Y up, right-handed, metres. A track lies on the XZ plane (y is height).
// Curvature is signed: positive turns left (counter-clockwise seen from above), negative
// turns right. Lateral offsets are positive to the right of the direction of travel.
// Placements use the engine's object axes: local +Z forward, +Y up, +X = up x forward
// (which is the track's left; TrackSample::right is the driver's right).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brim {

// A stretch of road built as something more than road: a tunnel (a roof over it), a bridge
// (open below, on piers) or a jump (a kicker the road's own height shapes; marked for the eye).
struct TrackFeature {
  enum class Kind { Tunnel, Bridge, Jump };
  Kind kind = Kind::Tunnel;
  float from = 0.0f, to = 0.0f;  // metres along the centre line
};

// The AI's line across the road: `offset` metres right of the centre at arc length `s`.
struct LineKey {
  float s = 0.0f, offset = 0.0f;
};

struct TrackDesc {
  std::string name;
  std::string setting;            // scenery family the level dresses the track in ("" = plain)
  std::vector<glm::vec3> points;  // centre-line control points, y = height
  bool closed = false;            // circuit (last point joins the first) or sprint
  float width = 14.0f;            // road width, metres
  float banking_deg = 0.0f;       // bank at tight corners; eased in over gentle ones
  float wallHeight = 1.2f;        // 0 = no walls
  float sampleSpacing = 2.0f;     // target distance between samples, metres
  std::vector<TrackFeature> features;
  std::vector<float> checkpoints;   // authored route stations (metres along); empty: the level spaces them
  std::vector<LineKey> racingLine;  // ascending s; empty: the centre line
};

struct TrackError {
  std::string field;   // top-level field of the track file ("points", "width", ...)
  std::string reason;  // human-readable; says where along the track when it can
};

struct TrackSample {
  glm::vec3 pos{0.0f};
  glm::vec3 tangent{0.0f, 0.0f, -1.0f};  // unit, direction of travel
  glm::vec3 normal{0.0f, 1.0f, 0.0f};    // road up (tilted by banking)
  glm::vec3 right{1.0f, 0.0f, 0.0f};     // across the road, towards the right edge
  float s = 0.0f;                        // distance from the start along the centre line
  float curvature = 0.0f;                // 1/m, signed (see top)
};

struct GeomMesh {
  std::vector<glm::vec3> positions, normals;
  std::vector<glm::vec2> uvs;
  std::vector<uint32_t> indices;  // triangles, counter-clockwise seen from the front face
};

// One wall box; a collider is a box of these half extents at this pose.
struct WallSegment {
  glm::vec3 center{0.0f};
  glm::vec3 halfExtents{0.0f};  // x across, y up, z along the wall
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  int side = 0;                 // -1 left, +1 right, 0 end cap of an open track
  float s = 0.0f;               // arc length at the box's middle
};

struct GroundRect {
  glm::vec2 min{0.0f};  // (x, z)
  glm::vec2 max{0.0f};
  float y = 0.0f;       // lowest road height
};

struct Placement {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // local +Z along the tangent, +Y road up
};

// Checks a description without building it. Errors name the field and, for the centre line,
// roughly where the fault is.
std::optional<TrackError> Validate(const TrackDesc& desc);

// Reads {"name","closed","width","points":[[x,z] or [x,y,z],...]} plus the optional
// "banking", "wallHeight", "sampleSpacing", "setting", "features" ([{"kind": "tunnel" |
// "bridge" | "jump", "from": m, "to": m}]), "checkpoints" ([m, ...]) and "racingLine"
// ([[s, offset], ...]). Unknown fields and wrong types are errors.
// Does not validate the geometry (use Validate or TrackGeometry::Build).
bool ParseTrack(const nlohmann::json& j, TrackDesc& out, TrackError& error);

// Reads and parses a track file; unreadable files and JSON syntax errors are errors too.
bool LoadTrackFile(const std::string& path, TrackDesc& out, TrackError& error);

class TrackGeometry {
 public:
  static constexpr float kWallMargin = 0.3f;     // gap between road edge and wall face
  static constexpr float kWallThickness = 0.5f;
  static constexpr float kMaxCheckpointGap = 600.0f;  // metres; a longer gap lets a car cut the route unseen
  static constexpr float kMarkingLift = 0.02f;   // lane markings float this far above the road

  // nullopt (and *error filled when given) if the description does not validate.
  static std::optional<TrackGeometry> Build(const TrackDesc& desc, TrackError* error = nullptr);

  // Samples are evenly spaced by arc length from s = 0 to s = length(). On a closed track the
  // last sample repeats the first at s = length(), so consecutive pairs cover the whole loop.
  const std::vector<TrackSample>& samples() const { return samples_; }
  float length() const { return length_; }
  bool closed() const { return closed_; }
  float width() const { return width_; }
  float wallHeight() const { return wallHeight_; }
  float spacing() const { return spacing_; }  // actual distance between samples
  const std::string& name() const { return name_; }
  const std::string& setting() const { return setting_; }
  const std::vector<TrackFeature>& features() const { return features_; }
  const std::vector<float>& checkpoints() const { return checkpoints_; }
  // The racing line's offset at s (interpolated, wrapping on closed tracks); 0 without one.
  float LineOffsetAt(float s) const;
  // Whether s lies inside a feature of this kind.
  bool InFeature(float s, TrackFeature::Kind kind) const;
  float MinRadius() const;  // of the centre line; infinity for a straight

  // Interpolated sample; s wraps on closed tracks and clamps on open ones.
  TrackSample SampleAt(float s) const;

  // Nearest arc length to p (measured on the XZ plane). With hintS >= 0 only the road near the
  // hint is searched (falls back to the whole track when p has left that window).
  // *lateral gets the signed offset from the centre line, positive to the right.
  float Project(glm::vec3 p, float hintS = -1.0f, float* lateral = nullptr) const;

  // Largest |curvature| over [s, s + distance].
  float CurvatureAhead(float s, float distance) const;

  GeomMesh RoadMesh() const;         // two vertices per sample; v = distance / width
  GeomMesh LaneMarkingMesh() const;  // dashed centre line, solid edge lines
  std::vector<WallSegment> WallSegments() const;  // empty when wallHeight is 0
  GeomMesh WallMesh() const;
  GroundRect Ground(float margin = 50.0f) const;
  // Embankment faces from the road's edges (outside the walls) down to `groundY`, so a road
  // on a hill stands on something; left out over bridges, which stand on piers.
  GeomMesh SkirtMesh(float groundY) const;
  // Tunnel roofs and bridge piers.
  GeomMesh FeatureMesh(float groundY) const;

  Placement PlaceAlong(float s, float lateral) const;

  // Arc lengths of n evenly spaced stations: closed tracks start at 0 and stay below length();
  // open tracks run from 0 to length() inclusive.
  std::vector<float> EvenStations(int n) const;

 private:
  TrackGeometry() = default;
  float Wrap(float s) const;
  int FindSegment(float s, float& frac) const;
  void AppendWallSide(GeomMesh& mesh, int side) const;

  // Each segment between samples on the XZ plane, as projection tests it.
  struct FlatSegment {
    glm::vec2 a, ab;
    float len2;
  };

  std::string name_, setting_;
  std::vector<TrackFeature> features_;
  std::vector<float> checkpoints_;
  std::vector<LineKey> line_;
  std::vector<TrackSample> samples_;
  std::vector<FlatSegment> flat_;
  float length_ = 0.0f;
  float spacing_ = 0.0f;
  float width_ = 0.0f;
  float wallHeight_ = 0.0f;
  bool closed_ = false;
};

}  // namespace brim
