/*
 * Creates, refills, resizes and filters two-dimensional GL textures with 8-bit channels, either
 * four to a texel or one. Create does the whole setup and stores the size, format and options that
 * the later calls read back; FromImage only feeds it an image. Calls that change a texture bind it
 * to the active texture unit and leave it bound, so code that tracks bindings has to allow for
 * that. A GL context must be current throughout, the destructor included.
 */
#include "platform/render/Texture.h"

#include "platform/render/GL.h"

#include <algorithm>

#include "platform/render/Image.h"

namespace brim {
namespace {
GLenum InternalFormat(TextureFormat f) { return f == TextureFormat::R8 ? GL_R8 : GL_RGBA8; }
GLenum PixelFormat(TextureFormat f) { return f == TextureFormat::R8 ? GL_RED : GL_RGBA; }
}  // namespace

std::unique_ptr<Texture> Texture::Create(int width, int height, TextureFormat format, const void* pixels,
                                         const TextureOptions& options, std::string* error) {
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  if (width <= 0 || height <= 0 || width > maxSize || height > maxSize) {
    if (error) *error = "Bad texture size " + std::to_string(width) + "x" + std::to_string(height);
    return nullptr;
  }
  // GL holds an error until it is read. Emptying the queue here lets the check at the end speak
  // for this texture's own calls and not for something that failed earlier.
  while (glGetError() != GL_NO_ERROR) {
  }
  std::unique_ptr<Texture> t(new Texture());
  t->width_ = width;
  t->height_ = height;
  t->format_ = format;
  t->options_ = options;
  glGenTextures(1, &t->id_);
  glBindTexture(GL_TEXTURE_2D, t->id_);
  // Rows arrive without padding. Under GL's default alignment of 4, a row of 5 R8 texels would be
  // read as 8 bytes, and each later row would start 3 bytes further off.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, InternalFormat(format), width, height, 0, PixelFormat(format), GL_UNSIGNED_BYTE,
               pixels);
  const GLint mag = options.linear ? GL_LINEAR : GL_NEAREST;
  GLint min = mag;
  if (options.mipmaps) {
    min = options.linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST;
    glGenerateMipmap(GL_TEXTURE_2D);
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
  const GLint wrap = options.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  // Returning null here also destroys t, whose destructor deletes the GL name.
  if (glGetError() != GL_NO_ERROR) {
    if (error) *error = "Cannot create a " + std::to_string(width) + "x" + std::to_string(height) + " texture";
    return nullptr;
  }
  return t;
}

std::unique_ptr<Texture> Texture::FromImage(const Image& image, const TextureOptions& options, std::string* error) {
  return Create(image.width(), image.height(), TextureFormat::Rgba8, image.data(), options, error);
}

float Texture::MaxAnisotropy() {
  if (!gl::HasExtension("GL_EXT_texture_filter_anisotropic") &&
      !gl::HasExtension("GL_ARB_texture_filter_anisotropic"))
    return 1.0f;
  GLfloat most = 1.0f;
  glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &most);
  return most;
}

void Texture::SetAnisotropy(float amount) {
  if (!options_.mipmaps) return;
  const float most = MaxAnisotropy();
  if (most <= 1.0f) return;
  glBindTexture(GL_TEXTURE_2D, id_);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::clamp(amount, 1.0f, most));
}

void Texture::DropMipLevels(int levels) {
  if (!options_.mipmaps) return;
  int smallest = 0;
  // Counts the halvings down to one texel: 256x64 gives 8, the index of its 1x1 level, so a
  // request to drop 20 levels is held to 8.
  for (int side = std::max(width_, height_); side > 1; side /= 2) ++smallest;
  glBindTexture(GL_TEXTURE_2D, id_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, std::clamp(levels, 0, smallest));
}

Texture::~Texture() {
  if (id_) glDeleteTextures(1, &id_);
}

void Texture::Update(int x, int y, int width, int height, const void* pixels) {
  if (width <= 0 || height <= 0) return;
  glBindTexture(GL_TEXTURE_2D, id_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, PixelFormat(format_), GL_UNSIGNED_BYTE, pixels);
  if (options_.mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
}

void Texture::Resize(int width, int height) {
  if (width <= 0 || height <= 0 || (width == width_ && height == height_)) return;
  width_ = width;
  height_ = height;
  glBindTexture(GL_TEXTURE_2D, id_);
  glTexImage2D(GL_TEXTURE_2D, 0, InternalFormat(format_), width, height, 0, PixelFormat(format_), GL_UNSIGNED_BYTE,
               nullptr);
}

}  // namespace brim
