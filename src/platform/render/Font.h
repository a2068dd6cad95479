#pragma once
// One typeface (a TTF file) at any pixel size. Glyphs are rasterised by SDL_ttf on first use
// into per-size atlas pages (single channel, on the CPU first, uploaded when drawn), so a
// frame of text costs a few map look-ups per character. Measuring needs no GL context.
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/render/Rect.h"

typedef struct _TTF_Font TTF_Font;

namespace brim {

class Texture;

// A stretch of text in one colour. The UI layer turns colour tags into runs.
struct TextSpan {
  std::string utf8;
  glm::vec4 colour{1.0f};
};

enum class HAlign { Left, Centre, Right };
enum class VAlign { Top, Middle, Bottom };

struct TextStyle {
  int size = 24;  // pixels (em height as SDL_ttf reads it)
  HAlign hAlign = HAlign::Left;
  VAlign vAlign = VAlign::Top;
  float opacity = 1.0f;
  bool wrap = false;        // break lines at spaces to fit the rect's width
  float lineSpacing = 1.0f;  // multiplies the font's line height
};

// One glyph to draw: where on screen, where in which atlas page, which colour.
struct GlyphQuad {
  Rect screen;
  Rect uv;
  const Texture* page = nullptr;
  glm::vec4 colour{1.0f};
};

class Font {
 public:
  static constexpr const char* kRegularPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  static constexpr const char* kBoldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

  // Null, with the path and reason, when the file cannot be read as a font.
  static std::unique_ptr<Font> Load(const std::string& path, std::string* error);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Width of the widest line and height of all lines, in pixels. wrapWidth > 0 wraps like
  // drawing with TextStyle::wrap does.
  glm::vec2 MeasureText(const std::vector<TextSpan>& runs, int size, float wrapWidth = 0.0f,
                        float lineSpacing = 1.0f);
  glm::vec2 MeasureText(std::string_view utf8, int size, float wrapWidth = 0.0f);
  float LineHeight(int size);

  // Lays runs out in rect by style and appends the glyphs that have ink. Atlas pages touched
  // are uploaded here, so a GL context must be current. Colours get style.opacity applied.
  void Layout(const std::vector<TextSpan>& runs, const Rect& rect, const TextStyle& style,
              std::vector<GlyphQuad>& out);

  const std::string& path() const { return path_; }

 private:
  struct Glyph {
    int page = -1;  // -1: no ink (space)
    int x = 0, y = 0, w = 0, h = 0;  // in the page
    int offsetX = 0, offsetY = 0;    // from the pen position and the line top
    int advance = 0;
  };
  // An atlas page keeps its pixels on the CPU only until its texture is made; glyphs added
  // later wait as their own small bitmaps until the next upload.
  struct PendingGlyph {
    int x, y, w, h;
    std::vector<unsigned char> alpha;
  };
  struct Page {
    int size = 0;
    std::vector<unsigned char> pixels;
    std::vector<PendingGlyph> pending;
    std::unique_ptr<Texture> texture;
    int shelfX = 1, shelfY = 1, shelfH = 0;
  };
  struct Face {
    TTF_Font* ttf = nullptr;
    int ascent = 0;
    int lineSkip = 0;
    std::unordered_map<char32_t, Glyph> glyphs;
    std::vector<std::unique_ptr<Page>> pages;
  };
  struct Char {
    char32_t code;
    int run;
  };
  struct Line {
    size_t begin, end;  // into chars
    float width;
  };

  Font() = default;
  Face* FaceFor(int size);
  const Glyph& GlyphFor(Face& face, char32_t code);
  bool Place(Face& face, Glyph& g, const unsigned char* alpha, int pitch);
  int Kerning(Face& face, char32_t a, char32_t b);
  void Upload(Face& face);
  void Decode(const std::vector<TextSpan>& runs, std::vector<Char>& chars) const;
  void BreakLines(Face& face, const std::vector<Char>& chars, float wrapWidth, std::vector<Line>& lines);

  std::string path_;
  std::vector<unsigned char> file_;
  std::map<int, std::unique_ptr<Face>> faces_;
  std::vector<Char> chars_;  // scratch, kept to avoid reallocating per label
  std::vector<Line> lines_;
};

}  // namespace brim
