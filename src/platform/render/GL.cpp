/*
 * Covers two differences between desktop GL and ES: how extensions are looked up and how shader
 * sources begin.
 */
#include "platform/render/GL.h"

#include <cstring>

namespace brim::gl {

// ES 3.0 lists extensions one by one, so names are compared whole; a prefix doesn't match.
bool HasExtension(const char* name) {
#ifdef BRIM_GL_ES
  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i) {
    const auto* ext = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
    if (ext && std::strcmp(ext, name) == 0) return true;
  }
  return false;
#else
  return epoxy_has_gl_extension(name);
#endif
}

std::string AdaptShader(std::string_view source, bool es) {
  // The match is exact, newline included; a source that starts otherwise is returned unchanged,
  // even on ES.
  constexpr std::string_view desktop = "#version 330 core\n";
  if (!es || source.substr(0, desktop.size()) != desktop) return std::string(source);
  std::string out =
      "#version 300 es\n"
      "precision highp float;\n"
      "precision highp int;\n"
      "precision highp sampler2D;\n"
      "precision highp sampler2DShadow;\n"
      "precision highp sampler2DArrayShadow;\n"
      "precision highp sampler3D;\n";
  out.append(source.substr(desktop.size()));
  return out;
}

}  // namespace brim::gl
