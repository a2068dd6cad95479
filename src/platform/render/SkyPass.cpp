/*
 * Draws the sky as one triangle whose pixels are coloured by view direction. Create builds the
 * shader, looks up its uniforms and makes the vertex array; Draw turns the camera matrices into
 * the rays the shader needs. Draw leaves depth testing, depth writes and culling on, blending off
 * and no program bound.
 */
#include "platform/render/SkyPass.h"

#include "platform/render/GL.h"
#include <glm/gtc/type_ptr.hpp>

#include "platform/render/ShaderProgram.h"

namespace brim {
namespace {

// One triangle over the whole screen at the far plane; each corner carries the world point it
// unprojects to, in homogeneous form, so the per-pixel divide gives the exact view ray.
const char* kVertex = R"(#version 330 core
uniform mat4 uInvViewProj;
out vec4 vFar;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vFar = uInvViewProj * vec4(p, 1.0, 1.0);
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The square root speeds up the change near the horizon: at up = 0.04 the colour is already 0.2 of
// the way to the zenith. Directions below the horizon keep the horizon colour.
const char* kFragment = R"(#version 330 core
in vec4 vFar;
uniform vec3 uCamera;
uniform vec3 uHorizon;
uniform vec3 uZenith;
uniform vec3 uSunDir;
uniform vec3 uSunColour;
out vec4 fragColour;
void main() {
  vec3 dir = normalize(vFar.xyz / vFar.w - uCamera);
  float up = clamp(dir.y, 0.0, 1.0);
  // Most of the change happens low down, as with real haze.
  vec3 c = mix(uHorizon, uZenith, sqrt(up));
  float toSun = max(dot(dir, uSunDir), 0.0);
  float glow = toSun * toSun;
  glow *= glow;
  glow *= glow;  // ^8: a wide soft halo
  c += uSunColour * (0.35 * glow);
  fragColour = vec4(c, 1.0);
}
)";

}  // namespace

std::unique_ptr<SkyPass> SkyPass::Create(std::string* error) {
  std::unique_ptr<SkyPass> s(new SkyPass());
  s->shader_ = ShaderProgram::Create("Sky", kVertex, kFragment, error);
  if (!s->shader_) return nullptr;
  s->uInvViewProj_ = s->shader_->Uniform("uInvViewProj");
  s->uCamera_ = s->shader_->Uniform("uCamera");
  s->uHorizon_ = s->shader_->Uniform("uHorizon");
  s->uZenith_ = s->shader_->Uniform("uZenith");
  s->uSunDir_ = s->shader_->Uniform("uSunDir");
  s->uSunColour_ = s->shader_->Uniform("uSunColour");
  // Holds no attributes, but a core profile refuses to draw without a bound vertex array.
  glGenVertexArrays(1, &s->vao_);
  return s;
}

SkyPass::~SkyPass() {
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

void SkyPass::Draw(const glm::mat4& view, const glm::mat4& projection, const SkyColours& c) {
  const glm::mat4 inv = glm::inverse(projection * view);
  // The last column of the inverse view matrix is the camera's world position.
  const glm::vec3 camera = glm::vec3(glm::inverse(view)[3]);
  shader_->Use();
  glUniformMatrix4fv(uInvViewProj_, 1, GL_FALSE, glm::value_ptr(inv));
  glUniform3fv(uCamera_, 1, glm::value_ptr(camera));
  glUniform3fv(uHorizon_, 1, glm::value_ptr(c.horizon));
  glUniform3fv(uZenith_, 1, glm::value_ptr(c.zenith));
  // Normalising a zero vector would give NaN and spoil every pixel, so the sun then stands
  // straight up.
  const glm::vec3 sun = glm::length(c.sunDirection) > 0 ? glm::normalize(c.sunDirection) : glm::vec3(0, 1, 0);
  glUniform3fv(uSunDir_, 1, glm::value_ptr(sun));
  glUniform3fv(uSunColour_, 1, glm::value_ptr(c.sunColour));
  glEnable(GL_DEPTH_TEST);
  // The triangle's depth equals the usual cleared value of 1.0, which GL_LESS would reject.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  // The mask also governs depth clears, so leaving it off would keep the next frame's clear from
  // working.
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glUseProgram(0);
}

}  // namespace brim
