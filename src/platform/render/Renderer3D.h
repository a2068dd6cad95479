#pragma once
// Draws the 3D world: lit, fogged, optionally textured meshes. Draw() culls against the view
// and records; EndFrame() groups by mesh and texture, uploads every model matrix in one
// buffer and issues one instanced call per group, nearest group first so hidden pixels are
// rejected before shading. Transparent draws (colour alpha < 1) go last, back to front,
// without depth writes. Lighting and fog are per vertex (flat faces lose nothing by it).
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace brim {

class ColorLookupFilter;
class Mesh;
class RenderTarget;
class ShaderProgram;
class Texture;

// A field that changes the picture is also compared where a kept showroom tells what changed
// (SceneRenderer::KeptDamage).
struct FrameParams {
  glm::mat4 view{1.0f};
  glm::mat4 projection{1.0f};
  bool clearColourBuffer = true;  // depth is cleared too, unless keepDepth
  bool keepDepth = false;         // draws over the last pass (effects after the sky)
  glm::vec4 clearColour{0.55f, 0.70f, 0.85f, 1.0f};
  glm::vec3 fogColour{0.55f, 0.70f, 0.85f};
  float fogDensity = 0.0f;  // exponential-squared fog per metre; 0 = clear air
  glm::vec3 lightDirection{-0.4f, -1.0f, -0.3f};  // the way the sunlight travels
  glm::vec3 lightColour{1.0f};
  glm::vec3 ambientColour{0.35f};
  // Grades everything this pass draws, clear colour included, when the filter is active.
  const ColorLookupFilter* colourFilter = nullptr;
  // Sun shadows (needs SetShadowMap): casters and receivers within shadowDistance metres ahead
  // of the camera; 0 = none this frame.
  float shadowDistance = 0.0f;
  // Sky colours that reflective materials mirror; off = they draw as plain paint.
  bool reflections = false;
  glm::vec3 skyHorizon{0.55f, 0.65f, 0.78f};
  glm::vec3 skyZenith{0.30f, 0.48f, 0.75f};
  // Clear and draw only inside this rectangle of the target (x, y from the bottom left, width,
  // height; a width of 0 = all of it). The shadow maps are drawn whole as ever.
  glm::ivec4 scissor{0};
};

// A field that changes the picture is also compared where a kept showroom tells what changed
// (SceneRenderer::KeptDamage, SameMaterial).
struct MeshMaterial {
  glm::vec4 colour{1.0f};  // multiplies vertex colours and the texture; alpha < 1 = transparent
  const Texture* texture = nullptr;
  glm::vec2 uvOffset{0.0f};  // animate for a scrolling texture
  glm::vec2 uvScale{1.0f};
  bool unlit = false;  // ignores the light (signs, lamps, sky pieces); fog still applies
  float reflectivity = 0.0f;  // 0..1 of the sky mirrored at grazing angles (car paint)
  // Does not move: its sun shadow is drawn once and kept while the same still things are
  // drawn, where a moving one's is drawn every frame.
  bool stationary = false;
};

struct RenderStats {
  int draws = 0;    // Draw() calls that survived culling
  int culled = 0;   // Draw() calls outside the view
  int batches = 0;  // GL draw calls issued
  // Shadow-map texels drawn this frame: for still things (only what scrolled into the map, or
  // all of it when they changed) and for moving ones (the box around them).
  long stillShadowTexels = 0;
  long movingShadowTexels = 0;
};

class Renderer3D {
 public:
  static std::unique_ptr<Renderer3D> Create(std::string* error);
  ~Renderer3D();
  Renderer3D(const Renderer3D&) = delete;
  Renderer3D& operator=(const Renderer3D&) = delete;

  // Onto the default framebuffer (the window's back buffer) of this pixel size.
  void BeginFrame(const FrameParams& params, int width, int height);
  // Into a render target (mini map camera, or the scene before the colour filter).
  void BeginFrame(const FrameParams& params, const RenderTarget& target);
  // Into any framebuffer of this size (a multisampled one resolved later).
  void BeginFrame(const FrameParams& params, unsigned framebuffer, int width, int height);
  // Depth maps of this many texels a side for the sun's shadows (0 drops them). Softness 0
  // gives hard edges, 1 filters them, 2 widens the filtered edge. Frames ask for shadows
  // through FrameParams::shadowDistance. The map of still things scrolls with the view: it
  // wraps around, so only the strip the view moved onto is drawn; moving things get a map
  // of their own, drawn each frame in the box around them.
  bool SetShadowMap(int size, int softness, std::string* error);
  int shadowMapSize() const { return shadowSize_; }
  // mesh and texture must live until EndFrame().
  void Draw(const Mesh& mesh, const glm::mat4& model, const MeshMaterial& material);
  void EndFrame();

  const RenderStats& stats() const { return stats_; }

 private:
  struct Instance {
    float model[16];
    float colour[4];
    float uv[4];      // offset xy, scale zw
    float params[4];  // x: unlit
  };
  struct Item {
    const Mesh* mesh;
    unsigned texture;  // 0 = none
    bool mirrored;
    float depth;  // view distance along the camera axis
    std::uint32_t instance;
    bool shade;     // within the shadow map's box: casts and takes sun shadows
    bool castOnly;  // out of view, but its shadow may fall into it
    bool moving;    // not stationary: drawn into the moving things' shadow map
    glm::vec2 light;   // centre seen from the sun, in shadow-map texels
    float lightRadius;  // bounding radius in shadow-map texels
  };
  // Texels of the sun's view, counted from the light's own origin (so they wrap in the map).
  struct TexelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
    long area() const { return empty() ? 0 : static_cast<long>(x1 - x0) * (y1 - y0); }
  };
  struct Run {
    size_t begin, end;  // into the item list
    float depth;        // nearest item
  };
  // One program per kind, textured or not, graded or not, shadowed or not: a skipped fetch
  // still costs on llvmpipe, whose shaders run both sides of every branch. Index: textured +
  // 2 * graded + 4 * shadowed; the shadowed ones are built for the softness in use.
  struct Program {
    std::unique_ptr<ShaderProgram> shader;
    int viewProj = -1, cameraPos = -1, toLight = -1, lightColour = -1, ambient = -1, fogColour = -1,
        fogDensity = -1, blend = -1, shadowMatrix = -1, shadowTexel = -1, reflect = -1,
        skyHorizon = -1, skyZenith = -1, shadowWindow = -1, movingBoxes = -1, normalOffset = -1;
  };

  Renderer3D() = default;
  // Compiles programs_[kind]; the shadowed kinds with the widest softness's extra taps or without.
  bool MakeProgram(int kind, bool wideSoftness, std::string* error);
  void Begin(const FrameParams& params, unsigned framebuffer, int width, int height);
  void CollectRuns(const std::vector<Item>& items, std::vector<Run>& runs) const;
  void SetFrameUniforms(const Program& p) const;
  void DrawRun(const std::vector<Item>& items, const Run& run, size_t firstInstance);
  void BindInstances(size_t firstInstance);
  void PlaceShadowWindow(const glm::vec3& focus, const glm::vec3& toSun);
  void UpdateShadowMaps();
  // Still: clears `rect` of the still map and draws the still casters over it. Moving: copies
  // the still map's `rect` into the moving one and draws the moving casters over that.
  void DrawCasters(const TexelRect& rect, bool moving);
  TexelRect Window() const;
  int ProgramIndex(bool textured, bool shade) const;
  bool InShadowBox(const glm::vec3& centre, float radius) const;

  Program programs_[8];
  std::unique_ptr<ShaderProgram> depthShader_;
  int depthViewProj_ = -1;
  // Two layers: [0] still things, kept between frames; [1] in the moving boxes, still and
  // moving things, drawn each frame.
  static constexpr size_t kMovingBoxes = 4;  // as many as the shader reads
  unsigned shadowTexture_ = 0, shadowFbo_[2] = {0, 0};
  int shadowSize_ = 0;
  int shadowSoftness_ = 0;
  bool shadowed_ = false;  // this frame draws with the shadow map
  glm::mat4 shadowMatrix_{1.0f};  // world to the map window's box, -1..1 (culling)
  float shadowRadius_ = 0.0f;     // half the side of the box the map covers, metres
  // The sun's view: its turn, the metres a texel covers, the depth span (metres along the
  // rays) and the texel the map's window is centred on.
  glm::mat4 lightRotation_{1.0f};
  float shadowTexel_ = 0.0f;
  float depthNear_ = 0.0f, depthFar_ = 1.0f;
  int windowX_ = 0, windowY_ = 0;
  bool stillValid_ = false;  // the still map holds the window's still things
  std::uint64_t stillHash_ = 0, frameStillHash_ = 0;
  std::vector<TexelRect> stillPending_;  // strips of the window still to draw
  std::vector<TexelRect> movingRects_;  // this frame's moving casters, then the boxes drawn
  unsigned instanceBuffer_ = 0;
  size_t instanceCapacity_ = 0;

  FrameParams params_;
  unsigned framebuffer_ = 0;
  int width_ = 0, height_ = 0;
  bool inFrame_ = false;
  bool warnedOutsideFrame_ = false;
  bool graded_ = false;
  glm::mat4 viewProj_{1.0f};
  glm::vec4 planes_[6];
  std::vector<Instance> instances_;
  std::vector<Item> opaque_;
  std::vector<Item> transparent_;
  std::vector<Run> opaqueRuns_;
  std::vector<Run> transparentRuns_;
  std::vector<Instance> ordered_;
  RenderStats stats_;
  // Bound state during EndFrame, to skip redundant calls.
  const Mesh* boundMesh_ = nullptr;
  unsigned boundTexture_ = 0;
  int boundProgram_ = -1;
  bool boundMirrored_ = false;
};

}  // namespace brim
