#include "platform/render/UiDrawer.h"

#include <cctype>

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/render/Texture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SpriteSizes.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/ui/UIImage.h"

namespace brim {
namespace {

enum class Shape { Rect, Rounded, Disc, Ring, Capsule, Outline };

struct Sprite {
  Shape shape;
  float radius;  // canvas units, for rounded shapes
};

// Sprites under this prefix are car name plates, drawn from the car's id.
constexpr const char* kNamePlatePrefix = "carname/";
// The two currencies have drawn emblems of their own, the same on every screen: a gold coin
// for credits, a violet gem chip for tokens.
constexpr std::string_view kCreditsIcon = "icon/credits", kTokensIcon = "icon/tokens";

// Sprites are drawn as shapes, not loaded from pictures. A name that matches nothing still
// appears, as a box with slightly rounded corners.
Sprite SpriteFor(std::string_view name) {
  if (name.empty() || name == "square" || name == "white") return {Shape::Rect, 0};
  if (name == "panel" || name == "card") return {Shape::Rounded, 18};
  if (name == "rounded" || name == "button") return {Shape::Rounded, 28};
  if (name == "circle" || name == "dot" || name.starts_with("icon/")) return {Shape::Disc, 0};
  if (name == "ring") return {Shape::Ring, 0};
  if (name == "bar" || name == "pill") return {Shape::Capsule, 0};
  if (name == "frame" || name == "outline") return {Shape::Outline, 18};
  return {Shape::Rounded, 10};
}

glm::vec4 ToVec(const Color& c) { return {c.r, c.g, c.b, c.a}; }

// A frame on screen: the unrotated rect about its centre and the clockwise turn.
struct Placed {
  Rect rect;
  float rotation = 0.0f;
  float scaleY = 1.0f;  // how much the frame's own scale stretches it vertically
};

// Edge lengths and the middle of the diagonal do not change with rotation, so they recover the
// unrotated size and centre. The turn is the angle of the top edge: one running straight down the
// screen gives a quarter turn clockwise. scaleY leaves out the scale argument, so DrawLabel can
// tell a stretched frame from a dense screen.
Placed Place(const RectFrame& f, float scale) {
  const auto c = f.Corners();
  const glm::vec2 tl = c[0] * scale, tr = c[1] * scale, br = c[2] * scale, bl = c[3] * scale;
  const float w = glm::length(tr - tl), h = glm::length(bl - tl);
  const glm::vec2 centre = (tl + br) * 0.5f;
  Placed p;
  p.rect = {centre.x - w * 0.5f, centre.y - h * 0.5f, w, h};
  p.rotation = (w > 0.0f) ? std::atan2(tr.y - tl.y, tr.x - tl.x) : 0.0f;
  p.scaleY = glm::length(glm::vec2(f.toCanvas[1]));
  return p;
}

// Relies on TextAnchor counting left to right and then top to bottom, three to a row: value 5
// gives 5 % 3 = 2, right, and in VFor 5 / 3 = 1, middle.
HAlign HFor(TextAnchor a) {
  switch (static_cast<int>(a) % 3) {
    case 0: return HAlign::Left;
    case 1: return HAlign::Centre;
    default: return HAlign::Right;
  }
}

VAlign VFor(TextAnchor a) {
  switch (static_cast<int>(a) / 3) {
    case 0: return VAlign::Top;
    case 1: return VAlign::Middle;
    default: return VAlign::Bottom;
  }
}

// Every pixel size of a face gets its own glyph pages, so text whose scale is being tweened
// must not ask for a new size each frame: it is rasterised at the nearest step of a coarse
// ladder (factors of the square root of two) and stretched the rest of the way.
float LadderSize(float px) { return std::exp2(std::round(std::log2(px) * 2.0f) / 2.0f); }

// The names repeat those in SpriteFor, so a name added there needs an entry here too if it is to
// have a registered size.
void RegisterSpriteSizes() {
  for (const char* n : {"panel", "card", "rounded", "button", "frame", "outline"}) SpriteSizes::Set(n, {128, 128});
  for (const char* n : {"circle", "ring"}) SpriteSizes::Set(n, {128, 128});
  SpriteSizes::Set("dot", {24, 24});
  for (const char* n : {"bar", "pill"}) SpriteSizes::Set(n, {256, 32});
}

}  // namespace

std::unique_ptr<UiDrawer> UiDrawer::Create(std::string* error) {
  std::unique_ptr<UiDrawer> d(new UiDrawer());
  d->ui_ = UIRenderer::Create(error);
  if (!d->ui_) return nullptr;
  d->regular_ = Font::Load(Font::kRegularPath, error);
  if (!d->regular_) return nullptr;
  d->bold_ = Font::Load(Font::kBoldPath, error);
  if (!d->bold_) return nullptr;
  // Reached only once the renderer and both fonts exist, so a failed Create registers nothing.
  RegisterSpriteSizes();
  return d;
}

UiDrawer::~UiDrawer() = default;

void UiDrawer::Begin(int width, int height) {
  // Kept for DrawOverlay, which centres its box on it.
  width_ = width;
  ui_->BeginFrame(width, height);
}
void UiDrawer::End() { ui_->EndFrame(); }

void UiDrawer::DrawCanvases(Engine& engine, float pixelRatio, const TextureSource& textures) {
  auto* events = engine.FindSystem<UIEventSystem>();
  if (!events) return;
  focus_ = events->focusShown();
  editing_ = dynamic_cast<const InputField*>(events->selected());
  if (editing_ && !editing_->isFocused()) editing_ = nullptr;
  now_ = engine.time().unscaledTime;
  std::vector<Canvas*> canvases = events->Canvases();  // topmost first
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    Canvas* c = *it;
    Visit(c->gameObject(), c->rootFrame(), c->scaleFactor() * pixelRatio, textures);
  }
}

void UiDrawer::Visit(GameObject* o, const RectFrame& frame, float scale, const TextureSource& textures) {
  const bool masked = o->GetComponent<RectMask2D>() && o->GetComponent<RectMask2D>()->enabled();
  if (masked) {
    const Rect b = frame.Bounds();
    ui_->PushScissor({b.x * scale, b.y * scale, b.w * scale, b.h * scale});
  }
  for (const auto& up : o->components()) {
    Component* c = up.get();
    if (!c->enabled()) continue;
    if (auto* img = dynamic_cast<UIImage*>(c)) DrawImage(*img, frame, scale, textures);
    else if (auto* txt = dynamic_cast<Text*>(c)) DrawLabel(*txt, frame, scale);
  }
  for (GameObject* child : o->children())
    if (child->activeInHierarchy())
      Visit(child, RectTransform::ChildFrame(frame, child->GetComponent<RectTransform>()), scale, textures);
  if (masked) ui_->PopScissor();
  // Over the widget and its label; clipped only by the masks around it (a scroll view's).
  if (focus_ && focus_->gameObject() == o) DrawFocusRing(*focus_, frame, scale);
}

void UiDrawer::DrawFocusRing(const Selectable& s, const RectFrame& frame, float scale) {
  const Placed p = Place(frame, scale);
  if (p.rect.w <= 0.0f || p.rect.h <= 0.0f) return;
  // Follows the widget's own shape, a little outside it.
  const auto* img = dynamic_cast<const UIImage*>(s.targetGraphic.get());
  const Sprite sprite = SpriteFor(img ? std::string_view(img->sprite) : std::string_view("square"));
  const float gap = 5.0f * scale, width = 6.0f * scale;
  const auto ring = [&](float out, float border, glm::vec4 colour) {
    const Rect r{p.rect.x - out, p.rect.y - out, p.rect.w + 2 * out, p.rect.h + 2 * out};
    UIStyle style;
    style.rotation = p.rotation;
    const float shortSide = std::min(r.w, r.h);
    switch (sprite.shape) {
      case Shape::Rect: style.cornerRadius = out; break;
      case Shape::Rounded:
      case Shape::Outline: style.cornerRadius = sprite.radius * scale + out; break;
      case Shape::Capsule:
      case Shape::Disc:
      case Shape::Ring: style.cornerRadius = shortSide * 0.5f; break;
    }
    style.borderWidth = border;
    style.borderColour = colour;
    style.colour = glm::vec4(glm::vec3(colour), 0.0f);
    ui_->DrawRect(r, style);
  };
  // White on a dark edge with a breathing gold glow: it reads on the gold and the dark parts
  // of the menus alike, and does not look like their gold trims.
  const float pulse = 0.5f + 0.5f * static_cast<float>(std::sin(now_ * 5.0));
  ring(gap + width + 7.0f * scale, 9.0f * scale, {1.0f, 0.843f, 0.0f, 0.35f + 0.35f * pulse});
  ring(gap + width, width, {1.0f, 1.0f, 1.0f, 1.0f});
  ring(gap, 2.5f * scale, {0.02f, 0.03f, 0.08f, 0.8f});
}

void UiDrawer::DrawSelection(const Text& text, const Rect& rect, Font& face, int size) {
  const float w = face.MeasureText(editing_->text(), size).x;
  float x = rect.x;
  switch (HFor(text.alignment)) {
    case HAlign::Left: break;
    case HAlign::Centre: x = rect.center().x - w * 0.5f; break;
    case HAlign::Right: x = rect.x + rect.w - w; break;
  }
  const float h = face.LineHeight(size);
  float y = rect.center().y - h * 0.5f;
  if (VFor(text.alignment) == VAlign::Top) y = rect.y;
  else if (VFor(text.alignment) == VAlign::Bottom) y = rect.y + rect.h - h;
  UIStyle style;
  style.colour = {0.2f, 0.55f, 1.0f, 0.55f};  // the usual selection blue, behind the text
  const float pad = std::max(2.0f, static_cast<float>(size) * 0.08f);
  ui_->DrawRect({x - pad, y, w + 2 * pad, h}, style);
}

void UiDrawer::DrawCaret(const Text& text, const Rect& rect, Font& face, int size) {
  if (std::fmod(now_, 1.0) >= 0.55) return;  // blinks
  const std::string& all = editing_->text();
  const std::string before = all.substr(0, std::min(editing_->caret(), all.size()));
  const float wAll = face.MeasureText(all, size).x, wBefore = face.MeasureText(before, size).x;
  float x = rect.x + wBefore;
  switch (HFor(text.alignment)) {
    case HAlign::Left: break;
    case HAlign::Centre: x = rect.center().x - wAll * 0.5f + wBefore; break;
    case HAlign::Right: x = rect.x + rect.w - wAll + wBefore; break;
  }
  const float h = face.LineHeight(size);
  float y = rect.center().y - h * 0.5f;
  if (VFor(text.alignment) == VAlign::Top) y = rect.y;
  else if (VFor(text.alignment) == VAlign::Bottom) y = rect.y + rect.h - h;
  UIStyle style;
  const Color m = text.multiplier();
  style.colour = {text.color.r * m.r, text.color.g * m.g, text.color.b * m.b, text.color.a * m.a};
  ui_->DrawRect({std::round(x), y, std::max(2.0f, static_cast<float>(size) * 0.08f), h}, style);
}

void UiDrawer::DrawImage(const UIImage& image, const RectFrame& frame, float scale, const TextureSource& textures) {
  const glm::vec4 colour = ToVec(image.drawColor());
  if (colour.a <= 0.002f) return;
  Placed p = Place(frame, scale);
  if (p.rect.w <= 0.0f || p.rect.h <= 0.0f) return;

  UIStyle style;
  style.colour = colour;
  style.rotation = p.rotation;
  if (image.type == UIImage::Type::Filled) {
    style.fillAmount = image.fillAmount();
    switch (image.fillMethod) {
      case UIImage::FillMethod::Horizontal:
        style.fill = FillMethod::Horizontal;
        style.fillReversed = image.fillOrigin == 1;
        break;
      case UIImage::FillMethod::Vertical:
        style.fill = FillMethod::Vertical;
        style.fillReversed = image.fillOrigin == 1;
        break;
      case UIImage::FillMethod::Radial360:
        style.fill = FillMethod::Radial;
        style.fillReversed = !image.fillClockwise;
        break;
    }
    if (style.fillAmount <= 0.0f) return;
  }

  if (!image.textureName.empty()) {
    const Texture* tex = textures ? textures(image.textureName) : nullptr;
    if (!tex) return;  // a camera that has not drawn yet: nothing to show
    if (image.preserveAspect && tex->height() > 0) {
      const float aspect = static_cast<float>(tex->width()) / static_cast<float>(tex->height());
      const glm::vec2 centre = p.rect.center();
      float w = p.rect.w, h = p.rect.h;
      if (w / h > aspect) w = h * aspect;
      else h = w / aspect;
      p.rect = {centre.x - w * 0.5f, centre.y - h * 0.5f, w, h};
    }
    ui_->DrawImage(*tex, p.rect, style);
    return;
  }

  if (image.sprite == kCreditsIcon || image.sprite == kTokensIcon) {
    DrawCurrencyIcon(image.sprite == kTokensIcon, p.rect, p.rotation, colour.a);
    return;
  }
  if (DrawInfoIcon(image.sprite, p.rect, colour.a)) return;

  if (image.sprite.starts_with(kNamePlatePrefix)) {
    DrawNamePlate(std::string_view(image.sprite).substr(std::string_view(kNamePlatePrefix).size()), p.rect, colour);
    return;
  }

  const Sprite sprite = SpriteFor(image.sprite);
  const float shortSide = std::min(p.rect.w, p.rect.h);
  switch (sprite.shape) {
    case Shape::Rect: break;
    case Shape::Rounded: style.cornerRadius = sprite.radius * scale; break;
    case Shape::Capsule:
    case Shape::Disc: style.cornerRadius = shortSide * 0.5f; break;
    case Shape::Ring:
    case Shape::Outline:
      style.cornerRadius = sprite.shape == Shape::Ring ? shortSide * 0.5f : sprite.radius * scale;
      style.borderWidth = std::max(1.0f, shortSide * 0.09f);
      style.borderColour = colour;
      // The inside is the ring's colour made clear, so the inner edge fades without a dark fringe.
      style.colour = glm::vec4(glm::vec3(colour), 0.0f);
      break;
  }
  ui_->DrawRect(p.rect, style);
  // A hovered button lights up: a clear white wash over its shape, on top of its tint.
  if (const Selectable* s = image.tintSource(); s && s->hovered() && !s->pressed() && s->IsInteractable()) {
    UIStyle wash = style;
    wash.colour = {1.0f, 1.0f, 1.0f, style.colour.a > 0.0f ? 0.14f * colour.a : 0.0f};
    wash.borderColour = {1.0f, 1.0f, 1.0f, 0.3f * colour.a};
    ui_->DrawRect(p.rect, wash);
  }
}

// Square about the rect's centre, so a stretched image still shows a round emblem. The
// palette is the emblem's own; the image colour only lends its opacity (fades, disabled
// buttons), so every screen shows the same coin and the same gem.
void UiDrawer::DrawCurrencyIcon(bool tokens, const Rect& r, float rotation, float alpha) {
  const float d = std::min(r.w, r.h);
  const glm::vec2 c = r.center();
  const auto disc = [&](float size, glm::vec4 colour, float border = 0.0f, glm::vec4 borderColour = {}) {
    UIStyle s;
    s.colour = glm::vec4(glm::vec3(colour), colour.a * alpha);
    s.cornerRadius = size * 0.5f;
    s.borderWidth = border;
    s.borderColour = glm::vec4(glm::vec3(borderColour), borderColour.a * alpha);
    s.rotation = rotation;
    ui_->DrawRect({c.x - size * 0.5f, c.y - size * 0.5f, size, size}, s);
  };
  if (!tokens) {
    // Coin: dark gold rim, bright face, an inner groove and a bold "$" stamped in the middle.
    disc(d, {0.80f, 0.55f, 0.0f, 1.0f});
    disc(d * 0.84f, {1.0f, 0.843f, 0.0f, 1.0f});
    disc(d * 0.68f, {1.0f, 0.88f, 0.25f, 1.0f}, std::max(1.0f, d * 0.045f), {0.85f, 0.6f, 0.0f, 1.0f});
    spans_.clear();
    spans_.push_back({"$", {0.62f, 0.38f, 0.0f, alpha}});
    TextStyle style;
    style.hAlign = HAlign::Centre;
    style.vAlign = VAlign::Middle;
    style.size = std::clamp(static_cast<int>(std::lround(d * 0.56f)), 1, 1024);
    ui_->DrawText(*bold_, spans_, {c.x - d * 0.5f, c.y - d * 0.5f, d, d}, style);
    return;
  }
  // Gem chip: a violet disc with a pale rim, and a faceted diamond set in it.
  disc(d, {0.36f, 0.16f, 0.72f, 1.0f});
  disc(d * 0.86f, {0.49f, 0.23f, 0.93f, 1.0f}, std::max(1.0f, d * 0.05f), {0.77f, 0.71f, 0.99f, 1.0f});
  const auto diamond = [&](float size, glm::vec4 colour) {
    UIStyle s;
    s.colour = glm::vec4(glm::vec3(colour), colour.a * alpha);
    s.cornerRadius = size * 0.08f;
    s.rotation = rotation + 0.7853982f;
    ui_->DrawRect({c.x - size * 0.5f, c.y - size * 0.5f, size, size}, s);
  };
  diamond(d * 0.46f, {0.93f, 0.91f, 1.0f, 1.0f});
  diamond(d * 0.30f, {0.0f, 0.90f, 0.95f, 1.0f});
  diamond(d * 0.13f, {1.0f, 1.0f, 1.0f, 1.0f});
}

// The race figures' emblems: a chequered flag for laps, a clock for time, a sun for the
// weather, each on a dark disc. False for a sprite that is none of them.
bool UiDrawer::DrawInfoIcon(std::string_view name, const Rect& r, float alpha) {
  if (name != "icon/laps" && name != "icon/time" && name != "icon/weather") return false;
  const float d = std::min(r.w, r.h);
  const glm::vec2 c = r.center();
  const auto rect = [&](glm::vec2 at, glm::vec2 size, glm::vec4 colour, float radius = 0.0f, float turn = 0.0f) {
    UIStyle s;
    s.colour = glm::vec4(glm::vec3(colour), colour.a * alpha);
    s.cornerRadius = radius;
    s.rotation = turn;
    ui_->DrawRect({at.x - size.x * 0.5f, at.y - size.y * 0.5f, size.x, size.y}, s);
  };
  const auto disc = [&](glm::vec2 at, float size, glm::vec4 colour) { rect(at, {size, size}, colour, size * 0.5f); };
  disc(c, d, {0.10f, 0.13f, 0.22f, 1.0f});
  disc(c, d * 0.9f, {0.18f, 0.23f, 0.36f, 1.0f});
  if (name == "icon/laps") {
    // Four by four squares, alternately white and dark.
    const float cell = d * 0.13f;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x)
        rect(c + glm::vec2((x - 1.5f) * cell, (y - 1.5f) * cell), {cell, cell},
             (x + y) % 2 ? glm::vec4(0.05f, 0.05f, 0.08f, 1.0f) : glm::vec4(1.0f));
  } else if (name == "icon/time") {
    disc(c, d * 0.64f, {1.0f, 1.0f, 1.0f, 1.0f});
    const float w = std::max(1.5f, d * 0.07f);
    rect(c + glm::vec2(0.0f, -d * 0.11f), {w, d * 0.24f}, {0.1f, 0.12f, 0.2f, 1.0f}, w * 0.5f);
    rect(c + glm::vec2(d * 0.08f, 0.0f), {d * 0.18f, w}, {0.84f, 0.18f, 0.27f, 1.0f}, w * 0.5f);
  } else {
    // Eight rays round a gold disc.
    for (int k = 0; k < 4; ++k)
      rect(c, {d * 0.74f, std::max(1.5f, d * 0.07f)}, {1.0f, 0.75f, 0.1f, 1.0f}, 1.0f, 0.7853982f * static_cast<float>(k));
    disc(c, d * 0.46f, {1.0f, 0.843f, 0.0f, 1.0f});
  }
  return true;
}

// A car's name artwork: the name from its id ("MidnightReaper" reads MIDNIGHT REAPER) in bold
// gold on a dark plate with a red stripe, tinted by the image colour.
void UiDrawer::DrawNamePlate(std::string_view id, const Rect& r, const glm::vec4& tint) {
  std::string name;
  for (size_t i = 0; i < id.size(); ++i) {
    const char c = id[i];
    if (i > 0 && std::isupper(static_cast<unsigned char>(c)) && !std::isupper(static_cast<unsigned char>(id[i - 1])))
      name += ' ';
    name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  UIStyle plate;
  plate.colour = glm::vec4(0.043f, 0.063f, 0.15f, 0.92f) * tint;
  plate.cornerRadius = r.h * 0.22f;
  plate.borderWidth = std::max(1.0f, r.h * 0.04f);
  plate.borderColour = glm::vec4(1.0f, 0.843f, 0.0f, 1.0f) * tint;
  ui_->DrawRect(r, plate);
  UIStyle stripe;
  stripe.colour = glm::vec4(1.0f, 0.333f, 0.333f, 1.0f) * tint;
  stripe.cornerRadius = r.h * 0.03f;
  ui_->DrawRect({r.x + r.w * 0.08f, r.y + r.h * 0.78f, r.w * 0.84f, r.h * 0.06f}, stripe);
  spans_.clear();
  spans_.push_back({name, glm::vec4(1.0f, 0.843f, 0.0f, 1.0f) * tint});
  TextStyle style;
  style.hAlign = HAlign::Centre;
  style.vAlign = VAlign::Middle;
  // Long names shrink to stay on the plate (bold caps run about 0.7 em wide).
  const float fit = r.w * 0.88f / (0.7f * static_cast<float>(std::max<size_t>(name.size(), 1)));
  style.size = std::clamp(static_cast<int>(std::lround(std::min(r.h * 0.5f, fit))), 1, 1024);
  ui_->DrawText(*bold_, spans_, {r.x + r.w * 0.04f, r.y, r.w * 0.92f, r.h * 0.8f}, style);
}

void UiDrawer::DrawLabel(const Text& text, const RectFrame& frame, float scale) {
  const std::vector<TextRun>& runs = text.runs();
  if (runs.empty()) {
    // An empty field being edited still shows where typing goes.
    if (editing_ && editing_->textComponent.get() == &text) {
      const Placed p = Place(frame, scale);
      const int size = std::clamp(static_cast<int>(std::lround(static_cast<float>(text.fontSize) * scale * p.scaleY)), 1, 1024);
      DrawCaret(text, p.rect, *regular_, size);
    }
    return;
  }
  const Color m = text.multiplier();
  if (m.a <= 0.002f) return;
  const Placed p = Place(frame, scale);
  const float wanted = static_cast<float>(text.fontSize) * scale * p.scaleY;
  if (wanted < 2.0f || p.rect.w <= 0.0f) return;

  spans_.clear();
  size_t boldChars = 0, allChars = 0;
  for (const TextRun& r : runs) {
    spans_.push_back({r.text, {r.color.r * m.r, r.color.g * m.g, r.color.b * m.b, r.color.a * m.a}});
    allChars += r.text.size();
    if (r.bold) boldChars += r.text.size();
  }
  // One face per label: the one most of its text asks for.
  Font& face = boldChars * 2 > allChars ? *bold_ : *regular_;
  TextStyle style;
  style.hAlign = HFor(text.alignment);
  style.vAlign = VFor(text.alignment);
  style.wrap = true;
  if (std::fabs(p.scaleY - 1.0f) < 0.01f) {
    style.size = std::clamp(static_cast<int>(std::lround(wanted)), 1, 1024);
    if (editing_ && editing_->allSelected() && editing_->textComponent.get() == &text)
      DrawSelection(text, p.rect, face, style.size);
    ui_->DrawText(face, spans_, p.rect, style);
    if (editing_ && editing_->textComponent.get() == &text) DrawCaret(text, p.rect, face, style.size);
    return;
  }
  const float base = std::min(LadderSize(wanted), 1024.0f);
  const float stretch = wanted / base;
  style.size = static_cast<int>(std::lround(base));
  const glm::vec2 c = p.rect.center();
  const Rect unstretched{c.x - p.rect.w * 0.5f / stretch, c.y - p.rect.h * 0.5f / stretch, p.rect.w / stretch,
                         p.rect.h / stretch};
  glyphs_.clear();
  face.Layout(spans_, unstretched, style, glyphs_);
  for (GlyphQuad& g : glyphs_)
    g.screen = {c.x + (g.screen.x - c.x) * stretch, c.y + (g.screen.y - c.y) * stretch, g.screen.w * stretch,
                g.screen.h * stretch};
  ui_->DrawGlyphs(glyphs_);
}

// Needs Begin for width_ and should follow DrawCanvases to lie on top. The box is as wide as the
// longest line plus padding on both sides.
void UiDrawer::DrawOverlay(const std::vector<std::string>& lines, float pixelRatio) {
  if (lines.empty()) return;
  const int size = static_cast<int>(std::lround(15.0f * pixelRatio));
  const float line = regular_->LineHeight(size);
  float width = 0.0f;
  for (const std::string& l : lines) width = std::max(width, regular_->MeasureText(l, size).x);
  const float pad = 8.0f * pixelRatio;
  // Top centre: the corners hold the race's own panels.
  const float x = std::floor((static_cast<float>(width_) - width) * 0.5f - pad);
  UIStyle box;
  box.colour = {0.0f, 0.0f, 0.0f, 0.65f};
  box.cornerRadius = 6.0f * pixelRatio;
  // The box starts one pad below the top edge and the text one pad inside it, hence 2 * pad for
  // the first line: at a pixel ratio of 1 the box is at 8 and the text at 16.
  ui_->DrawRect({x, pad, width + 2 * pad, line * static_cast<float>(lines.size()) + 2 * pad}, box);
  TextStyle style;
  style.size = size;
  for (size_t i = 0; i < lines.size(); ++i)
    ui_->DrawText(*regular_, lines[i], {x + pad, 2 * pad + line * static_cast<float>(i), width + pad, line}, style,
                  {0.85f, 1.0f, 0.85f, 1.0f});
}

}  // namespace brim
