#include "race/RaceWeather.h"

#include <glm/glm.hpp>

#include <cmath>
#include <cstdint>
#include <memory>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneView.h"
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

const WeatherLook kLooks[] = {
    {"Day", Hex(0xFFF4E5), 1.0f, Hex(0x5A6070), Hex(0x7FA7D9), 0.0018f, false},
    {"Dusk", Hex(0xFFB27A), 0.8f, Hex(0x4C4262), Hex(0xC98A72), 0.0026f, false},
    {"Night", Hex(0x96A4D4), 0.45f, Hex(0x343A58), Hex(0x0E1426), 0.0028f, false},
    {"Overcast", Hex(0xC8CCD4), 0.62f, Hex(0x62666F), Hex(0x8C929E), 0.0042f, false},
    {"Rain", Hex(0xA4ACBC), 0.48f, Hex(0x474C5A), Hex(0x4C5262), 0.0062f, true},
    {"Fog", Hex(0xD2D6DC), 0.55f, Hex(0x6E727B), Hex(0xA6AAB2), 0.0120f, false},
};

}  // namespace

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
  if (look->rain) MakeRain();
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
