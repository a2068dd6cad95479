#pragma once
// A linked GL program. The renderers keep one per kind of drawing and look their uniforms up
// once at creation.
#include <memory>
#include <string>

namespace brim {

class ShaderProgram {
 public:
  // name appears in the error so a broken shader is easy to place.
  static std::unique_ptr<ShaderProgram> Create(const std::string& name, const char* vertexSource,
                                               const char* fragmentSource, std::string* error);
  ~ShaderProgram();
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;

  // A vertex stage that makes one triangle covering the screen from the vertex index alone:
  // full-screen passes draw it with three vertices and no buffer.
  static const char* const kFullScreenVertex;

  void Use() const;
  int Uniform(const char* name) const;  // -1 when the shader does not use it
  unsigned id() const { return id_; }

 private:
  ShaderProgram() = default;
  unsigned id_ = 0;
};

}  // namespace brim
