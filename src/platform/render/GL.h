#pragma once
// The OpenGL the renderer draws with: desktop OpenGL 3.3 core through epoxy, or OpenGL ES 3.0
// (WebGL2 in a browser). Shaders are written for 3.3 core; ShaderProgram adapts them to ES.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>
#define BRIM_GL_ES 1
#else
#include <epoxy/gl.h>
#endif

#include <string>
#include <string_view>

namespace brim::gl {

// Whether the context offers the extension (full name, "GL_EXT_...").
bool HasExtension(const char* name);

#ifdef BRIM_GL_ES
inline constexpr bool kEs = true;
#else
inline constexpr bool kEs = false;
#endif

// A shader written for GLSL 3.30 core as this GL takes it: on ES the version line becomes
// ES 3.00's with the default precisions desktop GLSL does without; elsewhere it is unchanged.
std::string AdaptShader(std::string_view source, bool es = kEs);

}  // namespace brim::gl
