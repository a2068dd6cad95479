/*
 * Collects rectangles, circles, images and glyphs as quads in pixel coordinates and draws them in
 * batches, in the order they were asked for, as there is no depth test. BeginFrame picks the
 * target and empties the lists, AddQuad rejects what cannot show and appends four vertices to a
 * batch, and EndFrame uploads and draws. With retention on, a frame for the window may go through
 * a kept picture instead: EndRetained compares its quads with those last drawn there, redraws the
 * cells that differ and puts the picture on the window. That comparison needs quads_ and vertices_
 * to stay in step, four vertices to a quad.
 */
#include "platform/render/UIRenderer.h"

#include "platform/render/GL.h"
#include <glm/common.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#include "platform/engine/Log.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/ShaderProgram.h"
#include "platform/render/Texture.h"

namespace brim {
namespace {
// The vertex shader tells these apart by thresholds (above 0.5, above 1.5), so the values and
// their order are part of the shader's contract.
constexpr int kShape = 0;
constexpr int kImage = 1;
constexpr int kGlyph = 2;

// Pixel positions have their origin at the top left: on a 1280x720 target (0, 0) becomes (-1, 1)
// and (640, 360) becomes (0, 0). The radial end is worked out here, once per vertex, to keep sine
// and cosine out of the fragment shader. An amount of 0.25 gives vSweep = (1, 0), the 3 o'clock
// ray, and the fragment test then keeps p.x >= 0 and p.y <= 0, the upper right quarter.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec2 aLocal;
layout(location = 3) in vec4 aColour;
layout(location = 4) in vec4 aBorder;
layout(location = 5) in vec4 aShape;
layout(location = 6) in vec4 aFill;
layout(location = 7) in float aKind;
uniform vec2 uViewport;
out vec2 vUv;
out vec2 vLocal;
flat out vec4 vColour;
flat out vec4 vBorder;
flat out vec4 vShape;
flat out vec4 vFill;
flat out vec2 vSweep;
flat out vec2 vTexWeight;
void main() {
  vUv = aUv;
  vLocal = aLocal;
  vColour = aColour;
  vBorder = aBorder;
  vShape = aShape;
  vFill = aFill;
  // Where a radial fill ends: clockwise from 12 o'clock, y pointing down.
  float end = 6.28318530718 * aFill.y;
  vSweep = vec2(sin(end), -cos(end));
  // How much the texel counts: shapes ignore it, images use all of it, glyphs only coverage.
  vTexWeight = aKind > 1.5 ? vec2(0.0, 1.0) : vec2(aKind > 0.5 ? 1.0 : 0.0);
  gl_Position = vec4(aPosition.x / uViewport.x * 2.0 - 1.0, 1.0 - aPosition.y / uViewport.y * 2.0, 0.0, 1.0);
}
)";

// One source, four programs (VARIANT): a software rasteriser pays for every instruction at
// every pixel, and most of the HUD's area is plain rectangles and glyphs, so those get shaders
// with only the arithmetic they need. Each variant gives the general one's result for the quads
// it is used for: square corners, no border and no fill make the distance a box's, and a box's
// distance at a pixel centre inside the quad is max(q.x, q.y).
//   0 general, 1 shapes without texture or fill, 2 square textured quads, 3 square plain quads.
const char* kFragmentBody = R"(
in vec2 vUv;
in vec2 vLocal;
flat in vec4 vColour;
flat in vec4 vBorder;
flat in vec4 vShape;
flat in vec4 vFill;
flat in vec2 vSweep;
flat in vec2 vTexWeight;
uniform sampler2D uTexture;
out vec4 fragColour;
// Written without branches or transcendental functions: a software rasteriser runs every path
// for every pixel, so only cheap arithmetic is affordable over a 1280x720 HUD.
void main() {
  vec2 halfSize = vShape.xy;
#if VARIANT >= 2
  vec2 q = abs(vLocal) - halfSize;
  float cover = clamp(0.5 - max(q.x, q.y), 0.0, 1.0);
#if VARIANT == 2
  vec4 texel = texture(uTexture, vUv);
  texel.a = mix(texel.r, texel.a, vTexWeight.x);  // a glyph's coverage is its red channel
  vec4 c = vColour * mix(vec4(1.0), texel, vTexWeight.xxxy);
#else
  vec4 c = vColour;
#endif
  fragColour = vec4(c.rgb, c.a * cover);
#else
#if VARIANT == 0
  vec4 texel = texture(uTexture, vUv);
  texel.a = mix(texel.r, texel.a, vTexWeight.x);  // a glyph's coverage is its red channel
  vec4 c = vColour * mix(vec4(1.0), texel, vTexWeight.xxxy);
#else
  vec4 c = vColour;
#endif
  // Signed distance to the rounded rectangle, in pixels (negative inside).
  float r = vShape.z;
  vec2 q = abs(vLocal) - halfSize + r;
  float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
  float cover = clamp(0.5 - d, 0.0, 1.0);
  // Without a border the edge is the fill itself (texel included), so the half-covered pixels
  // of a glyph or image quad at a fractional position do not show the quad's outline.
  vec4 edge = mix(c, vBorder, step(0.0001, vShape.w));
  c = mix(edge, c, clamp(0.5 - (d + vShape.w), 0.0, 1.0));
#if VARIANT == 0
  // Fill: x = method (0 none, 1 horizontal, 2 vertical, 3 radial), y = amount, zw mirror the
  // shape for reversed fills.
  float method = vFill.x;
  vec2 p = vLocal * vFill.zw;
  bool across = method < 1.5;
  float fromStart = across ? p.x + halfSize.x : halfSize.y - p.y;  // pixels from the start edge
  float extent = across ? 2.0 * halfSize.x : 2.0 * halfSize.y;
  float linear = clamp(vFill.y * extent - fromStart + 0.5, 0.0, 1.0);
  // Radial: clockwise of the start ray (x >= 0) and anticlockwise of the end ray; past half a
  // turn either one will do. Both are signed distances in pixels.
  float afterStart = p.x;
  float beforeEnd = p.x * vSweep.y - p.y * vSweep.x;
  float sector = vFill.y > 0.5 ? max(afterStart, beforeEnd) : min(afterStart, beforeEnd);
  float radial = clamp(sector + 0.5, 0.0, 1.0);
  cover *= method < 0.5 ? 1.0 : (method > 2.5 ? radial : linear);
#endif
  fragColour = vec4(c.rgb, c.a * cover);
#endif
}
)";

// Which variants can stand in for which: a batch drawn with a variant must suit every quad in it.
constexpr int kGeneral = 0, kPlainShape = 1, kSquareTextured = 2, kSquarePlain = 3;
// Gives the cheapest variant that draws both kinds of quad correctly. A square plain quad suits
// any variant, because its texture weight is zero and it has no radius, border or fill. A rounded
// shape and a square image have only the general variant in common.
int Join(int a, int b) {
  if (a == b) return a;
  if (a == kSquarePlain) return b;
  if (b == kSquarePlain) return a;
  return kGeneral;
}
// A quad this small costs less drawn with a richer variant than a draw call of its own.
constexpr float kSmallArea = 192.0f * 192.0f;

// Clamping comes first because a value outside 0 to 1 would not fit the byte. Rounding to nearest
// takes 0.5 to 128, where plain truncation would give 127.
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::lround(glm::clamp(v, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

std::unique_ptr<UIRenderer> UIRenderer::Create(std::string* error) {
  std::unique_ptr<UIRenderer> r(new UIRenderer());
  for (int v = 0; v < kVariants; ++v) {
    // A #version directive has to come before everything else in a shader, so the VARIANT define
    // is placed after it and the shared body after both.
    const std::string fragment = "#version 330 core\n#define VARIANT " + std::to_string(v) + "\n" + kFragmentBody;
    r->shaders_[v] = ShaderProgram::Create("UI", kVertex, fragment.c_str(), error);
    if (!r->shaders_[v]) return nullptr;
    r->uViewport_[v] = r->shaders_[v]->Uniform("uViewport");
    r->shaders_[v]->Use();
    const int sampler = r->shaders_[v]->Uniform("uTexture");
    // Variants 1 and 3 never sample uTexture, so the linker may drop it and the location is then
    // negative. glUniform1i acts on the program in use, which is why Use comes first.
    if (sampler >= 0) glUniform1i(sampler, 0);
  }
  glUseProgram(0);
  // Plain shapes sample this, so a batch of them needs no texture of its own.
  const std::uint8_t white[4] = {255, 255, 255, 255};
  r->white_ = Texture::Create(1, 1, TextureFormat::Rgba8, white, TextureOptions{}, error);
  if (!r->white_) return nullptr;

  glGenVertexArrays(1, &r->vao_);
  glGenBuffers(1, &r->vbo_);
  glGenBuffers(1, &r->ibo_);
  // From here to the unbinding below, the vertex array records the attribute layout, the vertex
  // buffer behind each attribute and the index buffer. Binding it again in Upload brings all of
  // that back, so the buffers must be bound before the attributes are described.
  glBindVertexArray(r->vao_);
  glBindBuffer(GL_ARRAY_BUFFER, r->vbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r->ibo_);
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  auto attrib = [&](GLuint loc, GLint n, GLenum type, GLboolean norm, size_t offset) {
    glEnableVertexAttribArray(loc);
    glVertexAttribPointer(loc, n, type, norm, stride, reinterpret_cast<void*>(offset));
  };
  // The locations and component counts mirror the layout lines of kVertex, so a change to either
  // needs the other. The two colours travel as bytes and reach the shader scaled to 0 to 1.
  attrib(0, 2, GL_FLOAT, GL_FALSE, offsetof(Vertex, x));
  attrib(1, 2, GL_FLOAT, GL_FALSE, offsetof(Vertex, u));
  attrib(2, 2, GL_FLOAT, GL_FALSE, offsetof(Vertex, localX));
  attrib(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(Vertex, colour));
  attrib(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(Vertex, border));
  attrib(5, 4, GL_FLOAT, GL_FALSE, offsetof(Vertex, shape));
  attrib(6, 4, GL_FLOAT, GL_FALSE, offsetof(Vertex, fill));
  attrib(7, 1, GL_FLOAT, GL_FALSE, offsetof(Vertex, kind));
  glBindVertexArray(0);
  return r;
}

UIRenderer::~UIRenderer() {
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (ibo_) glDeleteBuffers(1, &ibo_);
  if (cacheFbo_) glDeleteFramebuffers(1, &cacheFbo_);
}

void UIRenderer::BeginFrame(int width, int height) { Begin(0, width, height); }

void UIRenderer::BeginFrame(const RenderTarget& target) { Begin(target.framebuffer(), target.width(), target.height()); }

void UIRenderer::Begin(unsigned framebuffer, int width, int height) {
  // The unfinished frame's quads are lost, since the lists are emptied below, but its scissor
  // stack goes too, so nothing leaks into the new frame.
  if (inFrame_) Log::Warning("UIRenderer: BeginFrame without EndFrame; the earlier frame is dropped");
  inFrame_ = true;
  framebuffer_ = framebuffer;
  // A size of zero, as a minimised window may report, would make the vertex shader divide by zero
  // and ask for an empty picture in EnsureCache.
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  vertices_.clear();
  batches_.clear();
  clips_.clear();
  quads_.clear();
  covered_ = false;
  stats_ = {};
}

// Takes effect at the next EndFrame. The kept picture and the quads it was drawn from are left as
// they are, so they still match each other if retention is switched on again later.
void UIRenderer::SetRetained(bool on) { retained_ = on; }

// Returns the batch that the next quad belongs to, and must be called before its vertices are
// written, because a new batch takes the current vertex count as its start. Only the last batch
// can be extended: joining an older one would change the painting order and break the run of
// consecutive quads. The reference is good until the next batch is added.
UIRenderer::Batch& UIRenderer::BatchFor(unsigned texture, int variant, float area) {
  const Clip clip = clips_.empty() ? Clip{} : clips_.back();
  if (!batches_.empty()) {
    Batch& b = batches_.back();
    const bool sameClip = b.clip.on == clip.on &&
                          (!clip.on || (b.clip.x == clip.x && b.clip.y == clip.y && b.clip.w == clip.w &&
                                        b.clip.h == clip.h));
    // A richer variant for the whole batch only where the pixels that pay for it are few.
    const int joined = Join(b.variant, variant);
    // Three cases pass: equal variants, a small quad joining a richer batch, and a small batch
    // upgraded for a richer quad. Small means up to 192 x 192 = 36864 pixels of unclipped area. If
    // the join is richer than both sides, as with a rounded shape after a square image, neither
    // test holds and a new batch starts.
    const bool variantFits = joined == b.variant ? (variant == b.variant || area <= kSmallArea)
                                                 : (joined == variant && b.area <= kSmallArea);
    // Plain shapes ignore the texture, so they join any batch and any batch takes them.
    if (sameClip && variantFits && (texture == 0 || b.texture == 0 || b.texture == texture)) {
      // A batch of plain shapes holds texture 0 until the first textured quad gives it one. From
      // then on only that texture or further shapes may join.
      if (texture) b.texture = texture;
      b.variant = joined;
      b.area += area;
      return b;
    }
  }
  Batch b;
  b.texture = texture;
  b.variant = variant;
  b.area = area;
  b.clip = clip;
  b.firstQuad = static_cast<int>(vertices_.size() / 4);
  batches_.push_back(b);
  return batches_.back();
}

// Every quad of the interface enters here. The tests run from cheap to costly and all come before
// BatchFor, so a rejected quad neither splits a batch nor counts in the statistics. The quad's
// entry in quads_ is added after its vertices, which keeps entry i beside vertices i * 4 to i * 4
// + 3.
void UIRenderer::AddQuad(const Rect& rect, const Rect& uv, const UIStyle& style, int kind, unsigned texture) {
  if (!inFrame_) {
    if (!warnedOutsideFrame_) Log::Warning("UIRenderer: drawing outside BeginFrame/EndFrame is ignored");
    warnedOutsideFrame_ = true;
    return;
  }
  const float opacity = glm::clamp(style.opacity, 0.0f, 1.0f);
  // A transparent fill is no reason to skip the quad while it has a border, as an outline alone
  // still shows.
  if (rect.w <= 0 || rect.h <= 0 || opacity <= 0 || (style.colour.a <= 0 && style.borderWidth <= 0)) return;
  if (style.fill != FillMethod::None && style.fillAmount <= 0) return;
  const Clip* clip = clips_.empty() ? nullptr : &clips_.back();
  if (clip && (clip->w <= 0 || clip->h <= 0)) return;
  // Quads wholly off the target (panels parked outside the screen for a slide-in) cost no
  // pixels, but they would split batches and upgrade their shaders for nothing.
  const float reach = std::sqrt(rect.w * rect.w + rect.h * rect.h) * 0.5f;
  // Half the diagonal is the radius of a circle around the centre that holds the quad at any
  // rotation: a 30x40 quad reaches 25 pixels. The test may keep a quad that is just outside but
  // never drops one that touches the area.
  const glm::vec2 mid = rect.center();
  const float left = clip ? static_cast<float>(clip->x) : 0.0f, top = clip ? static_cast<float>(clip->y) : 0.0f;
  const float right = clip ? static_cast<float>(clip->x + clip->w) : static_cast<float>(width_);
  const float bottom = clip ? static_cast<float>(clip->y + clip->h) : static_cast<float>(height_);
  if (mid.x + reach <= left || mid.x - reach >= right || mid.y + reach <= top || mid.y - reach >= bottom) return;
  // These are the conditions under which the two square variants give the general result. Rotation
  // does not matter, because the shader measures distances in the quad's own unrotated
  // coordinates.
  const bool square = style.cornerRadius <= 0 && style.borderWidth <= 0 && style.fill == FillMethod::None;
  const int variant = square ? (kind == kShape ? kSquarePlain : kSquareTextured)
                             : (kind == kShape && style.fill == FillMethod::None ? kPlainShape : kGeneral);
  // An opaque rectangle over the whole target hides everything drawn before it (and the world
  // under the interface): those draws are dropped.
  if (kind == kShape && square && std::sin(style.rotation) == 0.0f && std::cos(style.rotation) > 0.0f &&
      ToByte(style.colour.a * opacity) == 255 && rect.x <= 0.0f && rect.y <= 0.0f &&
      rect.x + rect.w >= static_cast<float>(width_) && rect.y + rect.h >= static_cast<float>(height_) &&
      (!clip || (clip->x <= 0 && clip->y <= 0 && clip->x + clip->w >= width_ && clip->y + clip->h >= height_))) {
    // The flag stays set for the rest of the frame, whatever is drawn on top. The three lists are
    // emptied together because batches index into the vertices and quads_ runs parallel to them.
    covered_ = true;
    vertices_.clear();
    batches_.clear();
    quads_.clear();
  }
  Batch& batch = BatchFor(texture, variant, rect.w * rect.h);
  ++batch.quadCount;
  ++stats_.quads;

  WriteQuad(rect, uv, style, kind);
  // Its pixels, a pixel of smoothed edge included, inside its clip and the target.
  float minX = vertices_.back().x, maxX = minX, minY = vertices_.back().y, maxY = minY;
  // The bounds come from the written corners and not from rect, so that rotation is taken into
  // account.
  for (size_t i = vertices_.size() - 4; i < vertices_.size(); ++i) {
    minX = std::min(minX, vertices_[i].x);
    maxX = std::max(maxX, vertices_[i].x);
    minY = std::min(minY, vertices_[i].y);
    maxY = std::max(maxY, vertices_[i].y);
  }
  // Rounding outward and adding a pixel turns a span of 10.25 to 20.5 into 9 to 22, end exclusive.
  // Clipping below can leave the end at or before the start, which mark in EndRetained treats as
  // nothing to do.
  QuadInfo q{static_cast<int>(std::floor(minX)) - 1, static_cast<int>(std::floor(minY)) - 1,
             static_cast<int>(std::ceil(maxX)) + 1, static_cast<int>(std::ceil(maxY)) + 1, texture, kind == kImage};
  q.x0 = std::max(q.x0, clip ? clip->x : 0);
  q.y0 = std::max(q.y0, clip ? clip->y : 0);
  q.x1 = std::min(q.x1, clip ? clip->x + clip->w : width_);
  q.y1 = std::min(q.y1, clip ? clip->y + clip->h : height_);
  quads_.push_back(q);
  batch.x0 = std::min(batch.x0, q.x0);
  batch.y0 = std::min(batch.y0, q.y0);
  batch.x1 = std::max(batch.x1, q.x1);
  batch.y1 = std::max(batch.y1, q.y1);
}

// Appends the four corners only and leaves batches, quads_ and statistics alone. EndRetained uses
// it directly for that reason, to add quads that belong to no batch.
void UIRenderer::WriteQuad(const Rect& rect, const Rect& uv, const UIStyle& style, int kind) {
  const float opacity = glm::clamp(style.opacity, 0.0f, 1.0f);
  const float hw = rect.w * 0.5f, hh = rect.h * 0.5f;
  const glm::vec2 centre = rect.center();
  const float c = std::cos(style.rotation), s = std::sin(style.rotation);
  // A radius over half the shorter side would break the distance formula in the shader. A 100x20
  // bar asking for 30 gets 10 and ends in half circles.
  const float radius = glm::clamp(style.cornerRadius, 0.0f, std::min(hw, hh));
  const std::uint8_t colour[4] = {ToByte(style.colour.r), ToByte(style.colour.g), ToByte(style.colour.b),
                                  ToByte(style.colour.a * opacity)};
  // Without a border the border colour is the fill's, so anti-aliased edges do not darken.
  const glm::vec4& edge = style.borderWidth > 0 ? style.borderColour : style.colour;
  const std::uint8_t border[4] = {ToByte(edge.r), ToByte(edge.g), ToByte(edge.b), ToByte(edge.a * opacity)};
  // A reversed fill is the same fill on the mirrored shape: right to left, top down, anticlockwise.
  const bool reversed = style.fillReversed && style.fill != FillMethod::None;
  const float mirrorX = reversed && style.fill != FillMethod::Vertical ? -1.0f : 1.0f;
  const float mirrorY = reversed && style.fill == FillMethod::Vertical ? -1.0f : 1.0f;
  // Clockwise from the top left on screen. Upload's indices split this order into the triangles 0,
  // 1, 2 and 0, 2, 3.
  const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (const auto& k : corners) {
    Vertex v;
    v.localX = k[0] * hw;
    v.localY = k[1] * hh;
    // Clockwise on screen is a positive angle with y pointing down.
    v.x = centre.x + v.localX * c - v.localY * s;
    v.y = centre.y + v.localX * s + v.localY * c;
    v.u = uv.x + (k[0] > 0 ? uv.w : 0.0f);
    v.v = uv.y + (k[1] > 0 ? uv.h : 0.0f);
    std::copy_n(colour, 4, v.colour);
    std::copy_n(border, 4, v.border);
    v.shape[0] = hw;
    v.shape[1] = hh;
    v.shape[2] = radius;
    v.shape[3] = std::max(style.borderWidth, 0.0f);
    // The shader reads this number as 0 none, 1 horizontal, 2 vertical, 3 radial, so the values of
    // FillMethod have to follow that order.
    v.fill[0] = static_cast<float>(static_cast<int>(style.fill));
    v.fill[1] = style.fill == FillMethod::None ? 1.0f : glm::clamp(style.fillAmount, 0.0f, 1.0f);
    v.fill[2] = mirrorX;
    v.fill[3] = mirrorY;
    v.kind = static_cast<float>(kind);
    vertices_.push_back(v);
  }
}

void UIRenderer::DrawRect(const Rect& rect, const UIStyle& style) { AddQuad(rect, {0, 0, 1, 1}, style, kShape, 0); }

void UIRenderer::DrawCircle(glm::vec2 centre, float radius, const UIStyle& style) {
  UIStyle round = style;
  // The quad's sides are twice the radius, so the corner arcs meet and leave no straight edge.
  // WriteQuad's clamp keeps the value at exactly half a side.
  round.cornerRadius = radius;
  AddQuad({centre.x - radius, centre.y - radius, radius * 2, radius * 2}, {0, 0, 1, 1}, round, kShape, 0);
}

void UIRenderer::DrawImage(const Texture& texture, const Rect& rect, const UIStyle& style, const Rect& uv) {
  Rect src = uv;
  // The whole texture {0, 0, 1, 1} becomes {0, 1, 1, -1}: the top corners read v = 1 and the
  // bottom ones v = 0. Part of a texture is mirrored the same way, so callers can always count v
  // from the top.
  if (texture.bottomUp()) src = {uv.x, 1.0f - uv.y, uv.w, -uv.h};
  AddQuad(rect, src, style, kImage, texture.id());
}

void UIRenderer::DrawText(Font& font, const std::vector<TextSpan>& runs, const Rect& rect, const TextStyle& style) {
  if (style.opacity <= 0) return;
  // The scratch list is kept between calls to reuse its memory, so it has to be emptied before the
  // font lays out new text.
  glyphScratch_.clear();
  font.Layout(runs, rect, style, glyphScratch_);
  DrawGlyphs(glyphScratch_);
}

void UIRenderer::DrawGlyphs(const std::vector<GlyphQuad>& glyphs) {
  UIStyle glyphStyle;
  for (const GlyphQuad& g : glyphs) {
    // Colour is the one style field taken from the glyph. The others keep their defaults, so any
    // fading has to be in the glyph's colour by now. Quads with the same page can share a batch.
    glyphStyle.colour = g.colour;
    AddQuad(g.screen, g.uv, glyphStyle, kGlyph, g.page->id());
  }
}

void UIRenderer::DrawText(Font& font, std::string_view utf8, const Rect& rect, const TextStyle& style,
                          const glm::vec4& colour) {
  DrawText(font, {TextSpan{std::string(utf8), colour}}, rect, style);
}

void UIRenderer::PushScissor(const Rect& rect) {
  Clip c;
  c.on = true;
  // The edges are rounded outward so that a partly covered pixel is kept: x = 10.4 with w = 20.2
  // covers pixels 10 to 30, giving x = 10 and w = 21.
  c.x = static_cast<int>(std::floor(rect.x));
  c.y = static_cast<int>(std::floor(rect.y));
  int right = static_cast<int>(std::ceil(rect.x + rect.w));
  int bottom = static_cast<int>(std::ceil(rect.y + rect.h));
  if (!clips_.empty()) {
    const Clip& p = clips_.back();
    c.x = std::max(c.x, p.x);
    c.y = std::max(c.y, p.y);
    right = std::min(right, p.x + p.w);
    bottom = std::min(bottom, p.y + p.h);
  }
  // Clips that do not overlap give a size of zero. The entry is pushed even so, which keeps pushes
  // and pops paired, and AddQuad drops what is drawn inside it.
  c.w = std::max(right - c.x, 0);
  c.h = std::max(bottom - c.y, 0);
  clips_.push_back(c);
}

void UIRenderer::PopScissor() {
  if (clips_.empty()) {
    Log::Warning("UIRenderer: PopScissor without PushScissor");
    return;
  }
  clips_.pop_back();
}

// Leaves the vertex array bound, and DrawBatches and the final draw in EndRetained depend on that.
void UIRenderer::Upload() {
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const size_t bytes = vertices_.size() * sizeof(Vertex);
  if (bytes > vertexCapacity_) vertexCapacity_ = std::max(bytes, vertexCapacity_ * 2);
  // Asking for fresh storage each time lets the driver leave the old block to draws still in
  // flight instead of waiting for them. The capacity at least doubles when it grows, so a slowly
  // growing interface seldom changes the size.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCapacity_), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices_.data());

  const int quads = static_cast<int>(vertices_.size() / 4);
  // The index pattern is the same for any content (quad 1 is 4, 5, 6, 4, 6, 7), so the buffer is
  // rewritten only when a frame has more quads than before. The new size is at least 1024 quads or
  // double the old one.
  if (quads > indexQuads_) {
    indexQuads_ = std::max(quads, std::max(indexQuads_ * 2, 1024));
    std::vector<std::uint32_t> idx(static_cast<size_t>(indexQuads_) * 6);
    for (int q = 0; q < indexQuads_; ++q) {
      const auto b = static_cast<std::uint32_t>(q * 4);
      const std::uint32_t quad[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
      std::copy_n(quad, 6, idx.begin() + static_cast<std::ptrdiff_t>(q) * 6);
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
  }
}

// Draws the batches in order, all of them or only those that touch limit. It expects the vertex
// array bound and the scissor test off, since scissorOn starts out false, and it leaves the
// scissor test off. The starting values of bound and program match no real texture or variant, so
// the first batch sets both.
void UIRenderer::DrawBatches(const Clip* limit) {
  glActiveTexture(GL_TEXTURE0);
  unsigned bound = 0;
  int program = -1;
  bool scissorOn = false;
  for (const Batch& b : batches_) {
    if (b.quadCount == 0) continue;
    Clip clip = b.clip;
    if (limit) {
      if (b.x1 <= limit->x || b.x0 >= limit->x + limit->w || b.y1 <= limit->y || b.y0 >= limit->y + limit->h) continue;
      if (!clip.on) {
        // This copies the limit's on flag as well, which is why PixelsOf sets it. With a limit
        // every batch is therefore scissored.
        clip = *limit;
      } else {
        const int right = std::min(clip.x + clip.w, limit->x + limit->w);
        const int bottom = std::min(clip.y + clip.h, limit->y + limit->h);
        clip.x = std::max(clip.x, limit->x);
        clip.y = std::max(clip.y, limit->y);
        clip.w = right - clip.x;
        clip.h = bottom - clip.y;
        if (clip.w <= 0 || clip.h <= 0) continue;
      }
    }
    if (b.variant != program) {
      program = b.variant;
      shaders_[program]->Use();
      glUniform2f(uViewport_[program], static_cast<float>(width_), static_cast<float>(height_));
    }
    const unsigned texture = b.texture ? b.texture : white_->id();
    if (texture != bound) {
      glBindTexture(GL_TEXTURE_2D, texture);
      bound = texture;
    }
    if (clip.on) {
      if (!scissorOn) glEnable(GL_SCISSOR_TEST);
      scissorOn = true;
      // GL counts scissor rows from the bottom: on a target 720 high, a clip with y = 100 and h =
      // 50 starts at 720 - 150 = 570.
      glScissor(clip.x, height_ - (clip.y + clip.h), clip.w, clip.h);
    } else if (scissorOn) {
      glDisable(GL_SCISSOR_TEST);
      scissorOn = false;
    }
    glDrawElements(GL_TRIANGLES, b.quadCount * 6, GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<size_t>(b.firstQuad) * 6 * sizeof(std::uint32_t)));
    ++stats_.batches;
    // Counts the part of the batch's bounding box inside its clip. Gaps between its quads are
    // included and overlapping batches count twice, so the sum is a measure of work and not of
    // distinct pixels.
    const int x0 = std::max(b.x0, clip.on ? clip.x : 0), x1 = std::min(b.x1, clip.on ? clip.x + clip.w : width_);
    const int y0 = std::max(b.y0, clip.on ? clip.y : 0), y1 = std::min(b.y1, clip.on ? clip.y + clip.h : height_);
    if (x1 > x0 && y1 > y0) stats_.redrawnPixels += static_cast<long>(x1 - x0) * (y1 - y0);
  }
  if (scissorOn) glDisable(GL_SCISSOR_TEST);
}

namespace {
// Draw state of the interface pass onto `framebuffer`.
void UiState(unsigned framebuffer, int width, int height) {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Colour is weighted by alpha while alpha itself adds up as coverage. Half-opaque white on a
  // cleared picture stores colour 0.5 and alpha 0.5, the form that the last step of EndRetained
  // needs to lay the picture over the world.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

// The marked cells of a grid as rectangles: runs along each row, a run joined to the one
// above it where both span the same cells.
struct CellRect {
  int x0, y0, x1, y1;  // cells, end exclusive
};
void CellRects(const std::vector<unsigned char>& cells, int cols, int rows, std::vector<CellRect>& out) {
  out.clear();
  // These hold indices and not pointers, because out may move its elements as it grows.
  std::vector<size_t> above, here;  // rects that reach the row above, and this one
  for (int y = 0; y < rows; ++y) {
    here.clear();
    for (int x = 0; x < cols;) {
      if (!cells[static_cast<size_t>(y * cols + x)]) {
        ++x;
        continue;
      }
      int end = x;
      while (end < cols && cells[static_cast<size_t>(y * cols + end)]) ++end;
      size_t found = out.size();
      for (size_t i : above)
        if (out[i].x0 == x && out[i].x1 == end) found = i;
      // The value out.size() stands for no match. Cells 1 and 2 marked in rows 0 and 1 give the
      // single rectangle {1, 0, 3, 2}, while a second row of cells 1 to 3 starts a rectangle of
      // its own. No two results overlap.
      if (found == out.size()) out.push_back({x, y, end, y + 1});
      else out[found].y1 = y + 1;
      here.push_back(found);
      x = end;
    }
    std::swap(above, here);
  }
}

constexpr int kTile = 32;  // pixels per side of a cell of the retained picture's change grid
}  // namespace

bool UIRenderer::EnsureCache(std::string* error) {
  if (cache_ && cache_->width() == width_ && cache_->height() == height_) return true;
  // Cleared before the texture changes, because resizing leaves its contents undefined and the
  // next frame must redraw every cell.
  cacheValid_ = false;
  if (cache_) {
    cache_->Resize(width_, height_);
  } else {
    TextureOptions o;
    o.linear = false;  // shown pixel for pixel
    o.bottomUp = true;
    cache_ = Texture::Create(width_, height_, TextureFormat::Rgba8, nullptr, o, error);
    if (!cache_) return false;
    glGenFramebuffers(1, &cacheFbo_);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, cacheFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, cache_->id(), 0);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete && error) *error = "the interface's picture cannot be drawn into";
  return complete;
}

void UIRenderer::EndRetained() {
  float area = 0.0f;
  for (const Batch& b : batches_) area += b.area;
  // At 1280x720 the screen is 921600 pixels: the picture comes into use above 1105920 and goes out
  // of use below 737280. Between the two the previous choice stands.
  const float screen = static_cast<float>(width_) * static_cast<float>(height_);
  // Keeping the picture costs a copy of the screen each frame: worth it once the draws cover
  // about that much (a menu), not for a race's few panels. The gap keeps it from flickering
  // between the two ways.
  if (covered_ || area > 1.2f * screen) cacheInUse_ = true;
  else if (area < 0.8f * screen) cacheInUse_ = false;
  if (cacheInUse_ && !cacheFailed_) {
    std::string error;
    if (!EnsureCache(&error)) {
      Log::Warning("UIRenderer: {}; drawing directly", error);
      // Nothing here clears this again, so after one failure the renderer draws directly and does
      // not retry or warn each frame.
      cacheFailed_ = true;
    }
  }
  if (!cacheInUse_ || cacheFailed_) {
    // The kept picture still matches the last frame drawn into it.
    if (vertices_.empty()) return;
    Upload();
    UiState(0, width_, height_);
    DrawBatches(nullptr);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    return;
  }
  stats_.retained = true;

  // Cells where this frame's draws differ from the kept picture's.
  const int cols = (width_ + kTile - 1) / kTile, rows = (height_ + kTile - 1) / kTile;
  // A rectangle of cells in window pixels (the last row and column end at the window's edge).
  const auto PixelsOf = [&](const CellRect& c) {
    Clip px;
    px.on = true;
    px.x = c.x0 * kTile;
    px.y = c.y0 * kTile;
    px.w = std::min(c.x1 * kTile, width_) - px.x;
    px.h = std::min(c.y1 * kTile, height_) - px.y;
    return px;
  };
  // Dividing with rounding up gives 40 x 23 cells at 1280x720, the last row being only 16 pixels
  // high. Each cell is a byte of 0 or 1, which lets a plain sum count the marked ones.
  tiles_.assign(static_cast<size_t>(cols) * static_cast<size_t>(rows), 0);
  const auto mark = [&](const QuadInfo& q) {
    if (q.x1 <= q.x0 || q.y1 <= q.y0) return;
    // The end is exclusive, hence the - 1: pixels 30 to 32 exclusive touch cell 0 alone, and 30 to
    // 33 exclusive touch cells 0 and 1.
    const int cx0 = std::clamp(q.x0 / kTile, 0, cols - 1), cx1 = std::clamp((q.x1 - 1) / kTile, 0, cols - 1);
    const int cy0 = std::clamp(q.y0 / kTile, 0, rows - 1), cy1 = std::clamp((q.y1 - 1) / kTile, 0, rows - 1);
    for (int y = cy0; y <= cy1; ++y)
      std::fill_n(tiles_.begin() + static_cast<std::ptrdiff_t>(y * cols + cx0), cx1 - cx0 + 1, 1);
  };
  const size_t n = quads_.size(), m = lastQuads_.size();
  if (!cacheValid_) {
    std::fill(tiles_.begin(), tiles_.end(), 1);
  } else {
    // Images never compare equal, because Texture::Update can change their texels without altering
    // the id or the vertices. Their cells are redrawn each time. For the rest, comparing the
    // vertex bytes catches any change of position, colour, shape or fill.
    const auto same = [&](size_t i, size_t j) {
      const QuadInfo &a = quads_[i], &b = lastQuads_[j];
      return !a.live && !b.live && a.texture == b.texture && a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 &&
             a.y1 == b.y1 && std::memcmp(&vertices_[i * 4], &lastVertices_[j * 4], 4 * sizeof(Vertex)) == 0;
    };
    // p counts equal draws from the front and s from the back, with s held so that the two
    // stretches cannot overlap. Going from A B C to A X B C gives p = 1 and s = 2, so only X is
    // marked although B and C have moved along in the list.
    size_t p = 0, s = 0;
    while (p < n && p < m && same(p, p)) ++p;
    while (s < n - p && s < m - p && same(n - 1 - s, m - 1 - s)) ++s;
    if (n == m) {
      // The same draws, some changed: each changed one where it was and where it is.
      for (size_t i = p; i < n - s; ++i)
        if (!same(i, i)) {
          mark(quads_[i]);
          mark(lastQuads_[i]);
        }
    } else {
      // Draws came or went between the common start and end: all of that stretch.
      for (size_t i = p; i < n - s; ++i) mark(quads_[i]);
      for (size_t j = p; j < m - s; ++j) mark(lastQuads_[j]);
    }
  }
  // Many small passes each go through the batches again. At 920 cells, more than 460 marked ones
  // are replaced by one pass over everything.
  size_t dirty = 0;
  for (unsigned char t : tiles_) dirty += t;
  std::vector<CellRect> damage;
  if (dirty * 2 > tiles_.size()) damage.push_back({0, 0, cols, rows});  // most of it: one pass
  else if (dirty > 0) CellRects(tiles_, cols, rows, damage);

  // Where the picture has anything to show over the world.
  std::vector<CellRect> shown;
  const int uiQuads = static_cast<int>(vertices_.size() / 4);
  if (!covered_) {
    // The grid is free for a second use now that the changed cells are held in damage.
    std::fill(tiles_.begin(), tiles_.end(), 0);
    for (const QuadInfo& q : quads_) mark(q);
    CellRects(tiles_, cols, rows, shown);
    UIStyle plain;
    for (const CellRect& c : shown) {
      const Clip px = PixelsOf(c);
      const float x = static_cast<float>(px.x), y = static_cast<float>(px.y);
      const float w = static_cast<float>(px.w), h = static_cast<float>(px.h);
      const float W = static_cast<float>(width_), H = static_cast<float>(height_);
      // These quads go behind the frame's own in the same buffer, past the range of every batch,
      // so DrawBatches does not see them. Their edges lie on whole pixels, which gives full
      // coverage at each pixel centre and no seams between them. The negative height turns the
      // picture upright, as for any bottom-up texture.
      WriteQuad({x, y, w, h}, {x / W, 1.0f - y / H, w / W, -h / H}, plain, kImage);
    }
  }
  // Has to follow the loop above, so that the interface quads and the ones showing the picture go
  // up together.
  Upload();

  if (!damage.empty()) {
    UiState(cacheFbo_, width_, height_);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    // Each rectangle is cleared and then drawn again in full from the batches that touch it. As
    // the rectangles do not overlap, no translucent quad is blended twice over the same pixel.
    for (const CellRect& c : damage) {
      const Clip limit = PixelsOf(c);
      glEnable(GL_SCISSOR_TEST);
      glScissor(limit.x, height_ - (limit.y + limit.h), limit.w, limit.h);
      glClear(GL_COLOR_BUFFER_BIT);
      // Switched off again because DrawBatches assumes it starts that way and keeps track of the
      // test itself.
      glDisable(GL_SCISSOR_TEST);
      DrawBatches(&limit);
    }
  }

  if (covered_) {
    // Opaque everywhere: a copy.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, cacheFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  } else if (!shown.empty()) {
    // The picture's colours are already weighted by their coverage.
    UiState(0, width_, height_);
    // Multiplying by alpha again would darken the result. Half-opaque white, stored as 0.5 with
    // alpha 0.5, over a world value of 0.4 gives 0.5 + 0.4 x 0.5 = 0.7, the same as drawing it
    // directly.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    shaders_[kSquareTextured]->Use();
    glUniform2f(uViewport_[kSquareTextured], static_cast<float>(width_), static_cast<float>(height_));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, cache_->id());
    const int count = static_cast<int>(vertices_.size() / 4) - uiQuads;
    // The offset skips the six indices of each interface quad, so the draw starts at the first
    // quad added for showing the picture.
    glDrawElements(GL_TRIANGLES, count * 6, GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<size_t>(uiQuads) * 6 * sizeof(std::uint32_t)));
    ++stats_.batches;
  }
  // UiState turned depth writes off, and glClear obeys that mask too, so a later clear of the
  // depth buffer would do nothing without this.
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);

  // Drops the quads that only showed the picture, so that lastVertices_ again holds exactly four
  // vertices for each entry of lastQuads_. Swapping keeps both allocations in use, and the old
  // contents left behind are emptied by the next Begin.
  vertices_.resize(static_cast<size_t>(uiQuads) * 4);
  std::swap(lastVertices_, vertices_);
  std::swap(lastQuads_, quads_);
  cacheValid_ = true;
}

void UIRenderer::EndFrame() {
  if (!inFrame_) return;
  inFrame_ = false;
  if (!clips_.empty()) Log::Warning("UIRenderer: {} scissor push(es) left open at EndFrame", clips_.size());
  // The kept picture serves the window alone. Frames for a render target are drawn directly and
  // leave the picture and its record of quads untouched.
  if (retained_ && framebuffer_ == 0) {
    EndRetained();
    return;
  }
  if (vertices_.empty()) return;
  Upload();
  UiState(framebuffer_, width_, height_);
  DrawBatches(nullptr);
  // Besides the scissor test, the depth mask is the only state put back. Blending stays on, depth
  // testing and culling stay off, and the target stays bound, so the next pass has to set what it
  // needs.
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
}

}  // namespace brim
