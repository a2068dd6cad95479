#pragma once
// The sky behind the world: a gradient from the haze at the horizon (the fog colour, so distant
// scenery melts into it) up to the zenith, with a soft glow around the sun. Drawn after the
// scene's opaque pass, at the far plane with depth testing, so only pixels the world left
// empty are shaded: on a software rasteriser that is much cheaper than a full-screen pass.
#include <glm/glm.hpp>

#include <memory>
#include <string>

namespace brim {

class ShaderProgram;

struct SkyColours {
  glm::vec3 horizon{0.55f, 0.65f, 0.78f};
  glm::vec3 zenith{0.30f, 0.48f, 0.75f};
  glm::vec3 sunDirection{0.0f, 1.0f, 0.0f};  // towards the sun
  glm::vec3 sunColour{1.0f, 0.95f, 0.85f};
};

class SkyPass {
 public:
  static std::unique_ptr<SkyPass> Create(std::string* error);
  ~SkyPass();
  SkyPass(const SkyPass&) = delete;
  SkyPass& operator=(const SkyPass&) = delete;

  // Onto the bound framebuffer, whose depth buffer still holds the frame's scene.
  void Draw(const glm::mat4& view, const glm::mat4& projection, const SkyColours& colours);

 private:
  SkyPass() = default;
  std::unique_ptr<ShaderProgram> shader_;
  unsigned vao_ = 0;
  int uInvViewProj_ = -1, uCamera_ = -1, uHorizon_ = -1, uZenith_ = -1, uSunDir_ = -1, uSunColour_ = -1;
};

}  // namespace brim
