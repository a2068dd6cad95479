/*
 * Draws the scene into the window once per call of Render, and into named textures for cameras
 * that ask for one. Collect walks the live objects and turns them into a flat list of items (mesh,
 * world matrix, material), plus the frame's light and fog; the passes after it read that list and
 * never go back to the objects. GPU copies are cached by source address and dropped by Evict when
 * unused, so item pointers hold only until the end of the frame. The main picture goes straight to
 * the window or through a multisampled, smoothed or kept surface. In a scene without a track that
 * picture is kept between frames, and KeptDamage finds the box of pixels that must be redrawn.
 */
#include "platform/render/SceneRenderer.h"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneView.h"
#include "platform/physics/MeshData.h"
#include "platform/render/ColorLookupFilter.h"
#include "platform/render/ColorLookupTable.h"
#include "platform/render/EdgeSmoothPass.h"
#include "platform/render/GL.h"
#include "platform/render/Image.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/SceneryBuilder.h"
#include "platform/render/SkyPass.h"
#include "platform/render/SoftwareRasteriser.h"
#include "platform/render/Texture.h"
#include "platform/vehicle/CarCamera.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/RacingLine.h"
#include "platform/vehicle/TrackGeometry.h"

namespace brim {
namespace {

constexpr long kEvictAfterFrames = 120;  // GPU copies of meshes nobody drew for this long go
// A mesh that kept its place and shape this many frames counts as still: its sun shadow is
// kept from frame to frame (a parked car, a gate) until it moves again.
constexpr int kStillAfterFrames = 30;
// A scene without a track (a showroom, a menu's backdrop) is a few metres across: its sun
// shadows reach this far, from maps at most this big (about the texel size of a race's).
constexpr float kShowroomShadowDistance = 24.0f;
constexpr int kShowroomShadowMap = 1024;

glm::vec4 ToVec(const Color& c) { return {c.r, c.g, c.b, c.a}; }

// A camera's own pose and lens, before any car camera moves it.
SceneRenderer::View ViewOf(const Camera& c) {
  SceneRenderer::View v;
  GameObject* o = c.gameObject();
  // The object travels with the view so that SetFilter can later search it and its children for a
  // colour lookup.
  v.object = o;
  v.position = o->transform().position();
  v.rotation = o->transform().rotation();
  v.fieldOfView = c.fieldOfView;
  v.nearClip = c.nearClip;
  v.farClip = c.farClip;
  v.orthographic = c.orthographic;
  v.orthographicSize = c.orthographicSize;
  v.clearColour = ToVec(c.clearColor);
  return v;
}

// Rings of vertices from the top pole down, each ring holding slices + 1 of them: the first and
// last share a place but not a u, so a texture wraps without a smeared seam. With 18 slices and 12
// stacks that is 13 rings of 19, or 247 vertices, and 396 triangles.
MeshGeometry Sphere(float radius, int slices, int stacks) {
  MeshGeometry m;
  for (int j = 0; j <= stacks; ++j) {
    const float v = static_cast<float>(j) / static_cast<float>(stacks);
    const float phi = glm::pi<float>() * v;  // from the top
    for (int i = 0; i <= slices; ++i) {
      const float u = static_cast<float>(i) / static_cast<float>(slices);
      const float theta = glm::two_pi<float>() * u;
      const glm::vec3 n{std::sin(phi) * std::sin(theta), std::cos(phi), std::sin(phi) * std::cos(theta)};
      m.positions.push_back(n * radius);
      m.normals.push_back(n);
      m.uvs.push_back({u, v});
    }
  }
  const auto row = static_cast<std::uint32_t>(slices + 1);
  for (int j = 0; j < stacks; ++j)
    for (int i = 0; i < slices; ++i) {
      const std::uint32_t a = static_cast<std::uint32_t>(j) * row + static_cast<std::uint32_t>(i);
      const std::uint32_t b = a + row;
      // Counter-clockwise seen from outside.
      if (j > 0) m.indices.insert(m.indices.end(), {a, b, a + 1});
      // At a pole a whole ring shares one point, so half of each quad there has no area. The top
      // row leaves out the triangle with a and a + 1 at the pole, the bottom row the one with b
      // and b + 1.
      if (j < stacks - 1) m.indices.insert(m.indices.end(), {a + 1, b, b + 1});
    }
  m.SetColour(glm::vec4(1.0f));
  return m;
}

// Smooth normals from the triangles, for meshes that came without any.
void FillNormals(MeshGeometry& m) {
  // A mesh that brought normals keeps them untouched.
  if (!m.normals.empty()) return;
  m.normals.assign(m.positions.size(), glm::vec3(0.0f));
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const std::uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
    // The callers validate only after this has run, so an index may still point past the vertices;
    // such a triangle adds nothing.
    if (a >= m.positions.size() || b >= m.positions.size() || c >= m.positions.size()) continue;
    // Left at its full length, which is twice the triangle's area, so a large face pulls a shared
    // vertex's normal more than a sliver does.
    const glm::vec3 n = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
    m.normals[a] += n;
    m.normals[b] += n;
    m.normals[c] += n;
  }
  // A vertex that no triangle uses, or whose faces cancel out, has a sum near zero. Normalising
  // that would give NaNs, so it points up instead.
  for (glm::vec3& n : m.normals) n = glm::length(n) > 1e-12f ? glm::normalize(n) : glm::vec3(0, 1, 0);
}

// Generated textures are light, so they shade the material's colour instead of replacing it.
Image MakeTexture(std::string_view name) {
  constexpr int kSize = 128;
  Image img(kSize, kSize, {255, 255, 255, 255});
  // A fixed seed makes the same picture on each run. It must not be zero: the shifts and
  // exclusive-ors below would then give zero for ever.
  std::uint32_t h = 2166136261u;
  auto noise = [&h]() {
    h ^= h << 13;
    h ^= h >> 17;
    h ^= h << 5;
    // The low 16 bits mapped to 0 to 1, both ends included.
    return static_cast<float>(h & 0xFFFF) / 65535.0f;
  };
  auto put = [&img](int x, int y, float v) {
    const auto b = static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
    img.Set(x, y, {b, b, b, 255});
  };
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      float v = 1.0f;
      if (name == "asphalt") {
        // Shades from 0.78 to 0.92, with about 1.5 pixels in a hundred turned fully white by the
        // second draw.
        v = 0.78f + 0.14f * noise();
        if (noise() > 0.985f) v = 1.0f;  // glints of aggregate
      } else if (name == "grid") {
        // Lines two pixels wide every 32 pixels, so four cells across. As 32 divides 128 evenly,
        // repeated copies join without a break; the 16-pixel squares and stripes below come in
        // even numbers for the same reason.
        v = (x % 32 < 2 || y % 32 < 2) ? 0.45f : 0.92f;
      } else if (name == "checker") {
        v = ((x / 16 + y / 16) % 2) ? 0.15f : 1.0f;
      } else if (name == "stripes") {
        v = (x / 16) % 2 ? 0.35f : 1.0f;
      } else {  // "noise"
        v = 0.7f + 0.3f * noise();
      }
      put(x, y, v);
    }
  return img;
}

// Must list the names MakeTexture has a branch for. A name added only here would be drawn as
// noise, and one added only there would never be made, because FindTexture asks here first.
bool KnownTexture(std::string_view name) {
  return name == "asphalt" || name == "grid" || name == "checker" || name == "stripes" || name == "noise";
}

// Any other name gives nothing, on which SetFilter warns and leaves the picture ungraded.
std::optional<ColorLookupTable> TableNamed(std::string_view name) {
  if (name == "bw" || name == "grayscale" || name == "greyscale") return ColorLookupTable::Grayscale();
  if (name == "identity") return ColorLookupTable::Identity();
  return std::nullopt;
}

// World matrices, each object's worked out once a frame however deep it sits.
class WorldMatrices {
 public:
  // Climbs to the root and multiplies parent by local on the way back, storing each ancestor too,
  // so siblings share the work. The returned reference survives later insertions because
  // unordered_map does not move its elements. Entries are not refreshed, so an instance must not
  // outlive the walk it was made for.
  const glm::mat4& Of(const GameObject* o) {
    auto it = memo_.find(o);
    if (it != memo_.end()) return it->second;
    const glm::mat4 local = o->transform().LocalMatrix();
    glm::mat4 m = o->parent() ? Of(o->parent()) * local : local;
    return memo_.emplace(o, m).first->second;
  }

 private:
  std::unordered_map<const GameObject*, glm::mat4> memo_;
};

}  // namespace

// Needs a current GL context. The passes are made one after another, and the first that fails ends
// it with null; what was already made is freed with the half-built renderer, whose destructor
// copes with nothing being kept.
std::unique_ptr<SceneRenderer> SceneRenderer::Create(std::string* error) {
  std::unique_ptr<SceneRenderer> r(new SceneRenderer());
  r->renderer_ = Renderer3D::Create(error);
  if (!r->renderer_) return nullptr;
  r->filter_ = ColorLookupFilter::Create(error);
  if (!r->filter_) return nullptr;
  r->sky_ = SkyPass::Create(error);
  if (!r->sky_) return nullptr;
  r->edgeSmooth_ = EdgeSmoothPass::Create(error);
  if (!r->edgeSmooth_) return nullptr;
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  // On a software rasteriser the edges are smoothed by a pass over the finished picture instead of
  // by multisampling. Render reads this flag to choose between the two, and never holds targets
  // for both.
  r->smoothEdges_ = IsSoftwareRasteriser(name ? name : "");
  return r;
}

// The framebuffer behind the kept picture is a bare GL name that no smart pointer frees, so it has
// to go here, while the context is still current.
SceneRenderer::~SceneRenderer() { ReleaseKept(); }


// Runs from Render whenever the engine's level differs from the one applied last. Settings of
// existing textures change in place, while the shadow map is only marked as pending, for Render to
// remake when it suits.
void SceneRenderer::ApplyQuality(const RenderQuality& q) {
  quality_ = q;
  appliedLevel_ = q.level;
  shadowMapPending_ = true;
  keptValid_ = false;  // a kept showroom was drawn with the settings before
  // Textures made later get the same two settings in FindTexture, so a new texture setting has to
  // be added in both places.
  for (auto& [name, tex] : textures_) {
    tex->SetAnisotropy(q.anisotropy);
    tex->DropMipLevels(q.mipLevelsDropped);
  }
  // Fewer than two samples means no anti-aliasing at all, so the memory of both methods is given
  // back.
  if (q.msaaSamples < 2) {
    msaa_.reset();
    edgeSmooth_->Release();
  }
  // Raised to zero before the cast, since a negative budget would turn into an enormous size_t.
  particles_.SetCapacity(static_cast<size_t>(std::max(q.particleBudget, 0)));
  if (!q.particles) {
    particles_.Clear();
    effects_.Detach();
  }
}

// The whole text is the key, so the same problem with another name in it is logged again, while a
// repeat each frame stays silent.
void SceneRenderer::WarnOnce(const std::string& message) {
  if (warned_.insert(message).second) Log::Warning("{}", message);
}

// Builds a shape on first use and keeps it as long as the renderer lives; Evict does not touch
// these. An unknown name warns and returns the box without being stored under that name. Null
// means the GPU mesh could not be made, and the next call tries again.
const Mesh* SceneRenderer::Primitive(const std::string& name) {
  auto it = primitives_.find(name);
  if (it != primitives_.end()) return it->second.get();
  MeshGeometry data;
  if (name == "box") data = MeshBuilder::Box(glm::vec3(1.0f));
  else if (name == "cylinder") data = MeshBuilder::Cylinder(0.5f, 1.0f, 40, Axis::Y);
  else if (name == "sphere") data = Sphere(0.5f, 18, 12);
  else if (name == "plane") data = MeshBuilder::Plane(glm::vec2(1.0f));
  else {
    WarnOnce("Mesh renderer primitive '" + name + "' is not one of box, cylinder, sphere, plane; drawn as a box");
    return Primitive("box");
  }
  std::string error;
  auto mesh = Mesh::Create(data, &error);
  if (!mesh) {
    WarnOnce("Primitive '" + name + "' could not be made: " + error);
    return nullptr;
  }
  return primitives_.emplace(name, std::move(mesh)).first->second.get();
}

// Returns the GPU copy of a generated mesh, sending it again only when its revision has moved on.
// Code that edits a SceneMesh must therefore raise the revision, or the old shape stays on screen.
// Null means it cannot be drawn, and Collect skips it.
const Mesh* SceneRenderer::Upload(const std::shared_ptr<SceneMesh>& src) {
  GpuMesh& g = meshes_[src.get()];
  // Marked before anything can fail, as Evict goes by this number alone.
  g.usedFrame = frame_;
  // The same address may be a new mesh once the old one is gone: the weak pointer tells.
  const bool same = g.mesh && g.source.lock() == src && g.revision == src->revision;
  if (same) return g.mesh.get();
  MeshGeometry data;
  data.positions = src->positions;
  data.normals = src->normals;
  data.uvs = src->uvs;
  data.colours = src->colours;
  data.indices = src->indices;
  // Works on the copy, so the source mesh stays as its owner left it.
  FillNormals(data);
  std::string error;
  if (!data.Validate(&error)) {
    WarnOnce("A generated mesh cannot be drawn: " + error);
    // Without a GPU mesh the next call cannot count as the same, so the source is copied and
    // checked anew.
    g.mesh.reset();
    return nullptr;
  }
  // Tries to refill the existing mesh first. The empty branch is meant: only when there is no
  // mesh, or the update is refused, is a new one made.
  if (g.mesh && g.mesh->Update(data, &error)) {
  } else if (!(g.mesh = Mesh::Create(data, &error))) {
    WarnOnce("A generated mesh cannot be drawn: " + error);
    return nullptr;
  }
  // Noted only after success, so a failed upload is never mistaken for a current one.
  g.source = src;
  g.revision = src->revision;
  return g.mesh.get();
}

// Sends the data without comparing revisions: Collect has done that, and has also filled the
// normals and validated. The key is the address as an Object, the same cast Collect uses for its
// lookup, because a derived pointer could hold another address.
const Mesh* SceneRenderer::Upload(Object* owner, const MeshGeometry& data, std::uint64_t revision) {
  GpuMesh& g = meshes_[static_cast<const Object*>(owner)];
  g.usedFrame = frame_;
  std::string error;
  if (g.mesh && g.mesh->Update(data, &error)) {
  } else if (!(g.mesh = Mesh::Create(data, &error))) {
    WarnOnce("A track mesh cannot be drawn: " + error);
    return nullptr;
  }
  g.owner = Ref<Object>(owner);
  g.revision = revision;
  return g.mesh.get();
}

const RenderTarget* SceneRenderer::FindTarget(std::string_view name) const {
  auto t = targets_.find(name);
  return t == targets_.end() ? nullptr : t->second.get();
}

// Looks among the camera pictures first, so a camera target named "grid" hides the generated
// texture of that name. Then come the textures already made, and last a known name is generated on
// the spot. Null for an empty or unknown name.
const Texture* SceneRenderer::FindTexture(std::string_view name) {
  if (name.empty()) return nullptr;
  if (auto t = targets_.find(name); t != targets_.end()) return &t->second->colour();
  if (auto t = textures_.find(name); t != textures_.end()) return t->second.get();
  if (!KnownTexture(name)) return nullptr;
  TextureOptions o;
  // A material's scale can push the coordinates past 1, where the pattern has to tile.
  o.repeat = true;
  o.mipmaps = true;
  std::string error;
  auto tex = Texture::FromImage(MakeTexture(name), o, &error);
  if (!tex) {
    WarnOnce("Texture '" + std::string(name) + "' could not be made: " + error);
    return nullptr;
  }
  tex->SetAnisotropy(quality_.anisotropy);
  tex->DropMipLevels(quality_.mipLevelsDropped);
  return textures_.emplace(std::string(name), std::move(tex)).first->second.get();
}

MeshMaterial SceneRenderer::ToMaterial(const Material& m) {
  MeshMaterial out;
  out.colour = ToVec(m.color);
  out.uvOffset = m.textureOffset;
  out.uvScale = m.textureScale;
  out.unlit = m.unlit;
  if (!m.texture.empty()) {
    // Recorded even if no picture of that name exists yet. Render uses this set to pick the
    // cameras that must draw before the main view, and KeptDamage uses it to refuse keeping a
    // picture that shows one of them.
    if (!KnownTexture(m.texture)) worldTextures_.insert(m.texture);  // a camera's, maybe
    out.texture = FindTexture(m.texture);
    if (!out.texture) WarnOnce("Material texture '" + m.texture + "' is not a texture the game makes; drawn plain");
  }
  return out;
}

// Adds the surroundings of one track to the items. They are built once per geometry and reused
// until nobody has asked for them for kEvictAfterFrames frames.
void SceneRenderer::AddScenery(GameObject* trackRoot) {
  auto* line = trackRoot->GetComponent<RacingLine>();
  std::shared_ptr<const TrackGeometry> geom = line ? line->shared() : nullptr;
  if (!geom) return;
  Scenery& s = scenery_[geom.get()];
  s.usedFrame = frame_;
  // A new geometry can land on the address of one that is gone. The weak pointer then no longer
  // matches, and the entry is emptied and built again.
  if (s.track.lock() != geom) {
    s = Scenery{};
    s.track = geom;
    s.usedFrame = frame_;
    // The fallback when the track has no "Ground" object with mesh data to take the colour from.
    glm::vec4 ground{0.25f, 0.4f, 0.22f, 1.0f};
    if (GameObject* g = trackRoot->Find("Ground"))
      if (auto* md = g->GetComponent<MeshData>()) ground = ToVec(md->color);
    for (SceneryChunk& c : SceneryBuilder::Build(*geom, ground, geom->setting())) {
      std::string error;
      if (!c.lit.positions.empty())
        if (auto m = Mesh::Create(c.lit, &error)) s.lit.push_back(std::move(m));
      if (!c.glow.positions.empty())
        if (auto m = Mesh::Create(c.glow, &error)) s.glow.push_back(std::move(m));
    }
  }
  MeshMaterial lit;
  // The vertices are already in world space and drawn with the identity matrix, so scenery counts
  // as still from its first frame, without the wait that Still imposes.
  lit.stationary = true;
  MeshMaterial glow = lit;
  glow.unlit = true;
  for (auto& m : s.lit) items_.push_back({m.get(), glm::mat4(1.0f), lit, true});
  for (auto& m : s.glow) items_.push_back({m.get(), glm::mat4(1.0f), glow, true});
}

// Counts how many frames in a row a component's mesh has kept its matrix and generation. First
// seen it has 0, so with a limit of 30 it becomes still on its 31st unchanged frame. Any change
// starts again from 0, and so does a frame without being drawn, because only this frame's entries
// survive the swap in Collect.
bool SceneRenderer::Still(const void* key, const Mesh& mesh, const glm::mat4& model) {
  Stillness& now = stillNext_[key];
  auto before = stillness_.find(key);
  if (before != stillness_.end() && before->second.model == model && before->second.generation == mesh.generation())
    now.frames = before->second.frames + 1;
  now.model = model;
  now.generation = mesh.generation();
  return now.frames >= kStillAfterFrames;
}

// Rebuilds items_, worldTextures_ and the light from nothing, so an object that vanished needs no
// clean-up. It must run before the passes, and also before Render reads hasTrack_ to choose
// between race and showroom limits.
void SceneRenderer::Collect(Engine& engine) {
  items_.clear();
  worldTextures_.clear();
  stillNext_.clear();
  WorldMatrices world;
  bool lit = false;
  std::vector<GameObject*> tracks;
  fogDensity_ = 0.0f;
  engine.ForEachObject([&](GameObject* o) {
    if (!o->activeInHierarchy()) return;
    for (const auto& up : o->components()) {
      Component* c = up.get();
      // Compares the exact type, so a class derived from one of these is passed over; a new kind
      // of component needs a branch of its own.
      const std::type_info& type = typeid(*c);
      if (type == typeid(MeshRenderer)) {
        auto* mr = static_cast<MeshRenderer*>(c);
        if (!mr->enabled()) continue;
        const Mesh* mesh = mr->mesh ? Upload(mr->mesh) : Primitive(mr->primitive);
        if (!mesh) continue;
        MeshMaterial m = ToMaterial(mr->material);
        // Paint and glass of a car mirror the sky.
        if ((o->name == "Body" || o->name == "Cabin") && o->parent() && o->parent()->GetComponent<CarController>())
          m.reflectivity = o->name == "Body" ? 0.45f : 0.6f;
        const glm::mat4& model = world.Of(o);
        m.stationary = Still(c, *mesh, model);
        items_.push_back({mesh, model, m, false});
      } else if (type == typeid(MeshData)) {
        auto* md = static_cast<MeshData*>(c);
        if (!md->enabled() || !md->visible || md->positions.empty() || md->indices.empty()) continue;
        const auto revision = static_cast<std::uint64_t>(md->version);
        auto it = meshes_.find(static_cast<const Object*>(md));
        const Mesh* mesh = nullptr;
        // The entry may have been left by an object that has died at this address, so the owner is
        // checked as well as the version.
        if (it != meshes_.end() && it->second.mesh && it->second.owner.get() == md && it->second.revision == revision) {
          it->second.usedFrame = frame_;
          mesh = it->second.mesh.get();
        } else {
          MeshGeometry data;
          data.positions = md->positions;
          data.normals = md->normals;
          data.uvs = md->uvs;
          data.indices = md->indices;
          FillNormals(data);
          std::string error;
          if (data.Validate(&error)) mesh = Upload(md, data, revision);
          else WarnOnce("Mesh of '" + o->Path() + "' cannot be drawn: " + error);
        }
        // Mesh data carries just a colour, so the rest of the material stays at its defaults.
        MeshMaterial m;
        m.colour = ToVec(md->color);
        // A map shows the road and the cars; walls, markings and ground only crowd it.
        const bool mapDetail = o->name == "Walls" || o->name == "LaneMarkings" || o->name == "Ground";
        if (mesh) {
          const glm::mat4& model = world.Of(o);
          m.stationary = Still(md, *mesh, model);
          items_.push_back({mesh, model, m, mapDetail, o->name == "Road"});
        }
      } else if (type == typeid(Light) && !lit) {
        auto* l = static_cast<Light*>(c);
        // A disabled light leaves lit unset, so the walk goes on to the next one. The first
        // enabled light found wins, and later ones are ignored.
        if (!l->enabled()) continue;
        lit = true;
        // A directional light shines along its object's forward axis.
        lightDirection_ = o->transform().rotation() * glm::vec3(0, 0, 1);
        lightColour_ = glm::vec3(ToVec(l->color)) * l->intensity;
        ambient_ = glm::vec3(ToVec(l->ambient));
        fogColour_ = glm::vec3(ToVec(l->fogColor));
        fogDensity_ = std::max(0.0f, l->fogDensity);
      } else if (type == typeid(RacingLine)) {
        // Only noted here; the scenery is added once the walk is over.
        tracks.push_back(o);
      }
    }
  });
  // This frame's counts become the ones that Still compares against in the next frame.
  std::swap(stillness_, stillNext_);
  // A scene without a light gets a plain white one from above, and no fog, as the density was set
  // to zero before the walk.
  if (!lit) {
    lightDirection_ = {-0.4f, -1.0f, -0.3f};
    lightColour_ = glm::vec3(1.0f);
    ambient_ = glm::vec3(0.35f);
  }
  // An active object with a RacingLine is enough to count as a race, even if its geometry is not
  // there yet.
  hasTrack_ = !tracks.empty();
  for (GameObject* t : tracks) AddScenery(t);
}

// Picks the enabled camera of greatest depth that draws to no texture; on a tie the later in the
// walk wins, so depths 0, 1, 1 give the third. A car camera on the same object replaces pose and
// field of view but keeps the clip planes and clear colour. Without such a camera, an active car
// camera with a car is used with the default lens. Nothing at all means Render shows an empty dark
// frame.
std::optional<SceneRenderer::View> SceneRenderer::MainView(Engine& engine) {
  Camera* best = nullptr;
  engine.ForEachObject([&](GameObject* o) {
    if (!o->activeInHierarchy()) return;
    for (Camera* c : o->GetComponents<Camera>())
      if (c->enabled() && c->targetTexture.empty() && (!best || c->depth >= best->depth)) best = c;
  });
  View v;
  if (best) {
    GameObject* o = best->gameObject();
    v = ViewOf(*best);
    // The car camera computes the pose once it has a car to follow.
    if (auto* cc = o->GetComponent<CarCamera>(); cc && cc->enabled() && cc->targetCar()) {
      v.position = cc->position();
      v.rotation = cc->rotation();
      v.fieldOfView = cc->fieldOfView;
    }
    return v;
  }
  if (CarCamera* cc = CarCamera::Active(engine); cc && cc->isActiveAndEnabled() && cc->targetCar()) {
    v.object = cc->gameObject();
    v.position = cc->position();
    v.rotation = cc->rotation();
    v.fieldOfView = cc->fieldOfView;
    return v;
  }
  return std::nullopt;
}

// Turns a view into matrices and copies in the light and fog from Collect. Shadows, reflections
// and sky colours are not set here: Render adds them for a perspective main view only.
FrameParams SceneRenderer::ParamsFor(const View& v, float aspect) const {
  FrameParams p;
  const glm::vec3 forward = v.rotation * glm::vec3(0, 0, 1);
  const glm::vec3 up = v.rotation * glm::vec3(0, 1, 0);
  p.view = glm::lookAt(v.position, v.position + forward, up);
  // Keeps the projection from dividing by zero: clip planes of 0 and 0 become 0.01 and 0.11.
  const float nearClip = std::max(v.nearClip, 0.01f);
  const float farClip = std::max(v.farClip, nearClip + 0.1f);
  if (v.orthographic) {
    // The size is half the height, so 50 at an aspect of 2 shows 200 units across and 100 up.
    const float h = std::max(v.orthographicSize, 0.01f);
    p.projection = glm::ortho(-h * aspect, h * aspect, -h, h, nearClip, farClip);
  } else {
    p.projection = glm::perspective(glm::radians(std::clamp(v.fieldOfView, 1.0f, 170.0f)), aspect, nearClip, farClip);
  }
  p.clearColour = v.clearColour;
  p.fogColour = fogColour_;
  // A map seen from above reads better without haze.
  p.fogDensity = v.orthographic ? 0.0f : fogDensity_;
  p.lightDirection = lightDirection_;
  p.lightColour = lightColour_;
  p.ambientColour = ambient_;
  return p;
}

// Looks for a colour lookup on the camera's object and below it; the last one that is enabled,
// named and has some blend is used. With none, or an unknown table, the parameters stay as they
// were and the picture is not graded.
void SceneRenderer::SetFilter(GameObject* cameraObject, FrameParams& params) {
  if (!cameraObject) return;
  ColorLookup* chosen = nullptr;
  for (ColorLookup* l : cameraObject->GetComponentsInChildren<ColorLookup>())
    if (l->enabled() && !l->lookupTexture.empty() && l->blend > 0.0f) chosen = l;
  if (!chosen) return;
  // The table is replaced only when the name changes, while the blend may move each frame and is
  // set every time.
  if (chosen->lookupTexture != filterTable_) {
    std::optional<ColorLookupTable> table = TableNamed(chosen->lookupTexture);
    if (!table) {
      WarnOnce("Colour lookup '" + chosen->lookupTexture + "' is not a table the game makes (try \"bw\")");
      return;
    }
    filter_->SetTable(*table);
    filterTable_ = chosen->lookupTexture;
  }
  filter_->SetBlend(chosen->blend);
  params.colourFilter = filter_.get();
}

void SceneRenderer::DrawPass(bool map, float mapPixel) {
  for (const Item& it : items_) {
    if (!map) {
      renderer_->Draw(*it.mesh, it.model, it.material);
    } else if (!it.offMap) {
      // Parts under a pixel and a half of the map across (a car's wheels and lamps) would
      // not show there; every triangle costs a software rasteriser's one thread.
      const float scale = std::max({glm::length(glm::vec3(it.model[0])), glm::length(glm::vec3(it.model[1])),
                                    glm::length(glm::vec3(it.model[2]))});
      if (it.mesh->boundsRadius() * scale * 2.0f < 1.5f * mapPixel) continue;
      if (!it.road) {
        renderer_->Draw(*it.mesh, it.model, it.material);
        continue;
      }
      // A copy, since the same item is drawn normally in other passes. The road is pulled 60
      // percent towards light grey and freed from lighting, so a shade of 0.2 becomes 0.2 * 0.4 +
      // 0.78 * 0.6 = 0.548.
      MeshMaterial m = it.material;
      m.colour = glm::vec4(glm::mix(glm::vec3(m.colour), glm::vec3(0.78f), 0.6f), m.colour.a);
      m.unlit = true;
      renderer_->Draw(*it.mesh, it.model, m);
    }
  }
}

// Must come after the last draw of a frame, as items_ points into these maps. Render calls it
// before each return, also while hidden, when Collect may not have run; meshes then age too, and
// after a long enough wait are uploaded again.
void SceneRenderer::Evict() {
  std::erase_if(meshes_, [this](const auto& kv) { return frame_ - kv.second.usedFrame > kEvictAfterFrames; });
  std::erase_if(scenery_, [this](const auto& kv) { return frame_ - kv.second.usedFrame > kEvictAfterFrames; });
}

void SceneRenderer::DrawParticles(const FrameParams& p) {
  // The quad and its texture below are made only once there is a particle to show.
  if (particles_.particles().empty()) return;
  if (!quad_) {
    // A unit quad facing +Z, turned towards the camera per particle.
    MeshGeometry q;
    q.positions = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    q.normals.assign(4, glm::vec3(0, 0, 1));
    q.uvs = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    q.indices = {0, 1, 2, 0, 2, 3};
    q.SetColour(glm::vec4(1.0f));
    std::string error;
    quad_ = Mesh::Create(q, &error);
    // A round puff: white, its opacity falling off smoothly from the middle to the rim.
    constexpr int kPuff = 32;
    Image puff(kPuff, kPuff, {255, 255, 255, 0});
    for (int y = 0; y < kPuff; ++y)
      for (int x = 0; x < kPuff; ++x) {
        const float dx = (static_cast<float>(x) + 0.5f) / kPuff * 2.0f - 1.0f;
        const float dy = (static_cast<float>(y) + 0.5f) / kPuff * 2.0f - 1.0f;
        const float edge = std::max(0.0f, 1.0f - (dx * dx + dy * dy));
        // The squared falloff makes a soft rim: halfway out the edge value is 0.75, which squares
        // to 0.5625 and gives an opacity of 143 out of 255.
        puff.Set(x, y, {255, 255, 255, static_cast<std::uint8_t>(edge * edge * 255.0f + 0.5f)});
      }
    if (quad_) puff_ = Texture::FromImage(puff, TextureOptions{}, &error);
    // Dropping the quad as well makes the next frame try both again, because its presence is what
    // marks the pair as made.
    if (!quad_ || !puff_) {
      WarnOnce("Particles cannot be drawn: " + error);
      quad_.reset();
      return;
    }
  }
  // The rotation part of the inverse view holds the camera's axes in world space, and the view
  // looks along its own -Z, so a quad facing +Z turns to the camera.
  const glm::mat3 facing = glm::mat3(glm::inverse(p.view));
  // Smoke takes the scene's light evenly, whichever way its quad faces; sparks glow.
  const glm::vec3 smokeLight = glm::min(ambient_ + lightColour_ * 0.6f, glm::vec3(1.0f));
  for (const Particle& pt : particles_.particles()) {
    // Opacity falls in a straight line over the lifetime: at age 0.5 of 2 it is 0.75.
    const float fade = 1.0f - pt.age / pt.life;
    glm::mat4 model(facing * pt.size);
    model[3] = glm::vec4(pt.position, 1.0f);
    MeshMaterial m;
    const glm::vec3 rgb = pt.glowing ? glm::vec3(pt.colour) : glm::vec3(pt.colour) * smokeLight;
    m.colour = glm::vec4(rgb, pt.colour.a * fade);
    m.unlit = true;
    m.texture = puff_.get();
    renderer_->Draw(*quad_, model, m);
  }
}

// The order matters: Collect first, then the cameras whose pictures appear on materials, the main
// view, its sky and particles, the remaining cameras, and last the copy or resolve onto the
// window. With hidden set only the texture cameras draw.
void SceneRenderer::Render(Engine& engine, int width, int height, bool hidden) {
  ++frame_;
  if (engine.quality().level != appliedLevel_) ApplyQuality(RenderQuality::ForLevel(engine.quality().level));
  // Cameras that draw into a texture (the mini map), so the UI shows this frame's picture.
  // One the world shows on a material goes before the main view; the others after it, which
  // on a software rasteriser lets the CPU prepare them while the rasteriser's threads are
  // still shading the main view.
  std::vector<Camera*> targetCameras;
  engine.ForEachObject([&](GameObject* o) {
    if (!o->activeInHierarchy()) return;
    for (Camera* c : o->GetComponents<Camera>())
      if (c->enabled() && !c->targetTexture.empty()) targetCameras.push_back(c);
  });
  // Behind an opaque interface with nothing drawing into a texture: nothing to draw, and the
  // world's surfaces and maps wait until it shows.
  if (hidden && targetCameras.empty()) {
    frameStats_ = {};
    Evict();
    return;
  }
  Collect(engine);
  // The big one-off allocations (the sun's shadow map, the multisampled target and its first
  // resolve) wait while the world has nothing to draw, which they would not change, for the
  // first frames at most: a start-up screen then shows at once, and each lands in a frame of
  // its own.
  const bool nothingToDraw = items_.empty() && particles_.particles().empty();
  const int shadowMap = hasTrack_ ? quality_.shadowMapSize : std::min(quality_.shadowMapSize, kShowroomShadowMap);
  shadowDistance_ = hasTrack_ ? quality_.shadowDistance : std::min(quality_.shadowDistance, kShowroomShadowDistance);
  // Moving between a race and a showroom changes the wanted size without a change of quality, so
  // it is checked each frame.
  if (shadowMap != shadowMapMade_) shadowMapPending_ = true;
  if (shadowMapPending_ && (!nothingToDraw || frame_ >= 2)) {
    // Cleared before the attempt, so a failure is not repeated every frame but waits for another
    // size or quality.
    shadowMapPending_ = false;
    shadowMapMade_ = shadowMap;
    std::string error;
    if (!renderer_->SetShadowMap(shadowMap, quality_.shadowSoftness, &error)) WarnOnce("No sun shadows: " + error);
  }
  // A target that already exists keeps anti-aliasing on when the world empties, as its cost has
  // been paid.
  const bool antiAlias = quality_.msaaSamples >= 2 && (!nothingToDraw || frame_ >= 3 || msaa_ || edgeSmooth_->hasTarget());
  const bool multisample = antiAlias && !smoothEdges_;
  if (smoothEdges_) msaa_.reset();
  else edgeSmooth_->Release();
  // Keyed on the engine's frame count, so drawing the same engine frame twice does not move the
  // particles on twice.
  if (quality_.particles && engine.time().frameCount != effectsFrame_) {
    effectsFrame_ = engine.time().frameCount;
    effects_.Update(engine, engine.time().deltaTime, particles_);
  }

  // Lower depths draw first, and the stable sort keeps cameras of equal depth in the order of the
  // walk.
  std::stable_sort(targetCameras.begin(), targetCameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  // Draws one half of the texture cameras: those a material shows, or the rest. Each target is
  // made on first use and resized when its camera asks for another size.
  auto drawTargets = [&](bool shownInWorld) {
    for (Camera* c : targetCameras) {
      if ((worldTextures_.count(c->targetTexture) > 0) != shownInWorld) continue;
      const int w = std::clamp(c->targetWidth, 16, 4096), h = std::clamp(c->targetHeight, 16, 4096);
      auto& target = targets_[c->targetTexture];
      std::string error;
      if (!target) target = RenderTarget::Create(w, h, &error);
      else if (target->width() != w || target->height() != h) target->Resize(w, h, &error);
      if (!target) {
        WarnOnce("Render target '" + c->targetTexture + "' could not be made: " + error);
        // An empty entry must not stay in the map, because FindTexture follows whatever pointer it
        // finds there.
        targets_.erase(c->targetTexture);
        continue;
      }
      View v = ViewOf(*c);
      const FrameParams p = ParamsFor(v, static_cast<float>(w) / static_cast<float>(h));
      renderer_->BeginFrame(p, *target);
      // An orthographic camera is treated as a map, and twice its half-height over the picture's
      // height gives the world units per pixel.
      DrawPass(c->orthographic, c->orthographic ? 2.0f * c->orthographicSize / static_cast<float>(h) : 0.0f);
      renderer_->EndFrame();
    }
  };
  drawTargets(true);

  if (hidden) {
    frameStats_ = {};
    drawTargets(false);
    Evict();
    return;
  }
  std::optional<View> view = MainView(engine);
  if (!view) {
    // No camera: an empty dark frame, as an engine without cameras shows.
    View none;
    none.clearColour = {0.05f, 0.05f, 0.07f, 1.0f};
    FrameParams p = ParamsFor(none, 1.0f);
    renderer_->BeginFrame(p, width, height);
    renderer_->EndFrame();
    frameStats_ = renderer_->stats();
    drawTargets(false);
    Evict();
    return;
  }
  FrameParams p = ParamsFor(*view, static_cast<float>(std::max(width, 1)) / static_cast<float>(std::max(height, 1)));
  SetFilter(view->object, p);
  // The haze at the horizon is the fog colour, so the farthest scenery melts into the sky.
  SkyColours sky;
  const glm::vec3 clear = glm::vec3(view->clearColour);
  // With fog the horizon is 85 percent fog colour and 15 percent clear colour.
  sky.horizon = fogDensity_ > 0.0f ? glm::mix(fogColour_, clear, 0.15f) : clear;
  sky.zenith = clear * glm::vec3(0.72f, 0.80f, 0.95f);
  sky.sunDirection = -lightDirection_;
  sky.sunColour = lightColour_;
  // The sky is drawn after EndFrame by a pass that gets no filter, so its colours are graded here.
  // The sun's may exceed 1 through the light's intensity and is capped before the lookup.
  if (p.colourFilter) {
    sky.horizon = p.colourFilter->Grade(sky.horizon);
    sky.zenith = p.colourFilter->Grade(sky.zenith);
    sky.sunColour = p.colourFilter->Grade(glm::min(sky.sunColour, glm::vec3(1.0f)));
  }
  if (!view->orthographic) {
    // Without a shadow map the distance stays at its default.
    if (renderer_->shadowMapSize() > 0) p.shadowDistance = shadowDistance_;
    p.reflections = quality_.reflections;
    p.skyHorizon = sky.horizon;
    p.skyZenith = sky.zenith;
  }
  // Anti-aliasing: the world into a multisampled target, resolved onto the window.
  if (multisample && (!msaa_ || msaa_->width() != width || msaa_->height() != height)) {
    std::string error;
    msaa_ = MultisampleTarget::Create(std::max(width, 1), std::max(height, 1), quality_.msaaSamples, &error);
    if (!msaa_) WarnOnce("No anti-aliasing: " + error);
  }
  unsigned framebuffer = 0;  // the window's
  int sceneWidth = width, sceneHeight = height;  // the 3-D picture's own size
  if (multisample && msaa_) {
    framebuffer = msaa_->framebuffer();
  } else if (antiAlias && smoothEdges_) {
    // Smaller where the level asks for it: the smoothing pass brings it up to the window's size.
    // A race only: a showroom is kept between frames and redrawn in boxes of window pixels.
    const float scale = hasTrack_ ? std::clamp(quality_.softwareScale, 0.25f, 1.0f) : 1.0f;
    // Rounded to whole pixels and never below one: a 1280 by 720 window at a scale of 0.5 is drawn
    // at 640 by 360.
    const int w = std::max(static_cast<int>(std::lround(static_cast<float>(std::max(width, 1)) * scale)), 1);
    const int h = std::max(static_cast<int>(std::lround(static_cast<float>(std::max(height, 1)) * scale)), 1);
    std::string error;
    if (const RenderTarget* t = edgeSmooth_->Target(w, h, &error)) {
      framebuffer = t->framebuffer();
      sceneWidth = w;
      sceneHeight = h;
    } else {
      WarnOnce("No anti-aliasing: " + error);
    }
  }
  // A showroom is kept between frames (see KeptDamage): its world goes into a surface of its
  // own, or the smoothing pass's, and is copied onto the window.
  const bool smoothed = framebuffer != 0 && !multisample;
  const bool keepable = !hasTrack_ && !view->orthographic && !multisample && !p.colourFilter &&
                        particles_.particles().empty() && width > 0 && height > 0;
  // Leaving the showroom, or a single particle in it, gives up the kept surfaces; the next
  // keepable frame starts with a full redraw.
  if (!keepable) ReleaseKept();
  if (keepable && !smoothed) {
    std::string error;
    if (!keptWorld_) keptWorld_ = RenderTarget::Create(width, height, &error);
    else if (!keptWorld_->Resize(width, height, &error)) keptWorld_.reset();
    if (keptWorld_) framebuffer = keptWorld_->framebuffer();
    else WarnOnce("The showroom is drawn afresh each frame: " + error);
  }
  const bool kept = keepable && framebuffer != 0;
  glm::ivec4 damage(0);
  // A changed framebuffer holds no earlier picture to patch, so it forces a full redraw. The test
  // comes before KeptDamage, which fills in damage.
  const bool partial = kept && framebuffer == keptFramebuffer_ && KeptDamage(p, width, height, damage);
  // From two corners to a corner and a size. Zeros go with a full redraw; a partial one with an
  // empty box means nothing changed, and then the world is not drawn at all.
  const glm::ivec4 box = partial ? glm::ivec4(damage.x, damage.y, damage.z - damage.x, damage.w - damage.y) : glm::ivec4(0);
  if (!partial || (box.z > 0 && box.w > 0)) {
    p.scissor = box;
    renderer_->BeginFrame(p, framebuffer, sceneWidth, sceneHeight);
    DrawPass(false);
    renderer_->EndFrame();
    frameStats_ = renderer_->stats();
    if (!view->orthographic) {
      if (partial) {
        // Keeps the sky inside the same box as the world, so the rest of the kept picture is left
        // alone.
        glEnable(GL_SCISSOR_TEST);
        glScissor(box.x, box.y, box.z, box.w);
      }
      sky_->Draw(p.view, p.projection, sky);
      glDisable(GL_SCISSOR_TEST);
    }
  } else {
    frameStats_ = {};
  }
  // Smoke and sparks after the sky, which would otherwise paint over them where they stand
  // against it; they test against the world's depth but write none.
  if (quality_.particles && !view->orthographic && !particles_.particles().empty()) {
    // Continues on the picture already there: neither colour nor depth is cleared, and no shadows
    // are asked for. The counts are added to the world's below, as BeginFrame and EndFrame ran a
    // second time.
    FrameParams over = p;
    over.clearColourBuffer = false;
    over.keepDepth = true;
    over.shadowDistance = 0.0f;
    renderer_->BeginFrame(over, framebuffer, sceneWidth, sceneHeight);
    DrawParticles(over);
    renderer_->EndFrame();
    const RenderStats& more = renderer_->stats();
    frameStats_.draws += more.draws;
    frameStats_.culled += more.culled;
    frameStats_.batches += more.batches;
  }
  drawTargets(false);
  if (kept) {
    if (ShowKept(width, height, smoothed, partial, damage)) {
      // Recorded only once the picture has reached the window, so the next comparison is against
      // what was shown. After a failure the next frame is drawn in full.
      KeepShown(p, width, height);
      keptFramebuffer_ = framebuffer;
    } else {
      keptValid_ = false;
    }
  } else if (framebuffer != 0 && multisample) {
    // With framebuffer still 0 neither branch runs, because the world was drawn straight into the
    // window.
    msaa_->ResolveTo(0);
  } else if (framebuffer != 0) {
    edgeSmooth_->Apply(0, width, height, quality_.wideSmoothing);
  }
  Evict();
}

namespace {
// The corners of a mesh's box, placed in the world.
std::array<glm::vec3, 8> Corners(const Mesh& mesh, const glm::mat4& model) {
  std::array<glm::vec3, 8> out;
  const glm::vec3 &lo = mesh.boundsMin(), &hi = mesh.boundsMax();
  // The three bits of i choose the low or high side on each axis: 5 is binary 101, giving high x,
  // low y and high z.
  for (int i = 0; i < 8; ++i)
    out[static_cast<size_t>(i)] =
        glm::vec3(model * glm::vec4(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z, 1.0f));
  return out;
}

// The stationary flag is not compared, so a mesh that reaches kStillAfterFrames does not count as
// changed.
bool SameMaterial(const MeshMaterial& a, const MeshMaterial& b) {
  return a.colour == b.colour && a.texture == b.texture && a.uvOffset == b.uvOffset && a.uvScale == b.uvScale &&
         a.unlit == b.unlit && a.reflectivity == b.reflectivity;
}
}  // namespace

// Compares this frame with the one last shown. False means the whole picture must be redrawn. True
// puts the changed pixels in damage as low x, low y, high x, high y, counted from the bottom left,
// and empty if nothing changed. Items are paired by position in the list, so this leans on Collect
// visiting objects in a steady order; another order only costs a larger box. A new frame parameter
// that alters the picture must join the first test.
bool SceneRenderer::KeptDamage(const FrameParams& p, int width, int height, glm::ivec4& damage) const {
  const FrameParams& k = keptParams_;
  if (!keptValid_ || width != keptW_ || height != keptH_ || quality_.level != keptLevel_ || p.view != k.view ||
      p.projection != k.projection || p.clearColour != k.clearColour || p.fogColour != k.fogColour ||
      p.fogDensity != k.fogDensity || p.lightDirection != k.lightDirection || p.lightColour != k.lightColour ||
      p.ambientColour != k.ambientColour || p.shadowDistance != k.shadowDistance || p.reflections != k.reflections ||
      p.skyHorizon != k.skyHorizon || p.skyZenith != k.skyZenith || items_.size() != keptItems_.size())
    return false;
  // A camera's picture on a material changes without its material changing.
  for (const std::string& name : worldTextures_)
    if (targets_.count(name)) return false;
  // Everything lies within the box round the drawn things' boxes; a shadow falls from its
  // caster along the light, no further than that box.
  glm::vec3 lo(1e30f), hi(-1e30f);
  // The old places count too, since a shadow that has left must also be painted over.
  for (const KeptItem& it : keptItems_)
    for (const glm::vec3& c : it.corners) {
      lo = glm::min(lo, c);
      hi = glm::max(hi, c);
    }
  for (const Item& it : items_)
    for (const glm::vec3& c : Corners(*it.mesh, it.model)) {
      lo = glm::min(lo, c);
      hi = glm::max(hi, c);
    }
  const glm::vec3 light = glm::length(p.lightDirection) > 0.0f ? glm::normalize(p.lightDirection) : glm::vec3(0, -1, 0);
  const glm::mat4 viewProj = p.projection * p.view;
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  bool behind = false;
  const auto add = [&](const glm::vec3& at) {
    const glm::vec4 clip = viewProj * glm::vec4(at, 1.0f);
    // A point level with the camera or behind it has no usable place on the screen, so its box
    // cannot be trusted and the caller redraws everything.
    if (clip.w <= 1e-3f) {
      behind = true;
      return;
    }
    // From the range -1 to 1 into pixels: 0.5 on a window 800 wide becomes 0.75 * 800 = 600.
    const float x = (clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(width);
    const float y = (clip.y / clip.w * 0.5f + 0.5f) * static_cast<float>(height);
    x0 = std::min(x0, x);
    x1 = std::max(x1, x);
    y0 = std::min(y0, y);
    y1 = std::max(y1, y);
  };
  const auto cover = [&](const std::array<glm::vec3, 8>& corners) {
    for (const glm::vec3& corner : corners) {
      add(corner);
      // Where the ray along the light leaves the box.
      float reach = 1e30f;
      // The nearest exit over the three axes counts. A corner at height 2 with light straight down
      // and the box's floor at 0 has a reach of (0 - 2) / -1 = 2.
      for (int a = 0; a < 3; ++a) {
        if (light[a] > 1e-6f) reach = std::min(reach, (hi[a] - corner[a]) / light[a]);
        else if (light[a] < -1e-6f) reach = std::min(reach, (lo[a] - corner[a]) / light[a]);
      }
      if (reach > 0.0f && reach < 1e29f) add(corner + light * reach);
    }
  };
  for (size_t i = 0; i < items_.size(); ++i) {
    const Item& now = items_[i];
    const KeptItem& was = keptItems_[i];
    if (now.mesh == was.mesh && now.mesh->generation() == was.generation && now.model == was.model &&
        SameMaterial(now.material, was.material))
      continue;
    // Both the new place and the old one: the first has to be drawn, the second cleared of what
    // stood there.
    cover(Corners(*now.mesh, now.model));
    cover(was.corners);
    if (behind) return false;
  }
  // No point was added, so the bounds still have their starting values and nothing changed.
  if (x1 < x0) {
    damage = glm::ivec4(0);
    return true;
  }
  // A pixel of smoothed edge round it.
  damage = glm::ivec4(std::clamp(static_cast<int>(std::floor(x0)) - 2, 0, width),
                      std::clamp(static_cast<int>(std::floor(y0)) - 2, 0, height),
                      std::clamp(static_cast<int>(std::ceil(x1)) + 2, 0, width),
                      std::clamp(static_cast<int>(std::ceil(y1)) + 2, 0, height));
  return true;
}

// Notes what is now on the window for the next KeptDamage. The corners are stored because the mesh
// may be altered or evicted by then; its pointer is only compared afterwards, never followed.
void SceneRenderer::KeepShown(const FrameParams& p, int width, int height) {
  keptParams_ = p;
  keptW_ = width;
  keptH_ = height;
  keptLevel_ = quality_.level;
  keptItems_.clear();
  for (const Item& it : items_)
    keptItems_.push_back({it.mesh, it.mesh->generation(), it.model, it.material, Corners(*it.mesh, it.model)});
  keptValid_ = true;
}

// Puts the kept picture on the window. When smoothed, the world's own surface stays unsmoothed and
// the result lives in a second texture, so a later partial redraw can smooth again from clean
// input. False means the frame was shown but could not be kept.
bool SceneRenderer::ShowKept(int width, int height, bool smoothed, bool partial, const glm::ivec4& damage) {
  unsigned source = 0;
  if (smoothed) {
    if (!keptPicture_ || keptPicture_->width() != width || keptPicture_->height() != height) {
      std::string error;
      if (keptPicture_) {
        keptPicture_->Resize(width, height);
      } else {
        TextureOptions o;
        o.linear = false;
        o.bottomUp = true;
        keptPicture_ = Texture::Create(width, height, TextureFormat::Rgba8, nullptr, o, &error);
        if (!keptPicture_) {
          WarnOnce("The showroom is drawn afresh each frame: " + error);
          edgeSmooth_->Apply(0, width, height, quality_.wideSmoothing);
          return false;
        }
        glGenFramebuffers(1, &keptPictureFbo_);
      }
      glBindFramebuffer(GL_FRAMEBUFFER, keptPictureFbo_);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, keptPicture_->id(), 0);
      // A new or resized texture has no earlier result to patch, so all of it is smoothed.
      partial = false;
    }
    // The smoothing reads up to nine pixels round each one it writes.
    const int reach = 10;
    // Pixels near the damage read changed neighbours, so they need smoothing again as well: damage
    // from 100 to 200 grows to 90 to 210, cut off at the window's edges.
    const glm::ivec4 box(std::max(damage.x - reach, 0), std::max(damage.y - reach, 0),
                         std::min(damage.z + reach, width), std::min(damage.w + reach, height));
    if (!partial) edgeSmooth_->Apply(keptPictureFbo_, width, height, quality_.wideSmoothing);
    else if (damage.z > damage.x && damage.w > damage.y)
      edgeSmooth_->Apply(keptPictureFbo_, width, height, quality_.wideSmoothing,
                         glm::ivec4(box.x, box.y, box.z - box.x, box.w - box.y));
    // With empty damage nothing was smoothed above, and the earlier result is shown again.
    source = keptPictureFbo_;
  } else {
    source = keptWorld_->framebuffer();
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // A scissor box left on would clip the copy.
  glDisable(GL_SCISSOR_TEST);
  // The whole picture is copied even after a partial redraw, since a window's back buffer need not
  // hold the last frame after a swap.
  glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return true;
}

// May be called with nothing held, as Render does in each frame it cannot keep.
void SceneRenderer::ReleaseKept() {
  keptValid_ = false;
  keptItems_.clear();
  keptWorld_.reset();
  keptPicture_.reset();
  if (keptPictureFbo_) glDeleteFramebuffers(1, &keptPictureFbo_);
  keptPictureFbo_ = 0;
  // GL can hand out a deleted name again, so the old number must not match a new framebuffer.
  keptFramebuffer_ = 0;
}

}  // namespace brim
