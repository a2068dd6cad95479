/*
 * Queues a frame's meshes and draws them in EndFrame as instanced batches, with culling, fog,
 * optional colour grading and sun shadows. Begin fixes the camera, the cull planes and the shadow
 * window; Draw then culls against these and records an instance and an item. EndFrame sorts the
 * items into runs, uploads the instances in drawing order, brings the shadow maps up to date and
 * draws opaque runs before transparent ones. Still casters keep their depth between frames, while
 * moving ones are redrawn over a copy of it, so the shadow window, hash and pending strips must
 * stay in step.
 */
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
// The sun's view for the shadow maps: depths are kept this many metres either side of the
// view's focus along the rays (16 bits give 3 cm steps), and the still map is redrawn whole
// when the focus wanders farther than this from where its span was set.
constexpr float kDepthReach = 1000.0f;
// At the limit, 1000 - 700 = 300 m of depth remain on the nearer side of the focus before the span
// is set anew.
constexpr float kDepthSlack = 700.0f;
// Against self-shadowing: this many metres along the rays (the fixed part of the bias).
constexpr float kShadowBiasMetres = 0.45f;
// The still map's window follows the view in steps of this many texels: fewer, wider strips.
constexpr int kWindowStep = 16;
// Texels a lookup reads around its point: the filter's own and the widest softness's taps.
constexpr int kFilterReach = 3;
// Receivers are looked up this many texels off their surface, along its normal.
constexpr float kNormalOffsetTexels = 1.5f;

// Rounds towards minus infinity where C++ division rounds towards zero. With b = 2048, -1 gives -1
// and not 0, so texels left of the origin fall in their own period of the wrapped map.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Has no version line of its own: MakeProgram puts that and the defines in front, so one source
// yields the plain and the shadowed variants. Inputs 4 to 10 follow the fields of Instance: four
// model columns, colour, uv offset and scale, then params with unlit in x and reflectivity in y.
// An unlit vertex keeps vDirect at zero, so shade takes nothing from it.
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
uniform float uNormalOffset;  // metres a receiver is looked up off its surface
out vec3 vShadow;
out vec3 vDirect;  // the sunlit part of vColour, taken away where the map says shade
#endif
// Lighting, reflection and fog are worked out per vertex: faces here are flat or gently
// curved, and on a software rasteriser every instruction saved per pixel shows in the frame time.
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  vec4 c = aColour * iColour;
  // Inverse-transpose keeps normals right under non-uniform scale (flattened boxes).
  vec3 n = normalize(transpose(inverse(mat3(model))) * aNormal);
#ifdef SHADOWED
  vDirect = vec3(0.0);
  // Off the surface along its normal: a face next to a caster's edge (a building's corner)
  // does not pick up that edge's depth from the texels it shares with it.
  vShadow = (uShadowMatrix * vec4(world.xyz + n * uNormalOffset, 1.0)).xyz;
#endif
  if (iParams.x < 0.5) {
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
  gl_Position = uViewProj * world;
}
)";

// Shade removes four fifths of the direct light and leaves the ambient part alone: with lit at
// 0.25, 0.8 * 0.75 = 0.6 of vDirect is taken off. Fog is mixed in after the texture, with vFog at
// 1 close by and near 0 far away. Grading comes last, so fog is graded too; it reads a table of 64
// entries a side, where a channel of 0.5 lands on entry 32.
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
// Layer 0 holds still things; layer 1, inside the moving boxes, still and moving things.
uniform sampler2DArrayShadow uShadow;
uniform vec4 uShadowWindow;      // where the maps hold the world (they wrap around): min xy, max xy
uniform vec4 uMovingBoxes[4];    // where layer 1 was drawn this frame
uniform float uShadowTexel;
bool Inside(vec2 p, vec4 r) { return all(greaterThan(p, r.xy)) && all(lessThan(p, r.zw)); }
#endif
out vec4 fragColour;
void main() {
  vec4 c = vColour;
#ifdef SHADOWED
  // Past the maps' window everything is lit; skipping the lookups there spares most of the
  // far ground.
  float lit = 1.0;
  if (Inside(vShadow.xy, uShadowWindow) && vShadow.z > 0.0 && vShadow.z < 1.0) {
    float layer = (Inside(vShadow.xy, uMovingBoxes[0]) || Inside(vShadow.xy, uMovingBoxes[1]) ||
                   Inside(vShadow.xy, uMovingBoxes[2]) || Inside(vShadow.xy, uMovingBoxes[3])) ? 1.0 : 0.0;
    vec4 at = vec4(vShadow.xy, layer, vShadow.z);
    // The sampler filters four compares (soft edges) or takes one (hard ones).
    lit = texture(uShadow, at);
#ifdef WIDE_SOFTNESS
    // The widest softness: four more filtered taps around the first. A program of its own,
    // not a branch on a uniform: a software rasteriser runs both sides of every branch.
    float d = uShadowTexel * 1.5;
    lit = 0.2 * lit + 0.2 * (texture(uShadow, at + vec4(d, d, 0.0, 0.0)) + texture(uShadow, at + vec4(-d, d, 0.0, 0.0)) +
                             texture(uShadow, at + vec4(d, -d, 0.0, 0.0)) + texture(uShadow, at + vec4(-d, -d, 0.0, 0.0)));
#endif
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
// Writes no colour; the depth the rasteriser produces is the whole result.
const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

// Takes a clip plane from the matrix: the fourth row plus or minus row 0, 1 or 2, pointing
// inwards. Normalising makes the dot product with a point a distance in metres, which is what lets
// Draw compare it with a sphere's radius.
glm::vec4 Plane(const glm::mat4& m, int row, float sign) {
  glm::vec4 p(m[0][3] + sign * m[0][row], m[1][3] + sign * m[1][row], m[2][3] + sign * m[2][row],
              m[3][3] + sign * m[3][row]);
  const float len = glm::length(glm::vec3(p));
  return len > 0 ? p / len : p;
}
}  // namespace

// The bits of kind choose the variant: 1 textured, 2 graded, 4 shadowed, so kind 5 is textured and
// shadowed without grading. ProgramIndex builds the same number, and the two must agree. The slot
// in programs_ is replaced after a successful compile, so a failure leaves the earlier program in
// place.
bool Renderer3D::MakeProgram(int kind, bool wideSoftness, std::string* error) {
  const bool textured = kind & 1, graded = kind & 2, shadowed = kind & 4;
  const std::string defines = std::string("#version 330 core\n") + (textured ? "#define TEXTURED\n" : "") +
                              (graded ? "#define GRADED\n" : "") + (shadowed ? "#define SHADOWED\n" : "") +
                              (shadowed && wideSoftness ? "#define WIDE_SOFTNESS\n" : "");
  const std::string vertex = defines + kVertex;
  const std::string fragment = defines + kFragment;
  Program p;
  p.shader = ShaderProgram::Create(std::string("3D") + (textured ? " textured" : "") + (graded ? " graded" : "") +
                                       (shadowed ? " shadowed" : "") + (shadowed && wideSoftness ? " wide" : ""),
                                   vertex.c_str(), fragment.c_str(), error);
  if (!p.shader) return false;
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
  p.shadowTexel = s.Uniform("uShadowTexel");
  p.normalOffset = s.Uniform("uNormalOffset");
  p.shadowWindow = s.Uniform("uShadowWindow");
  p.movingBoxes = s.Uniform("uMovingBoxes");
  // Sampler units are stored in the program, so setting them once is enough: 0 for the material, 1
  // for the colour table, 2 for the shadow maps. EndFrame binds to the same units. Samplers of
  // different types left on one unit would make the draw invalid.
  s.Use();
  glUniform1i(s.Uniform("uTexture"), 0);
  if (graded) glUniform1i(s.Uniform("uLut"), 1);
  if (shadowed) glUniform1i(s.Uniform("uShadow"), 2);
  glUseProgram(0);
  programs_[kind] = std::move(p);
  return true;
}

std::unique_ptr<Renderer3D> Renderer3D::Create(std::string* error) {
  std::unique_ptr<Renderer3D> r(new Renderer3D());
  // Three independent switches give eight variants. Building them here means that a shader error
  // shows at start-up and not in the middle of a race.
  for (int kind = 0; kind < 8; ++kind)
    if (!r->MakeProgram(kind, false, error)) return nullptr;
  r->depthShader_ = ShaderProgram::Create("3D shadow depth", kDepthVertex, kDepthFragment, error);
  if (!r->depthShader_) return nullptr;
  r->depthViewProj_ = r->depthShader_->Uniform("uViewProj");
  glUseProgram(0);
  // Just the name; EndFrame gives the buffer its storage once it knows how much a frame needs.
  glGenBuffers(1, &r->instanceBuffer_);
  return r;
}

bool Renderer3D::SetShadowMap(int size, int softness, std::string* error) {
  softness = std::clamp(softness, 0, 2);
  // The extra taps are compiled in, so crossing between 1 and 2 rebuilds the four shadowed
  // programs. Going from 0 to 1 changes the texture filter alone.
  if ((softness > 1) != (shadowSoftness_ > 1)) {
    for (int kind = 4; kind < 8; ++kind)
      if (!MakeProgram(kind, softness > 1, error)) return false;
  }
  shadowSoftness_ = softness;
  // Linear filtering of a depth-compare texture averages four compares: soft edges.
  const GLint filter = shadowSoftness_ > 0 ? GL_LINEAR : GL_NEAREST;
  // With the size unchanged the maps keep their depths, so a softness change does not force the
  // still things to be redrawn.
  if (size == shadowSize_) {
    if (shadowTexture_) {
      glBindTexture(GL_TEXTURE_2D_ARRAY, shadowTexture_);
      glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, filter);
      glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, filter);
    }
    return true;
  }
  auto drop = [this] {
    // GL ignores the name 0 in deletes, so this works before the first map exists; zeroing the
    // names afterwards keeps a later call from deleting them twice.
    glDeleteFramebuffers(2, shadowFbo_);
    if (shadowTexture_) glDeleteTextures(1, &shadowTexture_);
    shadowFbo_[0] = shadowFbo_[1] = shadowTexture_ = 0;
  };
  drop();
  // Zero until the new map is complete, so Begin leaves shadows off if anything below fails. The
  // still map has to be filled again because the new texture holds nothing.
  shadowSize_ = 0;
  stillValid_ = false;
  if (size <= 0) return true;
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  size = std::min(size, static_cast<int>(maxSize));
  glGenTextures(1, &shadowTexture_);
  glBindTexture(GL_TEXTURE_2D_ARRAY, shadowTexture_);
  // 16 bits: half the memory and clearing of 24, and steps far finer than the bias.
  glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_DEPTH_COMPONENT16, size, size, 2, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,
               nullptr);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, filter);
  // The maps wrap around: the world repeats across them, and the shader reads only the
  // window they hold.
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
  // A lookup compares and does not return depth: it gives 1, lit, where the receiver is no farther
  // from the sun than the stored caster.
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(2, shadowFbo_);
  bool ok = true;
  for (int layer = 0; layer < 2; ++layer) {
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_[layer]);
    glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, shadowTexture_, 0, layer);
    const GLenum none = GL_NONE;  // glDrawBuffer is not in ES
    // There is no colour attachment, so drawing and reading are pointed at nothing; desktop GL may
    // otherwise call the framebuffer incomplete.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok) {
    if (error) *error = "Shadow map " + std::to_string(size) + "x" + std::to_string(size) + " is incomplete";
    drop();
    return false;
  }
  shadowSize_ = size;
  return true;
}

Renderer3D::~Renderer3D() {
  if (instanceBuffer_) glDeleteBuffers(1, &instanceBuffer_);
  glDeleteFramebuffers(2, shadowFbo_);
  if (shadowTexture_) glDeleteTextures(1, &shadowTexture_);
}

// Framebuffer 0 is the window.
void Renderer3D::BeginFrame(const FrameParams& params, int width, int height) { Begin(params, 0, width, height); }

void Renderer3D::BeginFrame(const FrameParams& params, const RenderTarget& target) {
  Begin(params, target.framebuffer(), target.width(), target.height());
}

void Renderer3D::BeginFrame(const FrameParams& params, unsigned framebuffer, int width, int height) {
  Begin(params, framebuffer, width, height);
}

// Makes no GL calls itself; it sets up what Draw tests against and empties the queues. The colour
// filter in params is read again in EndFrame, so it has to last until then.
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
    // A square seen from the sun around the stretch of world ahead of the camera.
    const glm::mat4 camera = glm::inverse(params.view);
    const glm::vec3 eye = glm::vec3(camera[3]);
    // A camera looks down its own negative z, so the third column of its world matrix points
    // backwards.
    const glm::vec3 forward = -glm::normalize(glm::vec3(camera[2]));
    // The distance is the full side of the square: 120 m gives a radius of 60 m and a focus 30 m
    // ahead of the eye.
    shadowRadius_ = params.shadowDistance * 0.5f;
    // Centred a little ahead, so the ground at the bottom of the picture stays well inside.
    const glm::vec3 focus = eye + forward * (shadowRadius_ * 0.5f);
    glm::vec3 toSun = -params.lightDirection;
    toSun = glm::length(toSun) > 0 ? glm::normalize(toSun) : glm::vec3(0, 1, 0);
    PlaceShadowWindow(focus, toSun);
  }
  // Rows 0, 1 and 2 with both signs give left and right, bottom and top, near and far.
  for (int i = 0; i < 3; ++i) {
    planes_[i * 2] = Plane(viewProj_, i, 1.0f);
    planes_[i * 2 + 1] = Plane(viewProj_, i, -1.0f);
  }
  instances_.clear();
  opaque_.clear();
  transparent_.clear();
  stats_ = {};
}

// Queues the mesh and draws nothing yet. The item holds the mesh's address and the texture's GL
// name, so both objects must live until EndFrame. Shadow bookkeeping comes before the view test,
// since a caster outside the picture still matters to the maps.
void Renderer3D::Draw(const Mesh& mesh, const glm::mat4& model, const MeshMaterial& material) {
  if (!inFrame_) {
    if (!warnedOutsideFrame_) Log::Warning("Renderer3D: Draw outside BeginFrame/EndFrame is ignored");
    warnedOutsideFrame_ = true;
    return;
  }
  const glm::vec3 centre = glm::vec3(model * glm::vec4(mesh.boundsCentre(), 1.0f));
  // The longest axis decides, so the sphere still covers an unevenly scaled mesh: scales of 1, 1
  // and 3 turn a radius of 2 into 6.
  const float scale = std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                                glm::length(glm::vec3(model[2]))});
  const float radius = mesh.boundsRadius() * scale;
  bool inView = true;
  for (const glm::vec4& p : planes_) {
    // Fully behind one plane is enough to reject it. A sphere near a corner may pass although it
    // is out of view, which costs a draw but loses nothing.
    if (glm::dot(glm::vec3(p), centre) + p.w < -radius) {
      inView = false;
      break;
    }
  }
  const bool shade = shadowed_ && InShadowBox(centre, radius);
  const bool opaque = material.colour.a >= 1.0f;
  glm::vec2 light(0.0f);
  float lightRadius = 0.0f;
  if (shadowed_) {
    const glm::vec3 l = glm::vec3(lightRotation_ * glm::vec4(centre, 1.0f));
    // From here on the caster is measured in shadow texels from the sun's fixed origin, the unit
    // of the window and its rectangles. The radius gets one texel to spare.
    light = glm::vec2(l) / shadowTexel_;
    lightRadius = radius / shadowTexel_ + 1.0f;
    if (material.stationary && opaque) {
      // What the still map holds: every still caster and where it stands.
      auto mix = [this](std::uint64_t v) { frameStillHash_ = (frameStillHash_ ^ v) * 0x100000001b3ull; };
      // Folds the mesh's upload number and the model's bits into a running hash. The result
      // depends on order, so still things drawn in a different order from last frame cause a full
      // redraw of their map. Casters outside the shadow window count as well.
      mix(mesh.generation());
      for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
          std::uint32_t bits;
          // Compares the bits and not the values, so the smallest change of position is noticed.
          std::memcpy(&bits, &model[c][r], sizeof bits);
          mix(bits);
        }
    }
    if (shade && opaque && !material.stationary) {
      // Drawn a filter's reach wider than the shader reads it, so no lookup at the box's edge
      // sees last frame's texels.
      const float r = lightRadius + static_cast<float>(kFilterReach);
      movingRects_.push_back({static_cast<int>(std::floor(light.x - r)), static_cast<int>(std::floor(light.y - r)),
                              static_cast<int>(std::ceil(light.x + r)), static_cast<int>(std::ceil(light.y + r))});
    }
  }
  // Out of view it may still throw a shadow into view (a building behind the camera).
  if (!inView && !(shade && opaque)) {
    ++stats_.culled;
    return;
  }
  // Something kept just for its shadow is counted neither as drawn nor as culled.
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
  // An index and not a pointer, because instances_ may move in memory as it grows.
  const auto index = static_cast<std::uint32_t>(instances_.size());
  instances_.push_back(inst);
  // Metres in front of the camera, measured at the centre of the sphere; view space looks down
  // negative z.
  const float depth = -(params_.view * glm::vec4(centre, 1.0f)).z;
  // A negative determinant means the model mirrors the mesh, which turns its triangles' winding
  // round. The flag lets drawing swap the front face so that culling does not remove the visible
  // side.
  const Item item{&mesh, material.texture ? material.texture->id() : 0u, glm::determinant(glm::mat3(model)) < 0.0f,
                  depth, index, shade, !inView, !material.stationary, light, lightRadius};
  (material.colour.a < 1.0f ? transparent_ : opaque_).push_back(item);
}

// Joins neighbours that one instanced call can draw; it does not reorder, so items A A B A give
// three runs of 2, 1 and 1. The caller's sort decides how long the runs get. A run's depth is that
// of its nearest item, which is what the opaque runs are later sorted by.
void Renderer3D::CollectRuns(const std::vector<Item>& items, std::vector<Run>& runs) const {
  runs.clear();
  size_t i = 0;
  while (i < items.size()) {
    const Item& a = items[i];
    Run run{i, i + 1, a.depth};
    while (run.end < items.size() && items[run.end].mesh == a.mesh && items[run.end].texture == a.texture &&
           items[run.end].mirrored == a.mirrored && items[run.end].shade == a.shade &&
           items[run.end].castOnly == a.castOnly && items[run.end].moving == a.moving) {
      run.depth = std::min(run.depth, items[run.end].depth);
      ++run.end;
    }
    runs.push_back(run);
    i = run.end;
  }
}

// Uniform values belong to a program, so this is repeated for the variants the frame can use. It
// leaves p in use.
void Renderer3D::SetFrameUniforms(const Program& p) const {
  p.shader->Use();
  glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj_));
  const glm::vec3 cameraPos = glm::vec3(glm::inverse(params_.view)[3]);
  glUniform3fv(p.cameraPos, 1, glm::value_ptr(cameraPos));
  // A zero direction falls back to light from straight above, the same choice Begin makes for the
  // shadows; the two must match or shading and shadows would disagree.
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
    // The sun's view to map coordinates: a texture period per map side across, depth 0..1
    // over the span, less the bias against self-shadowing.
    const float n = static_cast<float>(shadowSize_);
    const float span = depthFar_ - depthNear_;
    glm::mat4 toMap(1.0f);
    // There is no offset here, as the repeating texture does the wrapping: in a map of 2048, texel
    // 5000 becomes 2.44 and reads texel 5000 - 4096 = 904.
    toMap[0][0] = toMap[1][1] = 1.0f / (n * shadowTexel_);
    toMap[2][2] = -1.0f / span;
    // Distance along the rays is minus the rotated z, so this gives (distance - near) / span. With
    // the span of 2000 m the bias of 0.45 m comes to 0.000225, taken off the receiver to bring it
    // slightly nearer the sun.
    toMap[3][2] = -depthNear_ / span - kShadowBiasMetres / span;
    const glm::mat4 m = toMap * lightRotation_;
    glUniformMatrix4fv(p.shadowMatrix, 1, GL_FALSE, glm::value_ptr(m));
    glUniform1f(p.shadowTexel, 1.0f / n);
    glUniform1f(p.normalOffset, kNormalOffsetTexels * shadowTexel_);
    // In from the window's edges by a filter's reach: filtering there reads across them.
    const TexelRect w = Window();
    const float reach = static_cast<float>(kFilterReach);
    glUniform4f(p.shadowWindow, (static_cast<float>(w.x0) + reach) / n, (static_cast<float>(w.y0) + reach) / n,
                (static_cast<float>(w.x1) - reach) / n, (static_cast<float>(w.y1) - reach) / n);
    float boxes[kMovingBoxes][4];
    for (size_t i = 0; i < kMovingBoxes; ++i) {
      // UpdateShadowMaps has by now clipped and merged the rectangles to no more than
      // kMovingBoxes, so none is left out here.
      const TexelRect b = i < movingRects_.size() ? movingRects_[i] : TexelRect{};
      const float none[4] = {1, 1, 0, 0};  // holds nothing
      const float reach = static_cast<float>(kFilterReach);
      // Pulls the box in by the reach that Draw added, so the filter's outer taps still land on
      // texels drawn this frame.
      const float here[4] = {(static_cast<float>(b.x0) + reach) / n, (static_cast<float>(b.y0) + reach) / n,
                             (static_cast<float>(b.x1) - reach) / n, (static_cast<float>(b.y1) - reach) / n};
      std::memcpy(boxes[i], b.empty() ? none : here, sizeof boxes[i]);
    }
    glUniform4fv(p.movingBoxes, kMovingBoxes, &boxes[0][0]);
  }
}

// Uses the bit values of MakeProgram. Items outside the shadow window take the unshadowed variant
// and skip the lookups.
int Renderer3D::ProgramIndex(bool textured, bool shade) const {
  return (textured ? 1 : 0) + (graded_ ? 2 : 0) + (shadowed_ && shade ? 4 : 0);
}

// Tests the sphere against a box that runs from -1 to 1. Radii are scaled by half its size: with a
// window radius of 60 m, a 6 m caster reaches 0.1 across, and with a span of 2000 m it reaches
// 0.006 in depth.
bool Renderer3D::InShadowBox(const glm::vec3& centre, float radius) const {
  // The box is orthographic: a sphere stays a sphere, scaled per axis.
  const glm::vec4 c = shadowMatrix_ * glm::vec4(centre, 1.0f);
  const float rx = radius / shadowRadius_;
  const float rz = radius * 2.0f / (depthFar_ - depthNear_);
  return std::abs(c.x) <= 1.0f + rx && std::abs(c.y) <= 1.0f + rx && std::abs(c.z) <= 1.0f + rz;
}

// Needs the mesh's vertex array and instanceBuffer_ bound, since GL records the current array
// buffer with each pointer. The seven vec4s lie 16 bytes apart in the field order of Instance. A
// divisor of 1 advances them once per instance instead of once per vertex.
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

// Counted in texels from the sun's fixed origin, not wrapped into the map; x1 and y1 lie just
// outside. It spans exactly one map side, so no two texels of the window share a place in the
// wrapped map.
Renderer3D::TexelRect Renderer3D::Window() const {
  const int half = shadowSize_ / 2;
  return {windowX_ - half, windowY_ - half, windowX_ - half + shadowSize_, windowY_ - half + shadowSize_};
}

// Decides what the still map can keep. A changed sun, texel size or depth span discards it; a
// small move of the view adds the uncovered strips to stillPending_; a jump of a whole map side
// discards it too. It also resets the per-frame rectangles and hash, so it has to run before the
// first Draw.
void Renderer3D::PlaceShadowWindow(const glm::vec3& focus, const glm::vec3& toSun) {
  // With the sun almost overhead, an up vector of y would be parallel to the view direction and
  // lookAt would break down.
  const glm::vec3 up = std::abs(toSun.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  // The sun's turn alone: texels are counted from a fixed origin, so a texel keeps its place
  // in the world (no crawling edges) and in the wrapped map while the view moves.
  const glm::mat4 rotation = glm::lookAt(glm::vec3(0.0f), -toSun, up);
  // Metres per texel: a radius of 60 m in a map of 2048 gives 120 / 2048, about 0.059.
  const float texel = 2.0f * shadowRadius_ / static_cast<float>(shadowSize_);
  const glm::vec3 at = glm::vec3(rotation * glm::vec4(focus, 1.0f));
  const int cx = static_cast<int>(std::lround(at.x / texel)), cy = static_cast<int>(std::lround(at.y / texel));
  const float depth = -at.z;
  // Exact comparison is wanted: stored depths fit one rotation and one texel size, so the smallest
  // change makes them useless.
  if (!stillValid_ || rotation != lightRotation_ || texel != shadowTexel_ ||
      std::abs(depth - 0.5f * (depthNear_ + depthFar_)) > kDepthSlack) {
    stillValid_ = false;
    lightRotation_ = rotation;
    shadowTexel_ = texel;
    depthNear_ = depth - kDepthReach;
    depthFar_ = depth + kDepthReach;
    windowX_ = cx;
    windowY_ = cy;
  } else if (std::abs(cx - windowX_) >= kWindowStep || std::abs(cy - windowY_) >= kWindowStep) {
    const int dx = cx - windowX_, dy = cy - windowY_;
    if (std::abs(dx) >= shadowSize_ || std::abs(dy) >= shadowSize_) {
      stillValid_ = false;
    } else {
      // The strips the window moves onto: one across (full height), one along the rest.
      const TexelRect before = Window();
      // The window moves on both axes once either has gone a full step, so the strips below can be
      // narrower than kWindowStep on the other axis.
      windowX_ = cx;
      windowY_ = cy;
      const TexelRect after = Window();
      // What the old and new windows share across. Going from 0..2048 on both axes by 20 and 16,
      // the first strip is x 2048..2068 by y 16..2064, and the second x 20..2048 by y 2048..2064.
      // Trimming keep stops the corner from being drawn twice.
      TexelRect keep = after;
      if (dx > 0) {
        stillPending_.push_back({before.x1, after.y0, after.x1, after.y1});
        keep.x1 = before.x1;
      } else if (dx < 0) {
        stillPending_.push_back({after.x0, after.y0, before.x0, after.y1});
        keep.x0 = before.x0;
      }
      if (dy > 0) stillPending_.push_back({keep.x0, before.y1, keep.x1, after.y1});
      else if (dy < 0) stillPending_.push_back({keep.x0, after.y0, keep.x1, before.y0});
    }
  }
  if (!stillValid_) {
    windowX_ = cx;
    windowY_ = cy;
  }
  // World to the window's box, -1..1 on each axis, for culling against it.
  const TexelRect w = Window();
  // Built in metres from the window as it now stands, which may trail the focus by up to 15
  // texels, so that InShadowBox agrees with what the maps hold.
  shadowMatrix_ = glm::ortho(static_cast<float>(w.x0) * texel, static_cast<float>(w.x1) * texel,
                             static_cast<float>(w.y0) * texel, static_cast<float>(w.y1) * texel, depthNear_, depthFar_) *
                  rotation;
  movingRects_.clear();
  // Starts from the map size, so a frame without still casters also has a definite hash to
  // compare.
  frameStillHash_ = 0xcbf29ce484222325ull ^ static_cast<std::uint64_t>(shadowSize_);
}

// Draws still or moving casters into one rectangle of the sun's plane. It relies on
// UpdateShadowMaps for the viewport, depth state, polygon offset, depth program and an enabled
// scissor test, and for still casters also on framebuffer 0 of shadowFbo_ being bound. The
// rectangle may lie anywhere, negative texels included.
void Renderer3D::DrawCasters(const TexelRect& rect, bool moving) {
  const int n = shadowSize_;
  // The rectangle in the sun's texels, cut where the wrapped map repeats: each piece is drawn
  // with the projection of its own period.
  for (int py = FloorDiv(rect.y0, n); py * n < rect.y1; ++py) {
    for (int px = FloorDiv(rect.x0, n); px * n < rect.x1; ++px) {
      // In a map of 2048, a rectangle from x 2000 to 2100 splits into 2000..2048 in period 0 and
      // 2048..2100 in period 1; the second is drawn at x 0..52.
      const TexelRect piece{std::max(rect.x0, px * n), std::max(rect.y0, py * n), std::min(rect.x1, (px + 1) * n),
                            std::min(rect.y1, (py + 1) * n)};
      if (piece.empty()) continue;
      (moving ? stats_.movingShadowTexels : stats_.stillShadowTexels) += piece.area();
      const float t = shadowTexel_;
      const glm::mat4 projection =
          glm::ortho(static_cast<float>(px * n) * t, static_cast<float>((px + 1) * n) * t, static_cast<float>(py * n) * t,
                     static_cast<float>((py + 1) * n) * t, depthNear_, depthFar_) *
          lightRotation_;
      // Maps the whole period onto the full viewport, so a texel keeps its size and place; the
      // scissor does the cutting down to the piece.
      glUniformMatrix4fv(depthViewProj_, 1, GL_FALSE, glm::value_ptr(projection));
      const int x = piece.x0 - px * n, y = piece.y0 - py * n, w = piece.x1 - piece.x0, h = piece.y1 - piece.y0;
      if (moving) {
        // Over a copy of the still things' depth, so one lookup sees both.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, shadowFbo_[0]);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowFbo_[1]);
        // Blits obey the scissor, which still holds the previous piece or pass and would cut this
        // copy.
        glDisable(GL_SCISSOR_TEST);
        glBlitFramebuffer(x, y, x + w, y + h, x, y, x + w, y + h, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        glEnable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_[1]);
        glScissor(x, y, w, h);
      } else {
        glScissor(x, y, w, h);
        // The clear obeys the scissor, so depths outside the piece survive. That is what lets a
        // strip be renewed on its own.
        glClear(GL_DEPTH_BUFFER_BIT);
      }
      // Position of the current run in the uploaded instances. Runs that are passed over must
      // still advance it, or later casters would be drawn with another mesh's transforms.
      size_t first = 0;
      bool mirrored = false;
      glFrontFace(GL_CCW);
      for (const Run& r : opaqueRuns_) {
        const Item& head = opaque_[r.begin];
        if (!head.shade || head.moving != moving) {  // casts nothing here
          first += r.end - r.begin;
          continue;
        }
        bool bound = false;
        // Consecutive casters over the piece share a call; the rest are skipped.
        size_t k = r.begin;
        while (k < r.end) {
          auto over = [&](const Item& it) {
            return it.light.x + it.lightRadius > static_cast<float>(piece.x0) &&
                   it.light.x - it.lightRadius < static_cast<float>(piece.x1) &&
                   it.light.y + it.lightRadius > static_cast<float>(piece.y0) &&
                   it.light.y - it.lightRadius < static_cast<float>(piece.y1);
          };
          if (!over(opaque_[k])) {
            ++k;
            continue;
          }
          size_t end = k + 1;
          while (end < r.end && over(opaque_[end])) ++end;
          // Put off until a caster is found over the piece, so runs that miss it cost no binding.
          if (!bound) {
            glBindVertexArray(head.mesh->vertexArray());
            if (head.mirrored != mirrored) {
              glFrontFace(head.mirrored ? GL_CW : GL_CCW);
              mirrored = head.mirrored;
            }
            bound = true;
          }
          // The uploaded order follows the runs, so item k sits k - r.begin places after the start
          // of its run.
          BindInstances(first + (k - r.begin));
          glDrawElementsInstanced(GL_TRIANGLES, head.mesh->indexCount(), head.mesh->indexType(), nullptr,
                                  static_cast<GLsizei>(end - k));
          k = end;
        }
        first += r.end - r.begin;
      }
    }
  }
  glFrontFace(GL_CCW);
}

// Brings both layers up to date for this frame: pending still areas first, then the moving boxes,
// which copy from the still layer and would pick up old depths the other way round. It needs the
// instances already uploaded and the opaque runs collected.
void Renderer3D::UpdateShadowMaps() {
  // Replaces any strips waiting from the window's moves, since the full window covers them.
  if (!stillValid_ || frameStillHash_ != stillHash_) {
    // New still things, or the view jumped: the whole window again.
    stillPending_.assign(1, Window());
    stillValid_ = true;
    stillHash_ = frameStillHash_;
  }
  // The viewport stays at the full map for the whole pass; pieces are limited by scissor alone.
  glViewport(0, 0, shadowSize_, shadowSize_);
  glEnable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  // Back faces cast: single-sided ground and road never shade themselves.
  glEnable(GL_CULL_FACE);
  glCullFace(GL_FRONT);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes stored depth away from the sun, more so on faces steep to the rays, where one texel
  // spans a large range of depth.
  glPolygonOffset(1.5f, 2.0f);
  depthShader_->Use();
  if (!stillPending_.empty()) {
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_[0]);
    for (const TexelRect& r : stillPending_) DrawCasters(r, false);
    stillPending_.clear();
  }
  // Moving things: boxes that touch become one (a car and its wheels), and the nearest two
  // join while there are more than the shader reads.
  const TexelRect w = Window();
  std::vector<TexelRect>& boxes = movingRects_;
  auto join = [](const TexelRect& a, const TexelRect& b) {
    return TexelRect{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
  };
  // Texels beyond the window would wrap onto places that belong to its other side, so boxes are
  // cut to it and those left empty are dropped.
  for (TexelRect& b : boxes) b = {std::max(b.x0, w.x0), std::max(b.y0, w.y0), std::min(b.x1, w.x1), std::min(b.y1, w.y1)};
  std::erase_if(boxes, [](const TexelRect& b) { return b.empty(); });
  // Each pass joins one pair and starts over, because the larger box may now touch others. With
  // one box fewer each time, the loop ends.
  for (bool merged = true; merged;) {
    merged = false;
    size_t bi = 0, bj = 0;
    long best = -1;
    for (size_t i = 0; i < boxes.size(); ++i)
      for (size_t j = i + 1; j < boxes.size(); ++j) {
        const TexelRect &a = boxes[i], &b = boxes[j];
        // Boxes that merely share an edge count as touching, hence <= where x1 and y1 are
        // exclusive.
        const bool touch = a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
        // The extra area a join would have to draw: two 10 by 10 boxes with a gap of 5 between
        // them join to 25 by 10, so 250 - 200 = 50. Overlap makes it negative, but such pairs
        // touch and are taken at once.
        const long growth = join(a, b).area() - a.area() - b.area();
        if (touch || (boxes.size() > kMovingBoxes && (best < 0 || growth < best))) {
          bi = i;
          bj = j;
          // -1 means no pair was chosen, so a touching pair is marked -2 to keep the two apart.
          best = touch ? -2 : growth;
          if (touch) i = j = boxes.size();  // join these now
        }
      }
    if (best != -1) {
      boxes[bi] = join(boxes[bi], boxes[bj]);
      // bj is greater than bi, so erasing it does not shift the box just joined.
      boxes.erase(boxes.begin() + static_cast<long>(bj));
      merged = true;
    }
  }
  for (const TexelRect& r : boxes) DrawCasters(r, true);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glCullFace(GL_BACK);
}

// Turns the queue into GL calls: sort, collect runs, upload, shadow maps, clear, opaque,
// transparent. The instance upload and all passes walk the runs in the same order, and that shared
// order is what ties an item to its transform. A second call without a new BeginFrame does
// nothing.
void Renderer3D::EndFrame() {
  if (!inFrame_) return;
  inFrame_ = false;

  // Opaque: group by mesh and texture (near to far inside a group), then draw the groups
  // nearest first, so what they hide is rejected by the depth test before it is shaded.
  std::sort(opaque_.begin(), opaque_.end(), [](const Item& a, const Item& b) {
    // The sort keys are the fields CollectRuns compares, so equal items end up side by side.
    // Leaving one out would scatter them and break batches apart.
    if (a.mesh != b.mesh) return a.mesh < b.mesh;
    if (a.texture != b.texture) return a.texture < b.texture;
    if (a.mirrored != b.mirrored) return a.mirrored < b.mirrored;
    if (a.castOnly != b.castOnly) return a.castOnly < b.castOnly;
    if (a.shade != b.shade) return a.shade < b.shade;
    if (a.moving != b.moving) return a.moving < b.moving;
    return a.depth < b.depth;
  });
  CollectRuns(opaque_, opaqueRuns_);
  // Moves the runs and not the items; a run's begin and end still point into opaque_.
  std::sort(opaqueRuns_.begin(), opaqueRuns_.end(), [](const Run& a, const Run& b) { return a.depth < b.depth; });
  // Transparent: strictly far to near; consecutive equal draws still share a call.
  std::stable_sort(transparent_.begin(), transparent_.end(),
                   [](const Item& a, const Item& b) { return a.depth > b.depth; });
  CollectRuns(transparent_, transparentRuns_);
  ordered_.clear();
  ordered_.reserve(instances_.size());
  for (const Run& r : opaqueRuns_)
    for (size_t k = r.begin; k < r.end; ++k) ordered_.push_back(instances_[opaque_[k].instance]);
  // Transparent instances follow the opaque ones, so their first entry is at opaque_.size().
  for (const Item& it : transparent_) ordered_.push_back(instances_[it.instance]);

  if (!ordered_.empty()) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const size_t bytes = ordered_.size() * sizeof(Instance);
    // Orphan the old store each frame so the driver need not wait for last frame's draws.
    if (bytes > instanceCapacity_) instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), ordered_.data());
    // After the upload, because casters are drawn from the same instance buffer, and before the
    // target is bound, because this pass binds framebuffers of its own.
    if (shadowed_) UpdateShadowMaps();
  }

  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glViewport(0, 0, width_, height_);
  glDisable(GL_SCISSOR_TEST);
  // A width of 0 means the whole target. Set before the clear, so that a picture inside another
  // clears its own area and no more.
  if (params_.scissor.z > 0) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(params_.scissor.x, params_.scissor.y, params_.scissor.z, params_.scissor.w);
  }
  // Clears obey the write masks, so a mask left off by other drawing would leave old depth or
  // colour in place.
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  if (params_.clearColourBuffer) {
    glm::vec4 c = params_.clearColour;
    // The shader grades what it draws, and the clear does not pass through it; grading the colour
    // here keeps the background in line with fogged geometry.
    if (graded_) c = glm::vec4(params_.colourFilter->Grade(glm::vec3(c)), c.a);
    glClearColor(c.r, c.g, c.b, c.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  } else if (!params_.keepDepth) {
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }
  // An empty frame still clears its target, but needs no programs or shadow maps.
  if (ordered_.empty()) {
    glDisable(GL_SCISSOR_TEST);
    return;
  }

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
  // Set last, so the plain program is the one in use and boundProgram_ starts out true.
  SetFrameUniforms(programs_[plain]);
  if (graded_) {
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_3D, params_.colourFilter->lookupTexture());
  }
  if (shadowed_) {
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D_ARRAY, shadowTexture_);
  }
  // DrawRun binds material textures to the active unit, so unit 0 must be selected again after the
  // others.
  glActiveTexture(GL_TEXTURE0);
  // The shadow pass and code outside the renderer may have changed bindings, so nothing is assumed
  // from before.
  boundMesh_ = nullptr;
  boundTexture_ = 0;
  boundProgram_ = plain;
  boundMirrored_ = false;

  size_t first = 0;
  for (const Run& r : opaqueRuns_) {
    // Skips runs that are in the list for their shadow, while first still counts past their
    // instances.
    if (!opaque_[r.begin].castOnly) DrawRun(opaque_, r, first);
    first += r.end - r.begin;
  }
  if (!transparentRuns_.empty()) {
    glEnable(GL_BLEND);
    // Colour blends by alpha, while the alpha channel builds up coverage: 0.5 drawn over 0.5 gives
    // 0.5 + 0.5 * 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Transparent things are tested against the opaque depth but write none, so one does not cut
    // away another that overlaps it.
    glDepthMask(GL_FALSE);
    // These runs were not reordered after collecting, so r.begin is also their offset among the
    // transparent instances.
    for (const Run& r : transparentRuns_) DrawRun(transparent_, r, opaque_.size() + r.begin);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  glFrontFace(GL_CCW);
  glBindVertexArray(0);
  glDisable(GL_SCISSOR_TEST);
}

// Draws one run with a single call and changes just the state that differs from the last run. The
// bound members mirror GL's state, so code that binds something between runs must update them too.
void Renderer3D::DrawRun(const std::vector<Item>& items, const Run& run, size_t firstInstance) {
  const Item& item = items[run.begin];
  const Mesh& mesh = *item.mesh;
  if (boundMesh_ != &mesh) {
    glBindVertexArray(mesh.vertexArray());
    boundMesh_ = &mesh;
  }
  // After the vertex array is bound, since the pointers are stored in it. It is repeated even for
  // the same mesh, because the run starts at another instance.
  BindInstances(firstInstance);
  const int program = ProgramIndex(item.texture != 0, item.shade);
  if (boundProgram_ != program) {
    programs_[program].shader->Use();
    boundProgram_ = program;
  }
  // An untextured run leaves the old texture bound; its program does not sample it, and the next
  // textured run may reuse it.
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
