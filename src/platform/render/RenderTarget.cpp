/*
 * Builds an off-screen framebuffer from a colour texture and one renderbuffer that holds both
 * depth and stencil. Create and Resize each finish with Check, which asks about whatever
 * framebuffer is bound, so both bind fbo_ before it and return to framebuffer 0 after it.
 */
#include "platform/render/RenderTarget.h"

#include <epoxy/gl.h>

namespace brim {

std::unique_ptr<RenderTarget> RenderTarget::Create(int width, int height, std::string* error) {
  TextureOptions o;
  // GL framebuffer rows run from the bottom up, unlike a picture loaded from the top.
  o.bottomUp = true;
  auto colour = Texture::Create(width, height, TextureFormat::Rgba8, nullptr, o, error);
  if (!colour) return nullptr;
  // From here t owns each GL name as it is made, so the early return below frees them through the
  // destructor.
  std::unique_ptr<RenderTarget> t(new RenderTarget());
  t->colour_ = std::move(colour);
  glGenRenderbuffers(1, &t->depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, t->depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  glGenFramebuffers(1, &t->fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, t->fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->colour_->id(), 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t->depth_);
  const bool ok = t->Check(error);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok) return nullptr;
  return t;
}

RenderTarget::~RenderTarget() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
}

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
  if (width == this->width() && height == this->height()) return true;
  colour_->Resize(width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  // The renderbuffer keeps its name and stays attached to fbo_; only its storage is replaced, so
  // completeness must be checked again.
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
