#include "platform/render/Renderer3D.h"

#include "platform/render/GL.h"
#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>
#include <glm/common.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cstring>

#include "platform/engine/Log.h"
#include "platform/render/ColorLookupFilter.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/ShaderProgram.h"
#include "platform/render/Texture.h"

namespace brim {
namespace {
// Mesh attributes use locations 0-3; per-instance data 4-10.
constexpr GLuint kInstanceLocation = 4;
// The sun's view for the shadow map: from this far up its rays, with this depth range.
constexpr float kShadowEye = 150.0f;
constexpr float kShadowNear = 1.0f;
constexpr float kShadowFar = 300.0f;

const char* kVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColour;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec4 iColour;
layout(location = 9) in vec4 iUv;
layout(location = 10) in vec4 iParams;
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
uniform vec3 uToLight;
uniform vec3 uLightColour;
uniform vec3 uAmbient;
uniform float uFogDensity;
uniform float uReflect;
uniform vec3 uSkyHorizon;
uniform vec3 uSkyZenith;
out vec4 vColour;
out vec2 vUv;
out float vFog;
#ifdef SHADOWED
uniform mat4 uShadowMatrix;
out vec3 vShadow;
out vec3 vDirect;  // the sunlit part of vColour, taken away where the map says shade
#endif
// Lighting, reflection and fog are worked out per vertex: faces here are flat or gently
// curved, and on a software rasteriser every instruction saved per pixel shows in the frame time.
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  vec4 c = aColour * iColour;
#ifdef SHADOWED
  vDirect = vec3(0.0);
#endif
  if (iParams.x < 0.5) {
    // Inverse-transpose keeps normals right under non-uniform scale (flattened boxes).
    vec3 n = normalize(transpose(inverse(mat3(model))) * aNormal);
    vec3 direct = uLightColour * max(dot(n, uToLight), 0.0);
    vec3 paint = c.rgb;
    c.rgb *= uAmbient + direct;
    float mirror = 0.0;
    if (uReflect > 0.5 && iParams.y > 0.0) {
      // The sky mirrored on top of the lit paint, strongest at grazing angles; below the
      // horizon the paint mirrors the darker ground.
      vec3 v = normalize(world.xyz - uCameraPos);
      vec3 r = reflect(v, n);
      vec3 sky = r.y >= 0.0 ? mix(uSkyHorizon, uSkyZenith, sqrt(r.y)) : uSkyHorizon * 0.35;
      float f = 1.0 - max(dot(-v, n), 0.0);
      mirror = clamp(iParams.y * (0.25 + 0.75 * f * f * f), 0.0, 1.0);
      c.rgb = mix(c.rgb, sky, mirror);
    }
#ifdef SHADOWED
    vDirect = paint * direct * (1.0 - mirror);
#endif
  }
  vColour = c;
  vUv = aUv * iUv.zw + iUv.xy;
  float f = uFogDensity * distance(world.xyz, uCameraPos);
  vFog = exp(-f * f);
#ifdef SHADOWED
  vShadow = (uShadowMatrix * world).xyz;
#endif
  gl_Position = uViewProj * world;
}
)";

const char* kFragment = R"(
in vec4 vColour;
in vec2 vUv;
in float vFog;
uniform sampler2D uTexture;
uniform vec3 uFogColour;
#ifdef GRADED
uniform sampler3D uLut;
uniform float uBlend;
#endif
#ifdef SHADOWED
in vec3 vShadow;
in vec3 vDirect;
uniform sampler2DShadow uShadow;
uniform float uShadowSoft;
uniform float uShadowTexel;
#endif
out vec4 fragColour;
void main() {
  vec4 c = vColour;
#ifdef SHADOWED
  // Past the map's box everything is lit; skipping the lookups there spares most of the far
  // ground. The sampler filters four compares (soft edges) or takes one (hard ones).
  float lit = 1.0;
  if (all(greaterThan(vShadow, vec3(0.0))) && all(lessThan(vShadow, vec3(1.0)))) {
    lit = texture(uShadow, vShadow);
    if (uShadowSoft > 0.5) {
      // The widest softness: four more filtered taps around the first.
      float d = uShadowTexel * 1.5;
      lit = 0.2 * lit + 0.2 * (texture(uShadow, vShadow + vec3(d, d, 0.0)) + texture(uShadow, vShadow + vec3(-d, d, 0.0)) +
                               texture(uShadow, vShadow + vec3(d, -d, 0.0)) + texture(uShadow, vShadow + vec3(-d, -d, 0.0)));
    }
  }
  c.rgb -= vDirect * (0.8 * (1.0 - lit));
#endif
#ifdef TEXTURED
  c *= texture(uTexture, vUv);
#endif
  vec3 rgb = mix(uFogColour, c.rgb, vFog);
#ifdef GRADED
  // The colour filter, done here rather than in a full-screen pass; see ColorLookupFilter.
  rgb = clamp(rgb, 0.0, 1.0);
  rgb = mix(rgb, texelFetch(uLut, ivec3(rgb * 63.0 + 0.5), 0).rgb, uBlend);
#endif
  fragColour = vec4(rgb, c.a);
}
)";

// The shadow map holds depth seen from the sun.
const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0); }
)";
const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

glm::vec4 Plane(const glm::mat4& m, int row, float sign) {
  glm::vec4 p(m[0][3] + sign * m[0][row], m[1][3] + sign * m[1][row], m[2][3] + sign * m[2][row],
              m[3][3] + sign * m[3][row]);
  const float len = glm::length(glm::vec3(p));
  return len > 0 ? p / len : p;
}
}  // namespace

std::unique_ptr<Renderer3D> Renderer3D::Create(std::string* error) {
  std::unique_ptr<Renderer3D> r(new Renderer3D());
  for (int kind = 0; kind < 8; ++kind) {
    const bool textured = kind & 1, graded = kind & 2, shadowed = kind & 4;
    const std::string defines = std::string("#version 330 core\n") + (textured ? "#define TEXTURED\n" : "") +
                                (graded ? "#define GRADED\n" : "") + (shadowed ? "#define SHADOWED\n" : "");
    const std::string vertex = defines + kVertex;
    const std::string fragment = defines + kFragment;
    Program& p = r->programs_[kind];
    p.shader = ShaderProgram::Create(std::string("3D") + (textured ? " textured" : "") + (graded ? " graded" : "") +
                                         (shadowed ? " shadowed" : ""),
                                     vertex.c_str(), fragment.c_str(), error);
    if (!p.shader) return nullptr;
    const ShaderProgram& s = *p.shader;
    p.viewProj = s.Uniform("uViewProj");
    p.cameraPos = s.Uniform("uCameraPos");
    p.toLight = s.Uniform("uToLight");
    p.lightColour = s.Uniform("uLightColour");
    p.ambient = s.Uniform("uAmbient");
    p.fogColour = s.Uniform("uFogColour");
    p.fogDensity = s.Uniform("uFogDensity");
    p.blend = s.Uniform("uBlend");
    p.reflect = s.Uniform("uReflect");
    p.skyHorizon = s.Uniform("uSkyHorizon");
    p.skyZenith = s.Uniform("uSkyZenith");
    p.shadowMatrix = s.Uniform("uShadowMatrix");
    p.shadowSoft = s.Uniform("uShadowSoft");
    p.shadowTexel = s.Uniform("uShadowTexel");
    s.Use();
    glUniform1i(s.Uniform("uTexture"), 0);
    if (graded) glUniform1i(s.Uniform("uLut"), 1);
    if (shadowed) glUniform1i(s.Uniform("uShadow"), 2);
  }
  r->depthShader_ = ShaderProgram::Create("3D shadow depth", kDepthVertex, kDepthFragment, error);
  if (!r->depthShader_) return nullptr;
  r->depthViewProj_ = r->depthShader_->Uniform("uViewProj");
  glUseProgram(0);
  glGenBuffers(1, &r->instanceBuffer_);
  return r;
}

bool Renderer3D::SetShadowMap(int size, int softness, std::string* error) {
  shadowSoftness_ = std::clamp(softness, 0, 2);
  // Linear filtering of a depth-compare texture averages four compares: soft edges.
  const GLint filter = shadowSoftness_ > 0 ? GL_LINEAR : GL_NEAREST;
  if (size == shadowSize_) {
    if (shadowTexture_) {
      glBindTexture(GL_TEXTURE_2D, shadowTexture_);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    }
    return true;
  }
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
  if (shadowTexture_) glDeleteTextures(1, &shadowTexture_);
  shadowFbo_ = shadowTexture_ = 0;
  shadowSize_ = 0;
  if (size <= 0) return true;
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  size = std::min(size, static_cast<int>(maxSize));
  glGenTextures(1, &shadowTexture_);
  glBindTexture(GL_TEXTURE_2D, shadowTexture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  // Beyond the map everything is lit (ES has no border colour: the shader sees to it there).
#ifdef BRIM_GL_ES
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
#else
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
  const float border[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
#endif
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadowFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
  const GLenum none = GL_NONE;  // glDrawBuffer is not in ES
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok) {
    if (error) *error = "Shadow map " + std::to_string(size) + "x" + std::to_string(size) + " is incomplete";
    glDeleteFramebuffers(1, &shadowFbo_);
    glDeleteTextures(1, &shadowTexture_);
    shadowFbo_ = shadowTexture_ = 0;
    return false;
  }
  shadowSize_ = size;
  return true;
}

Renderer3D::~Renderer3D() {
  if (instanceBuffer_) glDeleteBuffers(1, &instanceBuffer_);
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
  if (shadowTexture_) glDeleteTextures(1, &shadowTexture_);
}

void Renderer3D::BeginFrame(const FrameParams& params, int width, int height) { Begin(params, 0, width, height); }

void Renderer3D::BeginFrame(const FrameParams& params, const RenderTarget& target) {
  Begin(params, target.framebuffer(), target.width(), target.height());
}

void Renderer3D::BeginFrame(const FrameParams& params, unsigned framebuffer, int width, int height) {
  Begin(params, framebuffer, width, height);
}

void Renderer3D::Begin(const FrameParams& params, unsigned framebuffer, int width, int height) {
  if (inFrame_) Log::Warning("Renderer3D: BeginFrame without EndFrame; the earlier frame is dropped");
  inFrame_ = true;
  params_ = params;
  framebuffer_ = framebuffer;
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  graded_ = params.colourFilter && params.colourFilter->active();
  viewProj_ = params.projection * params.view;
  shadowed_ = shadowSize_ > 0 && params.shadowDistance > 0.0f;
  if (shadowed_) {
    // An orthographic box from the sun around the stretch of world ahead of the camera.
    const glm::mat4 camera = glm::inverse(params.view);
    const glm::vec3 eye = glm::vec3(camera[3]);
    const glm::vec3 forward = -glm::normalize(glm::vec3(camera[2]));
    const float radius = params.shadowDistance * 0.5f;
    shadowRadius_ = radius;
    // Centred a little ahead, so the ground at the bottom of the picture stays well inside.
    const glm::vec3 focus = eye + forward * (radius * 0.5f);
    glm::vec3 toSun = -params.lightDirection;
    toSun = glm::length(toSun) > 0 ? glm::normalize(toSun) : glm::vec3(0, 1, 0);
    const glm::vec3 up = std::abs(toSun.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    const glm::mat4 lightView = glm::lookAt(focus + toSun * kShadowEye, focus, up);
    // Snap the box to whole texels, so the shadow edges do not crawl as the camera moves.
    glm::mat4 lightProj = glm::ortho(-radius, radius, -radius, radius, kShadowNear, kShadowFar);
    glm::vec4 origin = lightProj * lightView * glm::vec4(0, 0, 0, 1);
    const float half = static_cast<float>(shadowSize_) * 0.5f;
    const glm::vec2 snapped = glm::round(glm::vec2(origin) * half) / half;
    lightProj[3][0] += snapped.x - origin.x;
    lightProj[3][1] += snapped.y - origin.y;
    shadowMatrix_ = lightProj * lightView;
  }
  for (int i = 0; i < 3; ++i) {
    planes_[i * 2] = Plane(viewProj_, i, 1.0f);
    planes_[i * 2 + 1] = Plane(viewProj_, i, -1.0f);
  }
  instances_.clear();
  opaque_.clear();
  transparent_.clear();
  stats_ = {};
}

void Renderer3D::Draw(const Mesh& mesh, const glm::mat4& model, const MeshMaterial& material) {
  if (!inFrame_) {
    if (!warnedOutsideFrame_) Log::Warning("Renderer3D: Draw outside BeginFrame/EndFrame is ignored");
    warnedOutsideFrame_ = true;
    return;
  }
  const glm::vec3 centre = glm::vec3(model * glm::vec4(mesh.boundsCentre(), 1.0f));
  const float scale = std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                                glm::length(glm::vec3(model[2]))});
  const float radius = mesh.boundsRadius() * scale;
  bool inView = true;
  for (const glm::vec4& p : planes_) {
    if (glm::dot(glm::vec3(p), centre) + p.w < -radius) {
      inView = false;
      break;
    }
  }
  const bool shade = shadowed_ && InShadowBox(centre, radius);
  // Out of view it may still throw a shadow into view (a building behind the camera).
  if (!inView && !(shade && material.colour.a >= 1.0f)) {
    ++stats_.culled;
    return;
  }
  if (inView) ++stats_.draws;
  Instance inst;
  std::memcpy(inst.model, glm::value_ptr(model), sizeof inst.model);
  std::memcpy(inst.colour, glm::value_ptr(material.colour), sizeof inst.colour);
  inst.uv[0] = material.uvOffset.x;
  inst.uv[1] = material.uvOffset.y;
  inst.uv[2] = material.uvScale.x;
  inst.uv[3] = material.uvScale.y;
  inst.params[0] = material.unlit ? 1.0f : 0.0f;
  inst.params[1] = std::clamp(material.reflectivity, 0.0f, 1.0f);
  inst.params[2] = inst.params[3] = 0.0f;
  const auto index = static_cast<std::uint32_t>(instances_.size());
  instances_.push_back(inst);
  const float depth = -(params_.view * glm::vec4(centre, 1.0f)).z;
  const Item item{&mesh, material.texture ? material.texture->id() : 0u,
                  glm::determinant(glm::mat3(model)) < 0.0f, depth, index, shade, !inView};
  (material.colour.a < 1.0f ? transparent_ : opaque_).push_back(item);
}

void Renderer3D::CollectRuns(const std::vector<Item>& items, std::vector<Run>& runs) const {
  runs.clear();
  size_t i = 0;
  while (i < items.size()) {
    const Item& a = items[i];
    Run run{i, i + 1, a.depth};
    while (run.end < items.size() && items[run.end].mesh == a.mesh && items[run.end].texture == a.texture &&
           items[run.end].mirrored == a.mirrored && items[run.end].shade == a.shade &&
           items[run.end].castOnly == a.castOnly) {
      run.depth = std::min(run.depth, items[run.end].depth);
      ++run.end;
    }
    runs.push_back(run);
    i = run.end;
  }
}

void Renderer3D::SetFrameUniforms(const Program& p) const {
  p.shader->Use();
  glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj_));
  const glm::vec3 cameraPos = glm::vec3(glm::inverse(params_.view)[3]);
  glUniform3fv(p.cameraPos, 1, glm::value_ptr(cameraPos));
  const float lightLen = glm::length(params_.lightDirection);
  const glm::vec3 toLight = lightLen > 0 ? -params_.lightDirection / lightLen : glm::vec3(0, 1, 0);
  glUniform3fv(p.toLight, 1, glm::value_ptr(toLight));
  glUniform3fv(p.lightColour, 1, glm::value_ptr(params_.lightColour));
  glUniform3fv(p.ambient, 1, glm::value_ptr(params_.ambientColour));
  glUniform3fv(p.fogColour, 1, glm::value_ptr(params_.fogColour));
  glUniform1f(p.fogDensity, std::max(params_.fogDensity, 0.0f));
  if (graded_) glUniform1f(p.blend, params_.colourFilter->blend());
  glUniform1f(p.reflect, params_.reflections ? 1.0f : 0.0f);
  glUniform3fv(p.skyHorizon, 1, glm::value_ptr(params_.skyHorizon));
  glUniform3fv(p.skyZenith, 1, glm::value_ptr(params_.skyZenith));
  if (shadowed_) {
    // Depth range -1..1 to texture space 0..1, with a small bias against self-shadowing.
    glm::mat4 bias(0.5f);
    bias[3] = glm::vec4(0.5f, 0.5f, 0.5f - 0.0015f, 1.0f);
    const glm::mat4 m = bias * shadowMatrix_;
    glUniformMatrix4fv(p.shadowMatrix, 1, GL_FALSE, glm::value_ptr(m));
    glUniform1f(p.shadowSoft, shadowSoftness_ > 1 ? 1.0f : 0.0f);
    glUniform1f(p.shadowTexel, 1.0f / static_cast<float>(shadowSize_));
  }
}

int Renderer3D::ProgramIndex(bool textured, bool shade) const {
  return (textured ? 1 : 0) + (graded_ ? 2 : 0) + (shadowed_ && shade ? 4 : 0);
}

bool Renderer3D::InShadowBox(const glm::vec3& centre, float radius) const {
  // The box is orthographic: a sphere stays a sphere, scaled per axis.
  const glm::vec4 c = shadowMatrix_ * glm::vec4(centre, 1.0f);
  const float rx = radius / shadowRadius_;
  const float rz = radius * 2.0f / (kShadowFar - kShadowNear);
  return std::abs(c.x) <= 1.0f + rx && std::abs(c.y) <= 1.0f + rx && std::abs(c.z) <= 1.0f + rz;
}

void Renderer3D::BindInstances(size_t firstInstance) {
  // GL 3.3 has no base instance, so the per-instance pointers start at this run's first entry.
  const auto stride = static_cast<GLsizei>(sizeof(Instance));
  const size_t base = firstInstance * sizeof(Instance);
  for (GLuint k = 0; k < 7; ++k) {
    const GLuint loc = kInstanceLocation + k;
    glEnableVertexAttribArray(loc);
    glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + k * 16));
    glVertexAttribDivisor(loc, 1);
  }
}

void Renderer3D::DrawShadowMap() {
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, shadowSize_, shadowSize_);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  // Back faces cast: single-sided ground and road never shade themselves.
  glEnable(GL_CULL_FACE);
  glCullFace(GL_FRONT);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 2.0f);
  depthShader_->Use();
  glUniformMatrix4fv(depthViewProj_, 1, GL_FALSE, glm::value_ptr(shadowMatrix_));
  size_t first = 0;
  bool mirrored = false;
  for (const Run& r : opaqueRuns_) {
    const Item& item = opaque_[r.begin];
    if (!item.shade) {  // outside the box: casts nothing onto what the map covers
      first += r.end - r.begin;
      continue;
    }
    glBindVertexArray(item.mesh->vertexArray());
    BindInstances(first);
    if (item.mirrored != mirrored) {
      glFrontFace(item.mirrored ? GL_CW : GL_CCW);
      mirrored = item.mirrored;
    }
    glDrawElementsInstanced(GL_TRIANGLES, item.mesh->indexCount(), item.mesh->indexType(), nullptr,
                            static_cast<GLsizei>(r.end - r.begin));
    first += r.end - r.begin;
  }
  glFrontFace(GL_CCW);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glCullFace(GL_BACK);
}

void Renderer3D::EndFrame() {
  if (!inFrame_) return;
  inFrame_ = false;

  // Opaque: group by mesh and texture (near to far inside a group), then draw the groups
  // nearest first, so what they hide is rejected by the depth test before it is shaded.
  std::sort(opaque_.begin(), opaque_.end(), [](const Item& a, const Item& b) {
    if (a.mesh != b.mesh) return a.mesh < b.mesh;
    if (a.texture != b.texture) return a.texture < b.texture;
    if (a.mirrored != b.mirrored) return a.mirrored < b.mirrored;
    if (a.castOnly != b.castOnly) return a.castOnly < b.castOnly;
    if (a.shade != b.shade) return a.shade < b.shade;
    return a.depth < b.depth;
  });
  CollectRuns(opaque_, opaqueRuns_);
  std::sort(opaqueRuns_.begin(), opaqueRuns_.end(), [](const Run& a, const Run& b) { return a.depth < b.depth; });
  // Transparent: strictly far to near; consecutive equal draws still share a call.
  std::stable_sort(transparent_.begin(), transparent_.end(),
                   [](const Item& a, const Item& b) { return a.depth > b.depth; });
  CollectRuns(transparent_, transparentRuns_);
  ordered_.clear();
  ordered_.reserve(instances_.size());
  for (const Run& r : opaqueRuns_)
    for (size_t k = r.begin; k < r.end; ++k) ordered_.push_back(instances_[opaque_[k].instance]);
  for (const Item& it : transparent_) ordered_.push_back(instances_[it.instance]);

  if (!ordered_.empty()) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const size_t bytes = ordered_.size() * sizeof(Instance);
    // Orphan the old store each frame so the driver need not wait for last frame's draws.
    if (bytes > instanceCapacity_) instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), ordered_.data());
    if (shadowed_) DrawShadowMap();
  }

  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glViewport(0, 0, width_, height_);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  if (params_.clearColourBuffer) {
    glm::vec4 c = params_.clearColour;
    if (graded_) c = glm::vec4(params_.colourFilter->Grade(glm::vec3(c)), c.a);
    glClearColor(c.r, c.g, c.b, c.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  } else if (!params_.keepDepth) {
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }
  if (ordered_.empty()) return;

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  glDisable(GL_BLEND);
  const int plain = ProgramIndex(false, false);
  SetFrameUniforms(programs_[ProgramIndex(true, false)]);
  if (shadowed_) {
    SetFrameUniforms(programs_[ProgramIndex(true, true)]);
    SetFrameUniforms(programs_[ProgramIndex(false, true)]);
  }
  SetFrameUniforms(programs_[plain]);
  if (graded_) {
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_3D, params_.colourFilter->lookupTexture());
  }
  if (shadowed_) {
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, shadowTexture_);
  }
  glActiveTexture(GL_TEXTURE0);
  boundMesh_ = nullptr;
  boundTexture_ = 0;
  boundProgram_ = plain;
  boundMirrored_ = false;

  size_t first = 0;
  for (const Run& r : opaqueRuns_) {
    if (!opaque_[r.begin].castOnly) DrawRun(opaque_, r, first);
    first += r.end - r.begin;
  }
  if (!transparentRuns_.empty()) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (const Run& r : transparentRuns_) DrawRun(transparent_, r, opaque_.size() + r.begin);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  glFrontFace(GL_CCW);
  glBindVertexArray(0);
}

void Renderer3D::DrawRun(const std::vector<Item>& items, const Run& run, size_t firstInstance) {
  const Item& item = items[run.begin];
  const Mesh& mesh = *item.mesh;
  if (boundMesh_ != &mesh) {
    glBindVertexArray(mesh.vertexArray());
    boundMesh_ = &mesh;
  }
  BindInstances(firstInstance);
  const int program = ProgramIndex(item.texture != 0, item.shade);
  if (boundProgram_ != program) {
    programs_[program].shader->Use();
    boundProgram_ = program;
  }
  if (item.texture && boundTexture_ != item.texture) {
    glBindTexture(GL_TEXTURE_2D, item.texture);
    boundTexture_ = item.texture;
  }
  if (boundMirrored_ != item.mirrored) {
    glFrontFace(item.mirrored ? GL_CW : GL_CCW);
    boundMirrored_ = item.mirrored;
  }
  glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount(), mesh.indexType(), nullptr,
                          static_cast<GLsizei>(run.end - run.begin));
  ++stats_.batches;
}

}  // namespace brim
