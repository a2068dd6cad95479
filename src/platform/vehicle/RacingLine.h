#pragma once
// The line AI drivers follow: the track's centre line (arc length s from the start, lateral
// offsets positive to the right) with the speed the road allows along it. Lives on the track
// object that the track builder makes; drivers find it there.
#include <glm/glm.hpp>

#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/vehicle/TrackGeometry.h"

namespace brim {

class RacingLine : public Component {
  BRIM_COMPONENT(RacingLine)

 public:
  void SetTrack(std::shared_ptr<const TrackGeometry> g);
  const TrackGeometry* geometry() const { return geom_.get(); }
  std::shared_ptr<const TrackGeometry> shared() const { return geom_; }
  bool valid() const { return geom_ != nullptr; }

  float length() const;
  bool closed() const;
  float width() const;
  // Arc length nearest to p (searching near hintS when it is >= 0); *lateral gets the offset.
  float Project(glm::vec3 p, float hintS = -1.0f, float* lateral = nullptr) const;
  // Point on the road at arc length s, `lateral` metres to the right of the centre.
  glm::vec3 PointAt(float s, float lateral = 0.0f) const;
  TrackSample SampleAt(float s) const;
  // Pose for a car at s: position on the road, rotation with the car's +Z along the road.
  void CarPose(float s, float lateral, glm::vec3& pos, glm::quat& rot) const;

  // Highest speed (m/s) at each sample for a car that corners at `lateralAccel` and brakes
  // at `brakeDecel` (m/s²), never above vMax: corner limits carried back over braking
  // distance. One value per sample of the geometry.
  std::vector<float> SpeedProfile(float lateralAccel, float brakeDecel, float vMax) const;
  // Reads a profile at arc length s (interpolated).
  float ProfileAt(const std::vector<float>& profile, float s) const;

 private:
  std::shared_ptr<const TrackGeometry> geom_;
};

}  // namespace brim
