/*
 * Compiles a vertex and a fragment shader, links them and owns the resulting GL program. Create
 * hands back either a linked program or null, with the GL log in error if the caller passed one.
 * Every GL call here, the destructor's included, needs the context to be current.
 */
#include "platform/render/ShaderProgram.h"

#include "platform/render/GL.h"

namespace brim {
namespace {
// Returns 0 on failure, a name GL never gives to a real shader.
GLuint Compile(GLenum stage, const char* written, const std::string& name, std::string* error) {
  const std::string adapted = gl::AdaptShader(written);
  const char* source = adapted.c_str();
  GLuint s = glCreateShader(stage);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    if (error) *error = name + (stage == GL_VERTEX_SHADER ? " vertex" : " fragment") + " shader: " + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}
}  // namespace

// Vertices 0, 1 and 2 land at (-1, -1), (3, -1) and (-1, 3), so the triangle's overhang is clipped
// away.
const char* const ShaderProgram::kFullScreenVertex = R"(#version 330 core
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

std::unique_ptr<ShaderProgram> ShaderProgram::Create(const std::string& name, const char* vertexSource,
                                                     const char* fragmentSource, std::string* error) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, name, error);
  if (!vs) return nullptr;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, name, error);
  if (!fs) {
    glDeleteShader(vs);
    return nullptr;
  }
  std::unique_ptr<ShaderProgram> p(new ShaderProgram());
  p->id_ = glCreateProgram();
  glAttachShader(p->id_, vs);
  glAttachShader(p->id_, fs);
  glLinkProgram(p->id_);
  // Attached shaders are only marked here; GL frees them along with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p->id_, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p->id_, sizeof log, nullptr, log);
    if (error) *error = name + " shader link: " + log;
    // The destructor of p deletes the program that failed to link.
    return nullptr;
  }
  return p;
}

ShaderProgram::~ShaderProgram() {
  if (id_) glDeleteProgram(id_);
}

void ShaderProgram::Use() const { glUseProgram(id_); }

int ShaderProgram::Uniform(const char* name) const { return glGetUniformLocation(id_, name); }

}  // namespace brim
