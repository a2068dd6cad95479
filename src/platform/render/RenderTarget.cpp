/*
 * Creates and owns two kinds of off-screen surface: one whose colour is a texture that can be
 * shown later, and a multisampled one whose colour has to be resolved into another framebuffer.
 * Both pair colour with a packed depth and stencil buffer, and their factories return a target
 * only if GL reports the framebuffer complete. The GL calls need a current context, and creating
 * or resizing leaves framebuffer 0 bound, so a caller must bind its own target afterwards.
 */
#include "platform/render/RenderTarget.h"

#include "platform/render/GL.h"

#include <algorithm>

namespace brim {

std::unique_ptr<RenderTarget> RenderTarget::Create(int width, int height, std::string* error) {
  TextureOptions o;
  // GL puts the first row of a rendered image at the bottom.
  o.bottomUp = true;
  auto colour = Texture::Create(width, height, TextureFormat::Rgba8, nullptr, o, error);
  if (!colour) return nullptr;
  std::unique_ptr<RenderTarget> t(new RenderTarget());
  t->colour_ = std::move(colour);
  glGenRenderbuffers(1, &t->depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, t->depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  glGenFramebuffers(1, &t->fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, t->fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->colour_->id(), 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t->depth_);
  // Must run while the new framebuffer is still bound. On failure the destructor of t frees what
  // was generated.
  const bool ok = t->Check(error);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok) return nullptr;
  return t;
}

RenderTarget::~RenderTarget() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
}

// Asks about whichever framebuffer is bound at the moment, so callers bind fbo_ first; the size in
// the message comes from the colour texture.
bool RenderTarget::Check(std::string* error) const {
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    if (error) *error = "Render target " + std::to_string(width()) + "x" + std::to_string(height()) +
                        " is incomplete (status " + std::to_string(status) + ")";
    return false;
  }
  return true;
}

bool RenderTarget::Resize(int width, int height, std::string* error) {
  if (width <= 0 || height <= 0) {
    if (error) *error = "Bad render target size " + std::to_string(width) + "x" + std::to_string(height);
    return false;
  }
  // An unchanged size returns early, which keeps the picture and makes it cheap to call this each
  // frame.
  if (width == this->width() && height == this->height()) return true;
  colour_->Resize(width, height);
  // New storage goes into the same renderbuffer object, so its attachment to the framebuffer
  // holds. Depth must follow the colour's size, or drawing would be confined to the area both
  // cover.
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  const bool ok = Check(error);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return ok;
}

void RenderTarget::Bind() const {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, width(), height());
}

}  // namespace brim

namespace brim {

std::unique_ptr<MultisampleTarget> MultisampleTarget::Create(int width, int height, int samples, std::string* error) {
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  // Asking for 8 samples where the driver offers 4 gives 4; a result below 2 is refused, as there
  // would be nothing to average.
  samples = std::min(samples, static_cast<int>(maxSamples));
  if (width <= 0 || height <= 0 || samples < 2) {
    if (error)
      *error = "No multisampled " + std::to_string(width) + "x" + std::to_string(height) + " target with " +
               std::to_string(samples) + " samples (the driver offers " + std::to_string(maxSamples) + ")";
    return nullptr;
  }
  std::unique_ptr<MultisampleTarget> t(new MultisampleTarget());
  t->width_ = width;
  t->height_ = height;
  t->samples_ = samples;
  glGenRenderbuffers(1, &t->colour_);
  glBindRenderbuffer(GL_RENDERBUFFER, t->colour_);
#ifdef BRIM_GL_ES
  // Resolved into the page's canvas, which has no alpha: WebGL blits only between equal formats.
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGB8, width, height);
#else
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
#endif
  glGenRenderbuffers(1, &t->depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, t->depth_);
  // Depth needs the same sample count as colour, or the framebuffer is incomplete.
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
  glGenFramebuffers(1, &t->fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, t->fbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t->colour_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t->depth_);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    if (error) *error = "Multisampled target is incomplete (status " + std::to_string(status) + ")";
    return nullptr;
  }
  return t;
}

MultisampleTarget::~MultisampleTarget() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (colour_) glDeleteRenderbuffers(1, &colour_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
}

// The blit averages the samples as it copies. GL wants equal source and destination rectangles for
// this, hence no scaling, and depth stays behind. A scissor test left on would clip the copy.
// Afterwards `framebuffer` is bound for both reading and drawing.
void MultisampleTarget::ResolveTo(unsigned framebuffer) const {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

}  // namespace brim
