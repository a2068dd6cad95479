#pragma once
// Draws the world of the engine's scenes (persistent and active) from their scene-view data:
// mesh renderers (named primitives sized by the object's world transform, or code-made meshes
// uploaded once per revision), the track builder's meshes, the light and its fog, and the
// cameras. Cameras with a target texture render into a render target of that name first (the
// mini map), which the UI can show; then the main camera draws onto the back buffer, graded
// by the colour-lookup filter on it when one is on, with a sky where the world leaves the
// picture empty, and the roadside scenery generated for each track. The engine's quality level
// picks what else the picture has (RenderQuality): a multisampled main view, sun shadows, tyre smoke and sparks, anisotropic
// filtering and the sky reflected in car paint (the "Body" and "Cabin" of a car).
// Orthographic target cameras are maps:
// they show the road surface light and the cars, without scenery, walls, markings, ground or
// haze.
//
// Primitives are unit sized: "box" 1 x 1 x 1, "cylinder" 1 across and 1 high along Y,
// "sphere" 1 across, "plane" 1 x 1 facing up.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/Ref.h"
#include "platform/render/CarEffects.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderQuality.h"
#include "platform/render/Renderer3D.h"

namespace brim {

class ColorLookupFilter;
class EdgeSmoothPass;
class Engine;
class GameObject;
class Mesh;
class MeshGeometry;
class MultisampleTarget;
class RenderTarget;
class SkyPass;
class Texture;
class TrackGeometry;
struct Material;
struct SceneMesh;

class SceneRenderer {
 public:
  // Where the main view looks from, as the scene says it this frame.
  struct View {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float fieldOfView = 60.0f;
    float nearClip = 0.3f;
    float farClip = 1500.0f;
    bool orthographic = false;
    float orthographicSize = 100.0f;
    glm::vec4 clearColour{0.45f, 0.6f, 0.8f, 1.0f};
    GameObject* object = nullptr;  // the camera's object (its colour filters live there)
  };

  static std::unique_ptr<SceneRenderer> Create(std::string* error);
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // One frame of the world onto the back buffer of this pixel size. hidden: the interface
  // covers the whole window this frame, so only the cameras that draw into textures draw.
  void Render(Engine& engine, int width, int height, bool hidden = false);

  // The main view: the active non-target camera with the highest depth (later wins a tie);
  // when the vehicle kit's car camera sits on that camera's object and follows a car, the car
  // camera's pose. With no camera at all, an active car camera alone. Nothing otherwise.
  static std::optional<View> MainView(Engine& engine);

  // A camera's render target ("minimap") or a generated texture ("asphalt", "grid",
  // "checker", "stripes", "noise"); null for names that are neither.
  const Texture* FindTexture(std::string_view name);
  const RenderTarget* FindTarget(std::string_view name) const;
  // The main view's passes of the last frame together (the world and its smoke and sparks).
  const RenderStats& stats() const { return frameStats_; }

  // Picks the settings of one quality level; Render does it itself whenever the engine's
  // level differs from the one applied last.
  void ApplyQuality(const RenderQuality& quality);
  const RenderQuality& quality() const { return quality_; }
  // Anti-aliasing by a post pass over the picture instead of multisampling; on by itself on a
  // software rasteriser, where every extra sample costs as much as the pixel.
  void SetEdgeSmoothing(bool on) {
    if (on != smoothEdges_) keptValid_ = false;
    smoothEdges_ = on;
  }
  bool edgeSmoothing() const { return smoothEdges_; }
  ParticleSystem& particles() { return particles_; }

 private:
  struct Item {
    const Mesh* mesh;
    glm::mat4 model;
    MeshMaterial material;
    bool offMap;        // left out of maps: scenery, walls, markings, ground
    bool road = false;  // the track builder's road surface: a map shows it light
  };
  struct GpuMesh {
    std::unique_ptr<Mesh> mesh;
    std::weak_ptr<SceneMesh> source;  // code-made meshes
    Ref<Object> owner;                // track meshes: the component holding them
    std::uint64_t revision = 0;
    long usedFrame = 0;
  };
  struct Scenery {
    std::weak_ptr<const TrackGeometry> track;
    std::vector<std::unique_ptr<Mesh>> lit, glow;
    long usedFrame = 0;
  };

  SceneRenderer() = default;
  void Collect(Engine& engine);
  // Whether what `key` draws kept its mesh and place long enough to count as still.
  bool Still(const void* key, const Mesh& mesh, const glm::mat4& model);
  const Mesh* Primitive(const std::string& name);
  const Mesh* Upload(const std::shared_ptr<SceneMesh>& mesh);
  const Mesh* Upload(Object* owner, const MeshGeometry& data, std::uint64_t revision);
  void AddScenery(GameObject* trackRoot);
  MeshMaterial ToMaterial(const Material& m);
  // The items; a map (`map`) shows fewer, and none smaller than it can show (`mapPixel`:
  // metres a pixel of it covers).
  void DrawPass(bool map, float mapPixel = 0.0f);
  void DrawParticles(const FrameParams& p);
  FrameParams ParamsFor(const View& view, float aspect) const;
  void SetFilter(GameObject* cameraObject, FrameParams& params);
  void Evict();
  void WarnOnce(const std::string& message);
  // The showroom's kept picture: false where all of it must be drawn again, else the pixels
  // (x0, y0, x1, y1 from the bottom left) where what changed since it was drawn can show.
  bool KeptDamage(const FrameParams& p, int width, int height, glm::ivec4& damage) const;
  void KeepShown(const FrameParams& p, int width, int height);
  bool ShowKept(int width, int height, bool smoothed, bool partial, const glm::ivec4& damage);
  void ReleaseKept();

  std::unique_ptr<Renderer3D> renderer_;
  RenderStats frameStats_;
  std::unique_ptr<ColorLookupFilter> filter_;
  std::unique_ptr<SkyPass> sky_;
  std::string filterTable_;  // name of the table the filter holds
  std::map<std::string, std::unique_ptr<Mesh>, std::less<>> primitives_;
  std::map<std::string, std::unique_ptr<Texture>, std::less<>> textures_;
  std::map<std::string, std::unique_ptr<RenderTarget>, std::less<>> targets_;
  std::unordered_map<const void*, GpuMesh> meshes_;
  std::unordered_map<const void*, Scenery> scenery_;
  std::set<std::string> warned_;
  std::set<std::string, std::less<>> worldTextures_;  // names this frame's materials use, not generated
  std::vector<Item> items_;
  struct Stillness {
    glm::mat4 model{1.0f};
    std::uint64_t generation = 0;
    int frames = 0;  // frames in a row it stayed as it is
  };
  std::unordered_map<const void*, Stillness> stillness_, stillNext_;
  // The shadow map of the quality applied last, still to be made (see Render).
  bool shadowMapPending_ = false;
  int shadowMapMade_ = -1;        // the size asked for last
  float shadowDistance_ = 0.0f;   // this frame's reach of sun shadows
  bool hasTrack_ = false;         // this frame's world holds a track
  // Light of the frame.
  glm::vec3 lightDirection_{-0.4f, -1.0f, -0.3f};
  glm::vec3 lightColour_{1.0f};
  glm::vec3 ambient_{0.35f};
  glm::vec3 fogColour_{0.55f, 0.65f, 0.78f};
  float fogDensity_ = 0.0f;
  long frame_ = 0;
  RenderQuality quality_;
  int appliedLevel_ = -1;
  std::unique_ptr<MultisampleTarget> msaa_;
  std::unique_ptr<EdgeSmoothPass> edgeSmooth_;
  bool smoothEdges_ = false;
  ParticleSystem particles_;
  CarEffects effects_;
  long effectsFrame_ = -1;  // the engine frame the particles last moved for
  std::unique_ptr<Mesh> quad_;
  std::unique_ptr<Texture> puff_;
  // A world without a track under a still camera (the garage's showroom) is kept between
  // frames: only where something moved, or its shadow may fall, is drawn again.
  struct KeptItem {
    const Mesh* mesh;          // compared, never read: it may be gone
    std::uint64_t generation;  // a mesh uploaded again keeps its address
    glm::mat4 model;
    MeshMaterial material;
    std::array<glm::vec3, 8> corners;  // its box in the world
  };
  std::vector<KeptItem> keptItems_;
  FrameParams keptParams_;
  bool keptValid_ = false;
  int keptW_ = 0, keptH_ = 0, keptLevel_ = -1;
  unsigned keptFramebuffer_ = 0;  // where the kept world was drawn
  std::unique_ptr<RenderTarget> keptWorld_;     // without edge smoothing: the world, with depth
  std::unique_ptr<Texture> keptPicture_;        // with it: the smoothed picture
  unsigned keptPictureFbo_ = 0;
};

}  // namespace brim
