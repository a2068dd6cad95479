/*
 * Turns UTF-8 text into textured quads. Text runs are decoded into one flat list of characters,
 * split into lines, then placed glyph by glyph from a moving pen. Each pixel size has a face,
 * opened on first request, with its own glyph cache and atlas pages. Measuring and drawing share
 * the decoding and line-breaking steps, so both arrive at the same lines, and looking up a glyph's
 * advance is also what rasterises it. Both write to the same two scratch lists, so one Font can't
 * serve two calls at once.
 */
#include "platform/render/Font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/engine/Log.h"
#include "platform/render/Texture.h"

namespace brim {
namespace {
constexpr int kMaxSize = 512;
constexpr char32_t kReplacement = 0xFFFD;

// A size's pages start small and double as they fill, up to about eight lines a side: a
// big title's few letters need not hold a page meant for a whole alphabet.
int PageSizeFor(int lineSkip) {
  // A line skip of 60 asks for 480 and gets 512; from a line skip of 129 the result is the 2048
  // cap.
  int s = 256;
  while (s < lineSkip * 8 && s < 2048) s *= 2;
  return s;
}
int FirstPageSizeFor(int lineSkip) {
  // With a line skip of 100 the first page is 512 a side (300 rounded up), while PageSizeFor lets
  // later ones reach 1024.
  int s = 256;
  while (s < lineSkip * 3 && s < 2048) s *= 2;
  return s;
}

// Decodes one UTF-8 sequence at s[i], advancing i; malformed input becomes U+FFFD.
char32_t NextCodepoint(std::string_view s, size_t& i) {
  // The caller must ensure i < s.size(). At least this byte is consumed, so a decoding loop always
  // moves on, even through garbage.
  const auto b0 = static_cast<unsigned char>(s[i++]);
  if (b0 < 0x80) return b0;
  int extra = 0;
  char32_t cp = 0;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3;
    cp = b0 & 0x07;
  } else {
    return kReplacement;
  }
  // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82, then 0x20AC, the
  // euro sign.
  for (int k = 0; k < extra; ++k) {
    // The byte that breaks the sequence is not consumed, so a valid character after a truncated
    // one is still decoded.
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return kReplacement;
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  // Smallest value that needs each count of continuation bytes. It rejects overlong forms such as
  // C0 80, which would otherwise decode to 0; the other tests reject surrogates and values beyond
  // Unicode's end.
  static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
  return cp;
}
}  // namespace

std::unique_ptr<Font> Font::Load(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "Cannot open font " + path;
    return nullptr;
  }
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) {
    if (error) *error = "Font " + path + " is empty";
    return nullptr;
  }
  if (TTF_Init() != 0) {
    if (error) *error = std::string("Cannot start the font rasteriser: ") + TTF_GetError();
    return nullptr;
  }
  std::unique_ptr<Font> f(new Font());
  f->path_ = path;
  // The bytes must be in their final home before a face is opened, because SDL reads them in
  // place. A non-empty file_ also tells the destructor that TTF_Init succeeded.
  f->file_ = std::move(bytes);
  // Opening one size proves the file is a font.
  if (!f->FaceFor(16)) {
    if (error) *error = "Cannot read font " + path + ": " + TTF_GetError();
    return nullptr;
  }
  return f;
}

// Faces close first: SDL_ttf must still be running, and file_, which they read from, is freed only
// after this body ends.
Font::~Font() {
  for (auto& [size, face] : faces_) {
    if (face->ttf) TTF_CloseFont(face->ttf);
  }
  faces_.clear();
  if (!file_.empty()) TTF_Quit();  // balances Load's TTF_Init
}

// Sizes above 512 share the face for 512, and sizes below 1 give null. The pointer stays valid as
// more sizes are added, since the map owns each face through a unique_ptr. A failed open is not
// remembered, so the next call tries again.
Font::Face* Font::FaceFor(int size) {
  if (size < 1) return nullptr;
  size = std::min(size, kMaxSize);
  auto it = faces_.find(size);
  if (it != faces_.end()) return it->second.get();
  SDL_RWops* rw = SDL_RWFromConstMem(file_.data(), static_cast<int>(file_.size()));
  // The 1 hands the stream to SDL_ttf, which closes it with the font, or at once if opening fails.
  TTF_Font* ttf = rw ? TTF_OpenFontRW(rw, 1, size) : nullptr;
  if (!ttf) return nullptr;
  auto face = std::make_unique<Face>();
  face->ttf = ttf;
  face->ascent = TTF_FontAscent(ttf);
  face->lineSkip = TTF_FontLineSkip(ttf);
  Face* raw = face.get();
  faces_.emplace(size, std::move(face));
  return raw;
}

// Packs glyphs left to right on shelves, with a one-pixel gap so that filtering doesn't pick up a
// neighbour. After a 10x12 glyph at (1, 1) the next goes to (12, 1), and if 12 stays the tallest,
// the next shelf starts at y = 14. Only the newest page is tried; older ones are never revisited.
// g.w and g.h must be set beforehand; page, x and y are filled in here.
bool Font::Place(Face& face, Glyph& g, const unsigned char* alpha, int pitch) {
  const int largest = PageSizeFor(face.lineSkip);
  if (g.w + 2 > largest || g.h + 2 > largest) return false;
  Page* page = face.pages.empty() ? nullptr : face.pages.back().get();
  // Not a pure test: it closes the current shelf when the glyph would cross the right edge, and
  // that change stays even if the answer is no.
  auto fits = [&](Page* p) {
    if (p->shelfX + g.w + 1 > p->size) {  // next shelf
      p->shelfY += p->shelfH + 1;
      p->shelfX = 1;
      p->shelfH = 0;
    }
    return p->shelfY + g.h + 1 <= p->size;
  };
  if (!page || !fits(page)) {
    int size = page ? std::min(page->size * 2, largest) : FirstPageSizeFor(face.lineSkip);
    while (size < largest && (g.w + 2 > size || g.h + 2 > size)) size *= 2;
    auto fresh = std::make_unique<Page>();
    fresh->size = size;
    fresh->pixels.assign(static_cast<size_t>(size) * size, 0);
    face.pages.push_back(std::move(fresh));
    page = face.pages.back().get();
  }
  g.page = static_cast<int>(face.pages.size()) - 1;
  g.x = page->shelfX;
  g.y = page->shelfY;
  // Until the first upload a glyph goes straight into the page's pixels. Once a texture exists
  // those pixels have been dropped, so the glyph has to travel as its own bitmap.
  if (!page->texture) {
    for (int row = 0; row < g.h; ++row)
      std::copy_n(alpha + static_cast<size_t>(row) * pitch, g.w,
                  page->pixels.begin() + static_cast<std::ptrdiff_t>((g.y + row) * page->size + g.x));
  } else {
    PendingGlyph pg{g.x, g.y, g.w, g.h, std::vector<unsigned char>(static_cast<size_t>(g.w) * g.h)};
    for (int row = 0; row < g.h; ++row)
      std::copy_n(alpha + static_cast<size_t>(row) * pitch, g.w, pg.alpha.begin() + static_cast<std::ptrdiff_t>(row) * g.w);
    page->pending.push_back(std::move(pg));
  }
  page->shelfX += g.w + 1;
  page->shelfH = std::max(page->shelfH, g.h);
  return true;
}

// The returned reference survives later insertions, because unordered_map doesn't move its
// elements when it grows.
const Font::Glyph& Font::GlyphFor(Face& face, char32_t code) {
  auto it = face.glyphs.find(code);
  if (it != face.glyphs.end()) return it->second;
  Glyph g;
  char32_t drawn = code;
  // Codes above U+FFFF always take the substitute, as do characters the font lacks: U+FFFD if it
  // has that, otherwise a question mark.
  if (code > 0xFFFF || !TTF_GlyphIsProvided32(face.ttf, code)) {
    drawn = TTF_GlyphIsProvided32(face.ttf, kReplacement) ? kReplacement : U'?';
  }
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  if (TTF_GlyphMetrics32(face.ttf, drawn, &minx, &maxx, &miny, &maxy, &advance) == 0) g.advance = advance;
  const SDL_Color white{255, 255, 255, 255};
  SDL_Surface* s = drawn == U' ' ? nullptr : TTF_RenderGlyph32_Blended(face.ttf, drawn, white);
  if (s) {
    SDL_Surface* argb = s->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? s
                            : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    if (argb && SDL_LockSurface(argb) == 0) {
      // Trim to the inked box so the atlas holds no empty margins.
      int left = argb->w, right = -1, top = argb->h, bottom = -1;
      // Packed without row padding, so its pitch is the surface's width, whatever the pitch of the
      // surface itself.
      std::vector<unsigned char> alpha(static_cast<size_t>(argb->w) * argb->h);
      for (int y = 0; y < argb->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < argb->w; ++x) {
          const auto a = static_cast<unsigned char>(row[x] >> 24);
          alpha[static_cast<size_t>(y) * argb->w + x] = a;
          if (a) {
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
          }
        }
      }
      SDL_UnlockSurface(argb);
      // right is still -1 when no pixel had ink; such a glyph keeps page -1 and only moves the
      // pen. Both edges are inclusive: ink from column 3 to 9 is 7 wide.
      if (right >= left) {
        g.w = right - left + 1;
        g.h = bottom - top + 1;
        // SDL_ttf starts its surface at the pen, or at the ink when the glyph hangs left of it.
        g.offsetX = left + std::min(minx, 0);
        g.offsetY = top;  // the surface's top is the line's top
        if (!Place(face, g, alpha.data() + static_cast<size_t>(top) * argb->w + left, argb->w)) {
          Log::Warning("Font {}: glyph U+{:04X} is too large for the atlas", path_, static_cast<unsigned>(code));
          g.page = -1;
        }
      }
    }
    if (argb && argb != s) SDL_FreeSurface(argb);
    SDL_FreeSurface(s);
  }
  // Stored under the requested code, not the drawn one, and stored even when placing failed, so a
  // missing or oversized glyph is rasterised and logged once per face.
  return face.glyphs.emplace(code, g).first->second;
}

// A zero first code means there is no previous character, as at the start of a line.
int Font::Kerning(Face& face, char32_t a, char32_t b) {
  if (!a || a > 0xFFFF || b > 0xFFFF) return 0;
  return TTF_GetFontKerningSizeGlyphs32(face.ttf, a, b);
}

// Dropping carriage returns turns a CRLF pair into one line break, and a tab counts as a single
// space. Each character keeps its run's index for its colour; beyond that, run borders vanish, so
// kerning and wrapping work across them.
void Font::Decode(const std::vector<TextSpan>& runs, std::vector<Char>& chars) const {
  chars.clear();
  for (size_t r = 0; r < runs.size(); ++r) {
    const std::string& s = runs[r].utf8;
    size_t i = 0;
    while (i < s.size()) {
      char32_t c = NextCodepoint(s, i);
      if (c == U'\r') continue;
      if (c == U'\t') c = U' ';
      chars.push_back({c, static_cast<int>(r)});
    }
  }
}

// Greedy wrapping, where a wrapWidth of 0 or less breaks only at newlines. With a width of 50 and
// 10 per character, "abc def" reaches exactly 50 at the d; the e would make 60, so the line ends
// before the space and the new one restarts with the d, at x = 10. Text ending in a newline yields
// a last, empty line.
void Font::BreakLines(Face& face, const std::vector<Char>& chars, float wrapWidth, std::vector<Line>& lines) {
  lines.clear();
  auto width = [&](size_t b, size_t e) {
    float w = 0;
    char32_t prev = 0;
    for (size_t i = b; i < e; ++i) {
      w += static_cast<float>(Kerning(face, prev, chars[i].code) + GlyphFor(face, chars[i].code).advance);
      prev = chars[i].code;
    }
    return w;
  };
  size_t begin = 0;
  size_t lastSpace = std::string::npos;
  float x = 0;
  char32_t prev = 0;
  for (size_t i = 0; i < chars.size(); ++i) {
    const char32_t c = chars[i].code;
    if (c == U'\n') {
      lines.push_back({begin, i, 0});
      begin = i + 1;
      lastSpace = std::string::npos;
      x = 0;
      prev = 0;
      continue;
    }
    float advance = static_cast<float>(Kerning(face, prev, c) + GlyphFor(face, c).advance);
    // Spaces never trigger a break themselves, so they may hang past the edge. Requiring i > begin
    // leaves at least one character on a line, however narrow the box.
    if (wrapWidth > 0 && c != U' ' && i > begin && x + advance > wrapWidth) {
      if (lastSpace != std::string::npos) {
        lines.push_back({begin, lastSpace, 0});
        begin = lastSpace + 1;
      } else {
        lines.push_back({begin, i, 0});  // one word wider than the box: break inside it
        begin = i;
      }
      lastSpace = std::string::npos;
      // The characters since the break already belong to the new line, so its width is measured
      // again; the kerning is redone too, as the previous character may now be gone.
      x = width(begin, i);
      prev = begin < i ? chars[i - 1].code : 0;
      advance = static_cast<float>(Kerning(face, prev, c) + GlyphFor(face, c).advance);
    }
    if (c == U' ') lastSpace = i;
    x += advance;
    prev = c;
  }
  lines.push_back({begin, chars.size(), 0});
  // Measured afresh because the running x may include the space swallowed by the break, which
  // would shift centred and right-aligned lines.
  for (Line& l : lines) l.width = width(l.begin, l.end);
}

glm::vec2 Font::MeasureText(const std::vector<TextSpan>& runs, int size, float wrapWidth, float lineSpacing) {
  Face* face = FaceFor(size);
  if (!face) return {0, 0};
  Decode(runs, chars_);
  if (chars_.empty()) return {0, 0};
  BreakLines(*face, chars_, wrapWidth, lines_);
  float w = 0;
  for (const Line& l : lines_) w = std::max(w, l.width);
  // Three lines with a line skip of 28 and a spacing of 1.5 come to 126.
  return {w, static_cast<float>(lines_.size()) * static_cast<float>(face->lineSkip) * lineSpacing};
}

glm::vec2 Font::MeasureText(std::string_view utf8, int size, float wrapWidth) {
  return MeasureText({TextSpan{std::string(utf8), glm::vec4(1.0f)}}, size, wrapWidth);
}

float Font::LineHeight(int size) {
  Face* face = FaceFor(size);
  return face ? static_cast<float>(face->lineSkip) : 0.0f;
}

void Font::Layout(const std::vector<TextSpan>& runs, const Rect& rect, const TextStyle& style,
                  std::vector<GlyphQuad>& out) {
  Face* face = FaceFor(style.size);
  if (!face) return;
  Decode(runs, chars_);
  if (chars_.empty()) return;
  // Breaking lines measures every character, so every glyph is in an atlas page after this.
  BreakLines(*face, chars_, style.wrap ? rect.w : 0.0f, lines_);
  // Has to come before the quads are built: they point at page textures, which this call creates.
  Upload(*face);

  const float lineHeight = static_cast<float>(face->lineSkip) * style.lineSpacing;
  const float blockHeight = lineHeight * static_cast<float>(lines_.size());
  float top = rect.y;
  // A block of 60 in a rect of 100 starts 20 down; one taller than the rect sticks out equally
  // above and below.
  if (style.vAlign == VAlign::Middle) top = rect.y + (rect.h - blockHeight) * 0.5f;
  else if (style.vAlign == VAlign::Bottom) top = rect.y + rect.h - blockHeight;

  const float opacity = std::clamp(style.opacity, 0.0f, 1.0f);
  for (size_t li = 0; li < lines_.size(); ++li) {
    const Line& line = lines_[li];
    float left = rect.x;
    if (style.hAlign == HAlign::Centre) left = rect.x + (rect.w - line.width) * 0.5f;
    else if (style.hAlign == HAlign::Right) left = rect.x + rect.w - line.width;
    // Whole pixels keep glyph edges as sharp as SDL_ttf drew them.
    float pen = std::round(left);
    // Rounded from the block's top each time, so errors don't add up: a line height of 22.5 from 0
    // gives 0, 23, 45.
    const float lineTop = std::round(top + lineHeight * static_cast<float>(li));
    char32_t prev = 0;
    for (size_t i = line.begin; i < line.end; ++i) {
      const char32_t c = chars_[i].code;
      pen += static_cast<float>(Kerning(*face, prev, c));
      const Glyph& g = GlyphFor(*face, c);
      if (g.page >= 0) {
        const Page& page = *face->pages[static_cast<size_t>(g.page)];
        // A page whose upload failed leaves its glyphs out, but the pen still advances past them.
        if (page.texture) {
          const float inv = 1.0f / static_cast<float>(page.size);
          GlyphQuad q;
          q.screen = {pen + static_cast<float>(g.offsetX), lineTop + static_cast<float>(g.offsetY),
                      static_cast<float>(g.w), static_cast<float>(g.h)};
          q.uv = {static_cast<float>(g.x) * inv, static_cast<float>(g.y) * inv, static_cast<float>(g.w) * inv,
                  static_cast<float>(g.h) * inv};
          // A borrowed pointer: the quads must not outlive this Font.
          q.page = page.texture.get();
          q.colour = runs[static_cast<size_t>(chars_[i].run)].colour;
          q.colour.a *= opacity;
          out.push_back(q);
        }
      }
      pen += static_cast<float>(g.advance);
      prev = c;
    }
  }
}

// The first upload sends the whole page, later ones just the waiting glyphs. If creating the
// texture fails, the page keeps its pixels and the next call tries again.
void Font::Upload(Face& face) {
  for (auto& page : face.pages) {
    if (!page->texture) {
      std::string error;
      page->texture = Texture::Create(page->size, page->size, TextureFormat::R8, page->pixels.data(),
                                      TextureOptions{}, &error);
      if (!page->texture) {
        Log::Error("Font {}: {}", path_, error);
        continue;
      }
      // The texture holds them now.
      page->pixels = {};
    }
    for (const PendingGlyph& g : page->pending)
      if (g.w > 0 && g.h > 0) page->texture->Update(g.x, g.y, g.w, g.h, g.alpha.data());
    page->pending.clear();
  }
}

}  // namespace brim
