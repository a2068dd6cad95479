#include "platform/render/EdgeSmoothPass.h"

#include "platform/render/GL.h"

#include "platform/render/RenderTarget.h"
#include "platform/render/ShaderProgram.h"

namespace brim {
namespace {

// The brightness of the four diagonal neighbours gives the edge's direction; two pairs of
// filtered taps along it (one close, one wider) give the blend, the wider one kept only while
// it stays within the neighbourhood's range (else it crossed into another edge). Pixels whose
// neighbourhood barely changes are passed through.
const char* kFragment = R"(#version 330 core
uniform sampler2D uScene;
uniform vec2 uTexel;
out vec4 fragColour;
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  vec3 m = texelFetch(uScene, p, 0).rgb;
  float lM = Luma(m);
  float lNW = Luma(texelFetch(uScene, p + ivec2(-1, 1), 0).rgb);
  float lNE = Luma(texelFetch(uScene, p + ivec2(1, 1), 0).rgb);
  float lSW = Luma(texelFetch(uScene, p + ivec2(-1, -1), 0).rgb);
  float lSE = Luma(texelFetch(uScene, p + ivec2(1, -1), 0).rgb);
  float lMin = min(lM, min(min(lNW, lNE), min(lSW, lSE)));
  float lMax = max(lM, max(max(lNW, lNE), max(lSW, lSE)));
  if (lMax - lMin < max(0.04, lMax * 0.15)) {
    fragColour = vec4(m, 1.0);
    return;
  }
  vec2 dir = vec2(-((lNW + lNE) - (lSW + lSE)), (lNW + lSW) - (lNE + lSE));
  float reduce = max((lNW + lNE + lSW + lSE) * (0.25 / 8.0), 1.0 / 128.0);
  float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
  dir = clamp(dir * scale, vec2(-8.0), vec2(8.0)) * uTexel;
  vec2 uv = gl_FragCoord.xy * uTexel;
  vec3 a = 0.5 * (textureLod(uScene, uv - dir * (1.0 / 6.0), 0.0).rgb + textureLod(uScene, uv + dir * (1.0 / 6.0), 0.0).rgb);
  vec3 b = 0.5 * a + 0.25 * (textureLod(uScene, uv - dir * 0.5, 0.0).rgb + textureLod(uScene, uv + dir * 0.5, 0.0).rgb);
  float lB = Luma(b);
  fragColour = vec4((lB < lMin || lB > lMax) ? a : b, 1.0);
}
)";

}  // namespace

std::unique_ptr<EdgeSmoothPass> EdgeSmoothPass::Create(std::string* error) {
  std::unique_ptr<EdgeSmoothPass> p(new EdgeSmoothPass());
  p->shader_ = ShaderProgram::Create("edge smoothing", ShaderProgram::kFullScreenVertex, kFragment, error);
  if (!p->shader_) return nullptr;
  p->uTexel_ = p->shader_->Uniform("uTexel");
  p->shader_->Use();
  glUniform1i(p->shader_->Uniform("uScene"), 0);
  glUseProgram(0);
  glGenVertexArrays(1, &p->vao_);
  return p;
}

EdgeSmoothPass::~EdgeSmoothPass() {
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

RenderTarget* EdgeSmoothPass::Target(int width, int height, std::string* error) {
  if (!target_) target_ = RenderTarget::Create(width, height, error);
  else if (!target_->Resize(width, height, error)) target_.reset();
  return target_.get();
}

void EdgeSmoothPass::Release() { target_.reset(); }

void EdgeSmoothPass::Apply(unsigned framebuffer, glm::ivec4 scissor) {
  if (!target_) return;
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glViewport(0, 0, target_->width(), target_->height());
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  if (scissor.z > 0) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(scissor.x, scissor.y, scissor.z, scissor.w);
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
  shader_->Use();
  glUniform2f(uTexel_, 1.0f / static_cast<float>(target_->width()), 1.0f / static_cast<float>(target_->height()));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, target_->colour().id());
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glUseProgram(0);
}

}  // namespace brim
