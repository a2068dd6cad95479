#pragma once
// A 2D GL texture. Pixel rows are uploaded top row first, so v = 0 is the top of the picture;
// render-target colour is the exception (GL writes it bottom row first) and says so through
// bottomUp(), which the UI uses to show it upright.
#include <memory>
#include <string>

namespace brim {

enum class TextureFormat { Rgba8, R8 };

struct TextureOptions {
  bool linear = true;    // false = nearest (pixel art, lookup strips)
  bool repeat = false;   // false = clamp to edge
  bool mipmaps = false;  // for textures seen at a slant, such as road markings
  bool bottomUp = false;
};

class Image;

class Texture {
 public:
  // pixels may be null for uninitialised storage.
  static std::unique_ptr<Texture> Create(int width, int height, TextureFormat format, const void* pixels,
                                         const TextureOptions& options, std::string* error);
  static std::unique_ptr<Texture> FromImage(const Image& image, const TextureOptions& options, std::string* error);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // Replaces a block of texels; rows in the same order as Create.
  void Update(int x, int y, int width, int height, const void* pixels);
  // Reallocates storage (contents become undefined). The GL name stays, so holders keep working.
  void Resize(int width, int height);

  // Anisotropic filtering of a mipmapped texture (1 = off), capped at MaxAnisotropy().
  void SetAnisotropy(float amount);
  // Leaves the finest `levels` mipmap levels of a mipmapped texture unused (a cheaper, softer
  // picture), never past its smallest level.
  void DropMipLevels(int levels);
  // What the driver offers through GL_EXT_texture_filter_anisotropic; 1 without it.
  static float MaxAnisotropy();

  unsigned id() const { return id_; }
  int width() const { return width_; }
  int height() const { return height_; }
  TextureFormat format() const { return format_; }
  bool bottomUp() const { return options_.bottomUp; }

 private:
  Texture() = default;
  unsigned id_ = 0;
  int width_ = 0;
  int height_ = 0;
  TextureFormat format_ = TextureFormat::Rgba8;
  TextureOptions options_;
};

}  // namespace brim
