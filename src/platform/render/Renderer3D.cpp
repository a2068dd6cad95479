/*
 * Records mesh draws between BeginFrame and EndFrame and turns them into instanced GL calls. Draw
 * culls by bounding sphere, stores the per-instance data in instances_ and files a small Item
 * pointing to it under opaque or transparent. EndFrame sorts the items, CollectRuns cuts them into
 * runs, and the instances are copied to ordered_ in the same order, so that each run is one
 * contiguous slice of the instance buffer. DrawRun depends on that layout and on the bound-state
 * fields that EndFrame resets first.
 */
#include "platform/render/Renderer3D.h"

#include <epoxy/gl.h>
#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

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

// The model matrix arrives as four columns in locations 4 to 7, since an attribute holds at most
// four floats. Fog falls with the square of density times distance: density 0.01 at 100 metres
// gives f = 1 and vFog = 0.37, so 37% of the surface colour is left.
const char* kVertex = R"(#version 330 core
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
out vec4 vColour;
out vec2 vUv;
out float vFog;
// Lighting and fog are worked out per vertex: faces here are flat or gently curved, and on a
// software rasteriser every instruction saved per pixel shows in the frame time.
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  vec4 c = aColour * iColour;
  if (iParams.x < 0.5) {
    // Inverse-transpose keeps normals right under non-uniform scale (flattened boxes).
    vec3 n = normalize(transpose(inverse(mat3(model))) * aNormal);
    c.rgb *= uAmbient + uLightColour * max(dot(n, uToLight), 0.0);
  }
  vColour = c;
  vUv = aUv * iUv.zw + iUv.xy;
  float f = uFogDensity * distance(world.xyz, uCameraPos);
  vFog = exp(-f * f);
  gl_Position = uViewProj * world;
}
)";

// Has no version line, because Create puts that and the defines in front. The clamp before the
// lookup keeps the texel index within 0 to 63 when strong light pushes a channel above 1; a
// channel of 0.5 becomes 31.5 + 0.5 and reads texel 32.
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
out vec4 fragColour;
void main() {
  vec4 c = vColour;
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

// Adds or subtracts one matrix row to the fourth row, which gives the plane where that clip
// coordinate equals -w or +w, with its normal pointing into the view. For an identity matrix, row
// 0 and sign 1 this is (1, 0, 0, 1), so points with x >= -1 are inside. Dividing by the normal's
// length makes the plane test a world distance, comparable with a radius.
glm::vec4 Plane(const glm::mat4& m, int row, float sign) {
  glm::vec4 p(m[0][3] + sign * m[0][row], m[1][3] + sign * m[1][row], m[2][3] + sign * m[2][row],
              m[3][3] + sign * m[3][row]);
  const float len = glm::length(glm::vec3(p));
  return len > 0 ? p / len : p;
}
}  // namespace

std::unique_ptr<Renderer3D> Renderer3D::Create(std::string* error) {
  std::unique_ptr<Renderer3D> r(new Renderer3D());
  for (int kind = 0; kind < 4; ++kind) {
    const bool textured = kind & 1, graded = kind & 2;
    // GLSL wants the version line before anything else, so the defines go between it and the
    // shared body.
    const std::string fragment = std::string("#version 330 core\n") + (textured ? "#define TEXTURED\n" : "") +
                                 (graded ? "#define GRADED\n" : "") + kFragment;
    Program& p = r->programs_[kind];
    p.shader = ShaderProgram::Create(std::string("3D") + (textured ? " textured" : "") + (graded ? " graded" : ""),
                                     kVertex, fragment.c_str(), error);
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
    s.Use();
    // Sampler units are fixed once here: 0 for the mesh texture, 1 for the colour lookup. EndFrame
    // binds to the same units, and glUniform1i needs the program in use.
    glUniform1i(s.Uniform("uTexture"), 0);
    if (graded) glUniform1i(s.Uniform("uLut"), 1);
  }
  glUseProgram(0);
  // Just the name; storage is first allocated by an EndFrame that has something to draw.
  glGenBuffers(1, &r->instanceBuffer_);
  return r;
}

Renderer3D::~Renderer3D() {
  if (instanceBuffer_) glDeleteBuffers(1, &instanceBuffer_);
}

void Renderer3D::BeginFrame(const FrameParams& params, int width, int height) { Begin(params, 0, width, height); }

void Renderer3D::BeginFrame(const FrameParams& params, const RenderTarget& target) {
  Begin(params, target.framebuffer(), target.width(), target.height());
}

// Starts recording without touching GL. The parameters are copied, but colourFilter stays a
// pointer, so the filter must live until EndFrame.
void Renderer3D::Begin(const FrameParams& params, unsigned framebuffer, int width, int height) {
  if (inFrame_) Log::Warning("Renderer3D: BeginFrame without EndFrame; the earlier frame is dropped");
  inFrame_ = true;
  params_ = params;
  framebuffer_ = framebuffer;
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  // Decided once for the frame; the later uses of colourFilter are guarded by this flag, which
  // also covers a null filter.
  graded_ = params.colourFilter && params.colourFilter->active();
  viewProj_ = params.projection * params.view;
  // Pairs in order: left and right, bottom and top, near and far.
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
  // The longest column of the matrix is the largest axis scale: scale (1, 3, 1) turns a bounds
  // radius of 0.5 into 1.5.
  const float scale = std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                                glm::length(glm::vec3(model[2]))});
  const float radius = mesh.boundsRadius() * scale;
  for (const glm::vec4& p : planes_) {
    // The signed distance is negative outside a plane, so a mesh goes only when its whole sphere
    // is beyond one. With radius 2, a centre 1.5 outside is kept. Spheres just off a corner of the
    // view may pass too, which costs a draw but loses nothing.
    if (glm::dot(glm::vec3(p), centre) + p.w < -radius) {
      ++stats_.culled;
      return;
    }
  }
  ++stats_.draws;
  Instance inst;
  std::memcpy(inst.model, glm::value_ptr(model), sizeof inst.model);
  std::memcpy(inst.colour, glm::value_ptr(material.colour), sizeof inst.colour);
  inst.uv[0] = material.uvOffset.x;
  inst.uv[1] = material.uvOffset.y;
  inst.uv[2] = material.uvScale.x;
  inst.uv[3] = material.uvScale.y;
  inst.params[0] = material.unlit ? 1.0f : 0.0f;
  inst.params[1] = inst.params[2] = inst.params[3] = 0.0f;
  const auto index = static_cast<std::uint32_t>(instances_.size());
  instances_.push_back(inst);
  // View space looks down negative z, so the sign is flipped to make depth grow away from the
  // camera.
  const float depth = -(params_.view * glm::vec4(centre, 1.0f)).z;
  // A negative determinant means the transform mirrors the mesh and reverses its winding; DrawRun
  // then swaps the front face, or culling would remove the wrong side.
  const Item item{&mesh, material.texture ? material.texture->id() : 0u,
                  glm::determinant(glm::mat3(model)) < 0.0f, depth, index};
  (material.colour.a < 1.0f ? transparent_ : opaque_).push_back(item);
}

// Joins neighbours only: meshes A A B A give three runs, of 2, 1 and 1 items. The opaque list is
// therefore sorted by the same three keys beforehand, while the transparent list keeps its depth
// order and merges what happens to be adjacent.
void Renderer3D::CollectRuns(const std::vector<Item>& items, std::vector<Run>& runs) const {
  runs.clear();
  size_t i = 0;
  while (i < items.size()) {
    const Item& a = items[i];
    Run run{i, i + 1, a.depth};
    while (run.end < items.size() && items[run.end].mesh == a.mesh && items[run.end].texture == a.texture &&
           items[run.end].mirrored == a.mirrored) {
      run.depth = std::min(run.depth, items[run.end].depth);
      ++run.end;
    }
    runs.push_back(run);
    i = run.end;
  }
}

// Leaves p as the program in use, which EndFrame relies on.
void Renderer3D::SetFrameUniforms(const Program& p) const {
  p.shader->Use();
  glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj_));
  // The last column of the inverse view matrix is the camera's world position.
  const glm::vec3 cameraPos = glm::vec3(glm::inverse(params_.view)[3]);
  glUniform3fv(p.cameraPos, 1, glm::value_ptr(cameraPos));
  const float lightLen = glm::length(params_.lightDirection);
  // The shader wants the direction towards the light, so the travel direction is negated. A zero
  // vector cannot be normalised and counts as light from straight above.
  const glm::vec3 toLight = lightLen > 0 ? -params_.lightDirection / lightLen : glm::vec3(0, 1, 0);
  glUniform3fv(p.toLight, 1, glm::value_ptr(toLight));
  glUniform3fv(p.lightColour, 1, glm::value_ptr(params_.lightColour));
  glUniform3fv(p.ambient, 1, glm::value_ptr(params_.ambientColour));
  glUniform3fv(p.fogColour, 1, glm::value_ptr(params_.fogColour));
  glUniform1f(p.fogDensity, std::max(params_.fogDensity, 0.0f));
  if (graded_) glUniform1f(p.blend, params_.colourFilter->blend());
}

void Renderer3D::EndFrame() {
  if (!inFrame_) return;
  inFrame_ = false;

  // Opaque: group by mesh and texture (near to far inside a group), then draw the groups
  // nearest first, so what they hide is rejected by the depth test before it is shaded.
  std::sort(opaque_.begin(), opaque_.end(), [](const Item& a, const Item& b) {
    // Address order has no meaning here; it just brings equal meshes together.
    if (a.mesh != b.mesh) return a.mesh < b.mesh;
    if (a.texture != b.texture) return a.texture < b.texture;
    if (a.mirrored != b.mirrored) return a.mirrored < b.mirrored;
    return a.depth < b.depth;
  });
  CollectRuns(opaque_, opaqueRuns_);
  std::sort(opaqueRuns_.begin(), opaqueRuns_.end(), [](const Run& a, const Run& b) { return a.depth < b.depth; });
  // Transparent: strictly far to near; consecutive equal draws still share a call.
  std::stable_sort(transparent_.begin(), transparent_.end(),
                   [](const Item& a, const Item& b) { return a.depth > b.depth; });
  CollectRuns(transparent_, transparentRuns_);
  // Opaque instances come first in run order, then the transparent ones in list order. The offsets
  // handed to DrawRun below assume exactly this layout.
  ordered_.clear();
  ordered_.reserve(instances_.size());
  for (const Run& r : opaqueRuns_)
    for (size_t k = r.begin; k < r.end; ++k) ordered_.push_back(instances_[opaque_[k].instance]);
  for (const Item& it : transparent_) ordered_.push_back(instances_[it.instance]);

  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glViewport(0, 0, width_, height_);
  // glClear obeys the scissor and the write masks, so state left by other drawing could make the
  // clear partial.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  if (params_.clearColourBuffer) {
    glm::vec4 c = params_.clearColour;
    // A clear does not pass through the fragment shader, so its colour is graded on the CPU to
    // match the meshes.
    if (graded_) c = glm::vec4(params_.colourFilter->Grade(glm::vec3(c)), c.a);
    glClearColor(c.r, c.g, c.b, c.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  } else {
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }
  if (ordered_.empty()) return;

  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  const size_t bytes = ordered_.size() * sizeof(Instance);
  // Orphan the old store each frame so the driver need not wait for last frame's draws.
  if (bytes > instanceCapacity_) instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
  // Allocates the full capacity, which at least doubles when it has to grow: 100 instances of 112
  // bytes need 11200, and a capacity of 8000 becomes 16000.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), ordered_.data());

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  glDisable(GL_BLEND);
  const int grade = graded_ ? 2 : 0;
  // The untextured program is set up last and so stays in use, which is what boundProgram_ = grade
  // records below.
  SetFrameUniforms(programs_[grade + 1]);
  SetFrameUniforms(programs_[grade]);
  if (graded_) {
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_3D, params_.colourFilter->lookupTexture());
  }
  // Back to unit 0, because DrawRun binds mesh textures to whichever unit is active.
  glActiveTexture(GL_TEXTURE0);
  // Other code may have changed GL bindings since the last frame, and an old mesh address may
  // belong to a new mesh, so nothing is assumed bound.
  boundMesh_ = nullptr;
  boundTexture_ = 0;
  boundProgram_ = grade;
  boundMirrored_ = false;

  // The opaque runs were reordered by depth, so r.begin no longer tells where their instances lie
  // in the buffer. A running sum does: runs of 3 and 2 items start at 0 and 3.
  size_t first = 0;
  for (const Run& r : opaqueRuns_) {
    DrawRun(opaque_, r, first);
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
  // The last run may have been a mirrored one that left clockwise as the front.
  glFrontFace(GL_CCW);
  glBindVertexArray(0);
}

// Expects instanceBuffer_ to be bound to GL_ARRAY_BUFFER, since glVertexAttribPointer stores that
// binding in the mesh's vertex array.
void Renderer3D::DrawRun(const std::vector<Item>& items, const Run& run, size_t firstInstance) {
  const Item& item = items[run.begin];
  const Mesh& mesh = *item.mesh;
  if (boundMesh_ != &mesh) {
    glBindVertexArray(mesh.vertexArray());
    boundMesh_ = &mesh;
  }
  // GL 3.3 has no base instance, so the per-instance pointers start at this run's first entry.
  const auto stride = static_cast<GLsizei>(sizeof(Instance));
  // For a run starting at instance 3 the base is 336 bytes, and the colour, at k = 4, is read from
  // 336 + 64 = 400.
  const size_t base = firstInstance * sizeof(Instance);
  for (GLuint k = 0; k < 7; ++k) {
    const GLuint loc = kInstanceLocation + k;
    glEnableVertexAttribArray(loc);
    glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + k * 16));
    // Divisor 1 moves the attribute on once per instance instead of once per vertex.
    glVertexAttribDivisor(loc, 1);
  }
  const int program = (item.texture ? 1 : 0) + (graded_ ? 2 : 0);
  if (boundProgram_ != program) {
    programs_[program].shader->Use();
    boundProgram_ = program;
  }
  // An untextured run leaves the earlier texture bound, as its program does not sample it.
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
