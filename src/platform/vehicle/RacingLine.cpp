#include "platform/vehicle/RacingLine.h"

#include <algorithm>
#include <cmath>

namespace brim {

void RacingLine::SetTrack(std::shared_ptr<const TrackGeometry> g) { geom_ = std::move(g); }

float RacingLine::length() const { return geom_ ? geom_->length() : 0.0f; }
bool RacingLine::closed() const { return geom_ && geom_->closed(); }
float RacingLine::width() const { return geom_ ? geom_->width() : 0.0f; }

float RacingLine::Project(glm::vec3 p, float hintS, float* lateral) const {
  if (!geom_) {
    if (lateral) *lateral = 0.0f;
    return 0.0f;
  }
  return geom_->Project(p, hintS, lateral);
}

TrackSample RacingLine::SampleAt(float s) const { return geom_ ? geom_->SampleAt(s) : TrackSample{}; }

glm::vec3 RacingLine::PointAt(float s, float lateral) const {
  const TrackSample t = SampleAt(s);
  return t.pos + t.right * lateral;
}

void RacingLine::CarPose(float s, float lateral, glm::vec3& pos, glm::quat& rot) const {
  const TrackSample t = SampleAt(s);
  pos = t.pos + t.right * lateral;
  // Columns: x = up × forward (the car's +X), y = road up, z = along the road.
  const glm::vec3 z = glm::normalize(t.tangent);
  const glm::vec3 y = glm::normalize(t.normal - z * glm::dot(t.normal, z));
  const glm::vec3 x = glm::cross(y, z);
  rot = glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

std::vector<float> RacingLine::SpeedProfile(float lateralAccel, float brakeDecel, float vMax) const {
  std::vector<float> v;
  if (!geom_) return v;
  const auto& samples = geom_->samples();
  const size_t n = samples.size();
  v.resize(n);
  const float spacing = std::max(geom_->spacing(), 0.1f);
  for (size_t i = 0; i < n; ++i) {
    // The tightest bend within a car length or so, so a single sharp sample is not missed.
    const float k = std::max(geom_->CurvatureAhead(samples[i].s, 6.0f), 1e-5f);
    v[i] = std::min(vMax, std::sqrt(lateralAccel / k));
  }
  // Backward pass: v[i]² ≤ v[i+1]² + 2·a·ds. A loop goes round twice so the end feeds the start.
  const int passes = geom_->closed() ? 2 : 1;
  for (int p = 0; p < passes; ++p) {
    for (size_t j = n; j-- > 0;) {
      size_t next = j + 1;
      if (next >= n) {
        if (!geom_->closed()) continue;
        next = 1;  // the last sample repeats the first on a loop
      }
      const float lim = std::sqrt(v[next] * v[next] + 2.0f * brakeDecel * spacing);
      v[j] = std::min(v[j], lim);
    }
  }
  if (geom_->closed() && n > 1) v[n - 1] = v[0] = std::min(v[0], v[n - 1]);
  return v;
}

float RacingLine::ProfileAt(const std::vector<float>& profile, float s) const {
  if (!geom_ || profile.empty()) return 0.0f;
  const float L = geom_->length();
  if (geom_->closed() && L > 0.0f) {
    s = std::fmod(s, L);
    if (s < 0.0f) s += L;
  }
  const float f = std::clamp(s / std::max(geom_->spacing(), 1e-3f), 0.0f, static_cast<float>(profile.size() - 1));
  const size_t i = static_cast<size_t>(f);
  const size_t j = std::min(i + 1, profile.size() - 1);
  const float t = f - static_cast<float>(i);
  return profile[i] + (profile[j] - profile[i]) * t;
}

}  // namespace brim
