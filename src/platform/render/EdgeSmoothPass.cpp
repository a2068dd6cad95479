#include "platform/render/EdgeSmoothPass.h"

#include "platform/render/GL.h"

#include <algorithm>

#include "platform/render/RenderTarget.h"
#include "platform/render/ShaderProgram.h"

namespace brim {
namespace {

// The brightness of the four diagonal neighbours gives the edge's direction; a pair of
// filtered taps along it gives the blend. The wide kind adds a second, wider pair, kept only
// while it stays within the neighbourhood's range (else it crossed into another edge). Pixels
// whose neighbourhood barely changes take both taps on themselves. The scene may be smaller
// than the output: the taps are filtered, so they bring it up to size on the way.
//
// Written for a software rasteriser, which runs both sides of every branch and pays for each
// filtered tap about as much as for six plain fetches: no early exit, plain fetches where no
// filtering is needed, and the wide pair only where asked for.
const char* kFragment = R"(#version 330 core
uniform sampler2D uScene;
uniform vec2 uTexel;  // one texel of the scene, in its 0..1 coordinates
uniform vec2 uPixel;  // one pixel of the output, in the same coordinates
out vec4 fragColour;
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
  vec2 uv = gl_FragCoord.xy * uPixel;
  ivec2 p = ivec2(uv / uTexel);  // the scene's texel under this pixel
  float lM = Luma(texelFetch(uScene, p, 0).rgb);
  float lNW = Luma(texelFetch(uScene, p + ivec2(-1, 1), 0).rgb);
  float lNE = Luma(texelFetch(uScene, p + ivec2(1, 1), 0).rgb);
  float lSW = Luma(texelFetch(uScene, p + ivec2(-1, -1), 0).rgb);
  float lSE = Luma(texelFetch(uScene, p + ivec2(1, -1), 0).rgb);
  float lMin = min(lM, min(min(lNW, lNE), min(lSW, lSE)));
  float lMax = max(lM, max(max(lNW, lNE), max(lSW, lSE)));
  vec2 dir = vec2(-((lNW + lNE) - (lSW + lSE)), (lNW + lSW) - (lNE + lSE));
  float reduce = max((lNW + lNE + lSW + lSE) * (0.25 / 8.0), 1.0 / 128.0);
  float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
  dir = clamp(dir * scale, vec2(-8.0), vec2(8.0)) * uTexel;
  dir *= step(max(0.04, lMax * 0.15), lMax - lMin);  // flat: no blend
  vec3 a = 0.5 * (textureLod(uScene, uv - dir * (1.0 / 6.0), 0.0).rgb + textureLod(uScene, uv + dir * (1.0 / 6.0), 0.0).rgb);
#ifdef WIDE
  vec3 b = 0.5 * a + 0.25 * (textureLod(uScene, uv - dir * 0.5, 0.0).rgb + textureLod(uScene, uv + dir * 0.5, 0.0).rgb);
  float lB = Luma(b);
  fragColour = vec4((lB < lMin || lB > lMax) ? a : b, 1.0);
#else
  fragColour = vec4(a, 1.0);
#endif
}
)";

}  // namespace

std::unique_ptr<EdgeSmoothPass> EdgeSmoothPass::Create(std::string* error) {
  std::unique_ptr<EdgeSmoothPass> p(new EdgeSmoothPass());
  for (int wide = 0; wide < 2; ++wide) {
    std::string source = kFragment;
    if (wide) source.insert(source.find('\n') + 1, "#define WIDE\n");
    Kind& k = p->kinds_[wide];
    k.shader = ShaderProgram::Create(wide ? "edge smoothing, wide" : "edge smoothing", ShaderProgram::kFullScreenVertex,
                                     source.c_str(), error);
    if (!k.shader) return nullptr;
    k.uTexel = k.shader->Uniform("uTexel");
    k.uPixel = k.shader->Uniform("uPixel");
    k.shader->Use();
    glUniform1i(k.shader->Uniform("uScene"), 0);
  }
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

void EdgeSmoothPass::Apply(unsigned framebuffer, int width, int height, bool wide, glm::ivec4 scissor) {
  if (!target_) return;
  width = std::max(width, 1);
  height = std::max(height, 1);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  if (scissor.z > 0) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(scissor.x, scissor.y, scissor.z, scissor.w);
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
  const Kind& k = kinds_[wide ? 1 : 0];
  k.shader->Use();
  glUniform2f(k.uTexel, 1.0f / static_cast<float>(target_->width()), 1.0f / static_cast<float>(target_->height()));
  glUniform2f(k.uPixel, 1.0f / static_cast<float>(width), 1.0f / static_cast<float>(height));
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
