/*
 * Keeps a colour table on the CPU and a copy of it as a 3D texture. Grade works out a single
 * colour from the CPU table, while Apply draws the off-screen scene through the texture with a
 * full-screen shader. For the post pass, SceneTarget comes first, the scene is drawn into it, and
 * Apply then puts it on the default framebuffer.
 */
#include "platform/render/ColorLookupFilter.h"

#include "platform/render/GL.h"
#include <glm/common.hpp>

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/ShaderProgram.h"

namespace brim {
namespace {
// Scene and table are both read texel for texel: filtering either would double the cost.
const char* kFragment = R"(#version 330 core
uniform sampler2D uScene;
uniform sampler3D uLut;
uniform float uBlend;
out vec4 fragColour;
void main() {
  vec3 c = texelFetch(uScene, ivec2(gl_FragCoord.xy), 0).rgb;
  vec3 graded = texelFetch(uLut, ivec3(c * 63.0 + 0.5), 0).rgb;
  fragColour = vec4(mix(c, graded, uBlend), 1.0);
}
)";
// The shader's 63 is this size minus one: a channel of 0.5 becomes 31.5 + 0.5 = 32 and reads entry
// 32.
static_assert(ColorLookupFilter::kGpuTableSize == 64, "the post-pass shader reads a 64-entry table");
}  // namespace

std::unique_ptr<ColorLookupFilter> ColorLookupFilter::Create(std::string* error) {
  std::unique_ptr<ColorLookupFilter> f(new ColorLookupFilter());
  f->shader_ = ShaderProgram::Create("colour lookup", ShaderProgram::kFullScreenVertex, kFragment, error);
  if (!f->shader_) return nullptr;
  f->uBlend_ = f->shader_->Uniform("uBlend");
  // Sampler units are set on the bound program and stay with it, so Apply only has to bind its
  // textures to units 0 and 1.
  f->shader_->Use();
  glUniform1i(f->shader_->Uniform("uScene"), 0);
  glUniform1i(f->shader_->Uniform("uLut"), 1);
  glUseProgram(0);
  glGenVertexArrays(1, &f->vao_);
  return f;
}

ColorLookupFilter::~ColorLookupFilter() {
  if (lut_) glDeleteTextures(1, &lut_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

void ColorLookupFilter::SetTable(const ColorLookupTable& table) {
  // Kept at its own size for Grade; only the GPU copy is resampled.
  table_ = table;
  const ColorLookupTable gpu = table.size() == kGpuTableSize ? table : table.Resampled(kGpuTableSize);
  if (!lut_) glGenTextures(1, &lut_);
  glBindTexture(GL_TEXTURE_3D, lut_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage3D(GL_TEXTURE_3D, 0, GL_RGB8, kGpuTableSize, kGpuTableSize, kGpuTableSize, 0, GL_RGB, GL_UNSIGNED_BYTE,
               gpu.data().data());
  // The default minifying filter expects mipmaps, and only level 0 is uploaded.
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_3D, 0);
}

void ColorLookupFilter::SetBlend(float blend) { blend_ = std::clamp(blend, 0.0f, 1.0f); }

glm::vec3 ColorLookupFilter::Grade(const glm::vec3& rgb) const {
  if (!active()) return rgb;
  const glm::vec3 c = glm::clamp(rgb, 0.0f, 1.0f);
  // With a blend of 0.25, a channel of 0.4 that the table turns into 0.8 comes out as 0.5.
  return c + (table_->Sample(c) - c) * blend_;
}

RenderTarget* ColorLookupFilter::SceneTarget(int width, int height) {
  std::string error;
  if (!scene_) {
    scene_ = RenderTarget::Create(width, height, &error);
  } else if (!scene_->Resize(width, height, &error)) {
    // A failed resize drops the target, so Apply does nothing and the next call creates it afresh.
    scene_.reset();
  }
  if (!scene_) Log::Error("Colour filter: {}", error);
  return scene_.get();
}

void ColorLookupFilter::Apply(int width, int height) {
  if (!scene_) return;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  shader_->Use();
  // An inactive filter still has to bring the scene to the screen, so it draws with a blend of 0.
  glUniform1f(uBlend_, active() ? blend_ : 0.0f);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_3D, lut_);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, scene_->colour().id());
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
}

}  // namespace brim
