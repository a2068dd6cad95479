#include "race/RaceWeather.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneView.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/TrackGeometry.h"
#include "race/LevelBuilder.h"
#include "race/LevelModel.h"

namespace brim {
namespace {

constexpr float kRainBox = 36.0f;     // metres across the block of rain that follows the camera
constexpr float kRainHeight = 18.0f;  // and its height; it falls through this and wraps
constexpr float kRainSpeed = 14.0f;   // metres a second
constexpr int kDrops = 700;

Color Hex(std::uint32_t rgb) {
  return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
          static_cast<float>(rgb & 0xFF) / 255.0f, 1.0f};
}

// Night keeps a moonlit floor of ambient light: on a renderer without point lights anything
// darker turns the roadside into one black mass.
const WeatherLook kLooks[] = {
    {"Day", Hex(0xFFF4E5), 1.0f, Hex(0x5A6070), Hex(0x7FA7D9), 0.0018f, false, 0.0f, 0.0f},
    {"Dusk", Hex(0xFFB27A), 0.8f, Hex(0x4C4262), Hex(0xC98A72), 0.0026f, false, 0.25f, 0.35f},
    {"Night", Hex(0x9AAAE0), 0.5f, Hex(0x4A5478), Hex(0x141C34), 0.0026f, false, 1.0f, 1.0f},
    {"Overcast", Hex(0xC8CCD4), 0.62f, Hex(0x62666F), Hex(0x8C929E), 0.0042f, false, 0.0f, 0.0f},
    {"Rain", Hex(0xA4ACBC), 0.48f, Hex(0x474C5A), Hex(0x4C5262), 0.0062f, true, 0.35f, 0.5f},
    {"Fog", Hex(0xD2D6DC), 0.55f, Hex(0x6E727B), Hex(0xA6AAB2), 0.0120f, false, 0.0f, 0.35f},
};

constexpr float kLampSpacing = 42.0f;  // as the scenery spaces its street lamps
constexpr float kLampStart = 8.0f;
constexpr float kOwnStretch = 20.0f;
constexpr float kCarScanSeconds = 0.5f;  // traffic and late cars get their beams within this

// The lamps' light by setting, as their heads glow.
glm::vec3 LampColour(const std::string& setting) {
  if (setting == "neon") return {0.55f, 0.95f, 1.0f};
  if (setting == "harbor" || setting == "industrial") return {1.0f, 0.72f, 0.35f};
  return {1.0f, 0.93f, 0.72f};
}

// A quad grid of rows x cols vertices from `at(u, v)` (u, v in -1..1), faces up, alpha from
// the colour function; two triangles per cell.
template <typename At, typename Alpha>
void AppendPatch(SceneMesh& m, int rows, int cols, glm::vec3 rgb, At at, Alpha alpha) {
  const auto base = static_cast<std::uint32_t>(m.positions.size());
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) {
      const float u = -1.0f + 2.0f * static_cast<float>(i) / static_cast<float>(rows - 1);
      const float v = -1.0f + 2.0f * static_cast<float>(j) / static_cast<float>(cols - 1);
      m.positions.push_back(at(u, v));
      m.normals.push_back({0, 1, 0});
      m.uvs.push_back({0, 0});
      m.colours.push_back({rgb, alpha(u, v)});
    }
  // Wound to face up (counter-clockwise from above) whichever way u and v run.
  const auto mid = base + static_cast<std::uint32_t>((rows / 2) * cols + cols / 2);
  const glm::vec3 p0 = m.positions[mid], p1 = m.positions[mid + 1], p2 = m.positions[mid + cols];
  const bool up = glm::cross(p2 - p0, p1 - p0).y > 0.0f;
  for (int i = 0; i + 1 < rows; ++i)
    for (int j = 0; j + 1 < cols; ++j) {
      const std::uint32_t a = base + static_cast<std::uint32_t>(i * cols + j), b = a + 1,
                          c = a + static_cast<std::uint32_t>(cols), d = c + 1;
      if (up)
        for (std::uint32_t k : {a, c, b, b, c, d}) m.indices.push_back(k);
      else
        for (std::uint32_t k : {a, b, c, b, d, c}) m.indices.push_back(k);
    }
}

// The beam on the road ahead of a car, in the car's own frame (+z ahead): a soft wedge that
// fades out with distance and towards its sides.
std::shared_ptr<SceneMesh> BeamMesh(float strength) {
  auto m = std::make_shared<SceneMesh>();
  constexpr float kNear = 0.0f, kFar = 26.0f, kNearHalf = 1.0f, kFarHalf = 6.0f;
  AppendPatch(*m, 9, 7, {1.0f, 0.95f, 0.82f},
              [&](float u, float v) {
                const float t = (u + 1.0f) * 0.5f;
                const float half = kNearHalf + (kFarHalf - kNearHalf) * t;
                return glm::vec3(v * half, 0.0f, kNear + (kFar - kNear) * t);
              },
              [&](float u, float v) {
                const float t = (u + 1.0f) * 0.5f;
                const float along = t < 0.15f ? t / 0.15f : 1.0f - (t - 0.15f) / 0.85f;
                return 0.42f * strength * along * (1.0f - v * v);
              });
  return m;
}

}  // namespace

std::shared_ptr<SceneMesh> RaceWeather::StreetLightMesh(const TrackGeometry& t, float strength) {
  auto m = std::make_shared<SceneMesh>();
  const std::string& setting = t.setting();
  if (strength <= 0.0f || setting == "desert" || setting == "mountain") return m;
  const glm::vec3 rgb = LampColour(setting);
  const float half = t.width() * 0.5f;
  const float edge = half + TrackGeometry::kWallMargin + TrackGeometry::kWallThickness;
  // Each pool reaches from the edge under its lamp to past the middle of the road.
  const float along = 11.0f, across = half * 0.6f;
  auto wrap = [&t](float s) {
    if (!t.closed()) return std::clamp(s, 0.0f, t.length());
    return std::fmod(s + t.length(), t.length());
  };
  int n = 0;
  for (float s = kLampStart; s < t.length(); s += kLampSpacing, ++n) {
    const float side = n % 2 ? 1.0f : -1.0f;
    const TrackSample at = t.SampleAt(s);
    // Where another stretch of road runs too close the scenery leaves the lamp out; so do we.
    const glm::vec3 foot = at.pos + at.right * (side * (edge + 0.9f));
    bool ok = true;
    for (glm::vec3 p : {foot, foot + at.right * (-side * 1.8f)}) {
      float lateral = 0.0f;
      const float ps = t.Project(p, -1.0f, &lateral);
      float ds = std::fabs(ps - s);
      if (t.closed()) ds = std::min(ds, t.length() - ds);
      if (ds > kOwnStretch && std::fabs(lateral) < edge + 0.2f) ok = false;
    }
    if (!ok) continue;
    const float centre = side * (half - across);
    AppendPatch(*m, 9, 7, rgb,
                [&](float u, float v) {
                  const TrackSample p = t.SampleAt(wrap(s + u * along));
                  return p.pos + p.right * (centre + v * across) + p.normal * 0.05f;
                },
                [&](float u, float v) {
                  const float r2 = std::min(u * u + v * v, 1.0f);
                  return 0.34f * strength * (1.0f - r2) * (1.0f - r2);
                });
  }
  return m;
}

void RaceWeather::Describe(Fields& f) { f.Field("weather", weather); }

const WeatherLook* RaceWeather::Find(const std::string& name) {
  for (const WeatherLook& l : kLooks)
    if (name == l.name) return &l;
  return nullptr;
}

Color RaceWeather::Road(const std::string& name, Color dry) {
  const WeatherLook* l = Find(name);
  if (!l || !l->rain) return dry;
  return {dry.r * 0.62f, dry.g * 0.64f, dry.b * 0.70f, dry.a};
}

void RaceWeather::Start() {
  if (weather.empty())
    if (auto* model = gameObject()->GetComponent<LevelModel>()) weather = model->weather;
  const WeatherLook* look = Find(weather);
  if (!look) {
    if (!weather.empty()) Log::Info("[RaceWeather] no look for weather '{}'; the scene's light stays", weather);
    return;
  }
  if (auto* sun = engine().FindObjectOfType<Light>()) {
    sun->color = look->sun;
    sun->intensity = look->intensity;
    sun->ambient = look->ambient;
    sun->fogColor = look->sky;
    sun->fogDensity = look->fogDensity;
  }
  for (Camera* cam : engine().FindObjectsOfType<Camera>(true))
    if (cam->targetTexture.empty()) {
      cam->clearColor = look->sky;
      views_.push_back(cam);
    }
  look_ = look;
  if (look->rain) MakeRain();
  if (look->streetLight > 0.0f) MakeStreetLight();
  if (look->headlights > 0.0f) {
    beam_ = BeamMesh(look->headlights);
    LightCars();
  }
}

void RaceWeather::MakeStreetLight() {
  LevelBuilder* b = gameObject()->GetComponent<LevelBuilder>();
  const TrackGeometry* g = b ? b->geometry() : nullptr;
  if (!g) return;
  std::shared_ptr<SceneMesh> mesh = StreetLightMesh(*g, look_->streetLight);
  if (mesh->positions.empty()) return;
  GameObject* o = engine().CreateObject("StreetLight", gameObject());
  auto* mr = o->AddComponent<MeshRenderer>();
  mr->mesh = std::move(mesh);
  // Blended over the road (the colour's alpha below one asks for it); the vertices fade it out.
  mr->material.color = Color{1.0f, 1.0f, 1.0f, 0.99f};
  mr->material.unlit = true;
  streetLight_ = o;
}

void RaceWeather::LightCars() {
  lit_.erase(std::remove_if(lit_.begin(), lit_.end(), [](const Ref<GameObject>& c) { return !c; }), lit_.end());
  for (CarController* cc : engine().FindObjectsOfType<CarController>()) {
    GameObject* car = cc->gameObject();
    if (std::any_of(lit_.begin(), lit_.end(), [car](const Ref<GameObject>& c) { return c.get() == car; })) continue;
    GameObject* o = engine().CreateObject("Headlights", car);
    // Just above the road at the nose; the wheels' rest puts the road at the car's y = 0.
    o->transform().localPosition = {0.0f, 0.1f, cc->chassisSize.z * 0.5f};
    auto* mr = o->AddComponent<MeshRenderer>();
    mr->mesh = beam_;
    mr->material.color = Color{1.0f, 1.0f, 1.0f, 0.99f};
    mr->material.unlit = true;
    lit_.emplace_back(car);
  }
}

void RaceWeather::MakeRain() {
  GameObject* rain = engine().CreateObject("Rain", gameObject());
  auto mesh = std::make_shared<SceneMesh>();
  // Each streak is two crossed thin quads, so it shows from any side; a fixed seed keeps the
  // pattern the same every race.
  std::uint32_t seed = 0x2545F491u;
  auto next = [&seed] {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    return static_cast<float>(seed & 0xFFFFFF) / static_cast<float>(0x1000000);
  };
  for (int i = 0; i < kDrops * 2; ++i) {
    // The second half repeats the first one block higher, so the wrap at the end of a fall
    // puts the upper copy exactly where the lower one was.
    if (i == kDrops) seed = 0x2545F491u;
    const float lift = i < kDrops ? 0.0f : kRainHeight;
    const glm::vec3 c{(next() - 0.5f) * kRainBox, next() * kRainHeight + lift, (next() - 0.5f) * kRainBox};
    const float len = 0.5f + next() * 0.4f, w = 0.018f;
    for (const glm::vec3 across : {glm::vec3(w, 0, 0), glm::vec3(0, 0, w)}) {
      const auto base = static_cast<uint32_t>(mesh->positions.size());
      const glm::vec3 up{0.0f, len, 0.0f};
      for (const glm::vec3& p : {c - across, c + across, c + across + up, c - across + up}) {
        mesh->positions.push_back(p);
        mesh->normals.push_back({0, 1, 0});
        mesh->uvs.push_back({0, 0});
        mesh->colours.push_back({1, 1, 1, 1});
      }
      for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u, 0u, 2u, 1u, 0u, 3u, 2u}) mesh->indices.push_back(base + k);
    }
  }
  auto* mr = rain->AddComponent<MeshRenderer>();
  mr->mesh = std::move(mesh);
  mr->material.color = Color{0.62f, 0.68f, 0.78f, 1.0f};
  mr->material.unlit = true;
  rain_ = rain;
}

void RaceWeather::LateUpdate() {
  if (beam_) {
    nextCarScan_ -= engine().time().deltaTime;
    if (nextCarScan_ <= 0.0f) {
      nextCarScan_ = kCarScanSeconds;
      LightCars();
    }
  }
  if (!rain_) return;
  // The block rides with the camera that draws the screen, stepped to whole cells so the
  // streaks do not slide sideways with it, and falls through its own height.
  Camera* view = nullptr;
  for (const Ref<Camera>& cam : views_)
    if (cam && cam->enabled() && cam->gameObject()->activeInHierarchy() && (!view || cam->depth >= view->depth))
      view = cam.get();
  if (!view) return;
  fall_ = std::fmod(fall_ + engine().time().deltaTime * kRainSpeed, kRainHeight);
  const glm::vec3 eye = view->transform().position();
  const float cell = 2.0f;
  const glm::vec3 snapped{std::round(eye.x / cell) * cell, eye.y, std::round(eye.z / cell) * cell};
  rain_->transform().SetPosition(snapped - glm::vec3(0.0f, 6.0f + fall_, 0.0f));
}

}  // namespace brim
