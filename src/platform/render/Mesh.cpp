/*
 * Packs CPU geometry into one interleaved vertex buffer and an index buffer, and measures its
 * bounds on the way. Create describes the vertex layout once, then hands the data to Update, which
 * can refill the same buffer objects later because the vertex array refers to the objects and not
 * to their contents. Both need a current GL context, and geometry that fails validation stops them
 * before stored state changes.
 */
#include "platform/render/Mesh.h"

#include "platform/render/GL.h"
#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <cmath>
#include <cstddef>
#include <vector>

namespace brim {
namespace {
struct Vertex {
  float position[3];
  float normal[3];
  float uv[2];
  std::uint8_t colour[4];
};
// Eight floats and four bytes make 8 * 4 + 4 = 36 bytes; padding would upset the stride the
// attributes use.
static_assert(sizeof(Vertex) == 36);

// Clamps first, so a colour above 1 does not wrap round in the byte. 0.5 becomes 127.5 and rounds
// to 128.
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::lround(glm::clamp(v, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

std::unique_ptr<Mesh> Mesh::Create(const MeshGeometry& data, std::string* error) {
  if (!data.Validate(error)) return nullptr;
  std::unique_ptr<Mesh> m(new Mesh());
  glGenVertexArrays(1, &m->vao_);
  glGenBuffers(1, &m->vbo_);
  glGenBuffers(1, &m->ibo_);
  glBindVertexArray(m->vao_);
  glBindBuffer(GL_ARRAY_BUFFER, m->vbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m->ibo_);
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(Vertex, colour)));
  glBindVertexArray(0);
  if (!m->Update(data, error)) return nullptr;
  return m;
}

Mesh::~Mesh() {
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (ibo_) glDeleteBuffers(1, &ibo_);
}

bool Mesh::Update(const MeshGeometry& data, std::string* error) {
  if (!data.Validate(error)) return false;
  const size_t n = data.positions.size();
  std::vector<Vertex> vertices(n);
  // Starting from the first vertex and not from zero keeps the origin out of the box of a mesh
  // that lies away from it.
  glm::vec3 lo = data.positions[0], hi = data.positions[0];
  for (size_t i = 0; i < n; ++i) {
    Vertex& v = vertices[i];
    const glm::vec3& p = data.positions[i];
    const glm::vec3 nrm = data.normals.empty() ? glm::vec3(0, 1, 0) : data.normals[i];
    const glm::vec2 uv = data.uvs.empty() ? glm::vec2(0) : data.uvs[i];
    const glm::vec4 c = data.colours.empty() ? glm::vec4(1) : data.colours[i];
    v = {{p.x, p.y, p.z}, {nrm.x, nrm.y, nrm.z}, {uv.x, uv.y}, {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}};
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  // The sphere sits at the middle of the box and reaches the farthest vertex, so it encloses the
  // mesh without being the tightest one possible.
  centre_ = (lo + hi) * 0.5f;
  min_ = lo;
  max_ = hi;
  radius_ = 0;
  for (const auto& p : data.positions) radius_ = std::max(radius_, glm::distance(p, centre_));

  // The index buffer binding belongs to the vertex array, so binding the array is what points the
  // index uploads below at ibo_.
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(n * sizeof(Vertex)), vertices.data(), GL_STATIC_DRAW);
  indexCount_ = static_cast<int>(data.indices.size());
  // With 65535 vertices the highest index is 65534, which still fits 16 bits and halves the index
  // memory.
  if (n <= 0xFFFF) {
    std::vector<std::uint16_t> shorts(data.indices.begin(), data.indices.end());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(shorts.size() * 2), shorts.data(), GL_STATIC_DRAW);
    indexType_ = GL_UNSIGNED_SHORT;
  } else {
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * 4), data.indices.data(),
                 GL_STATIC_DRAW);
    indexType_ = GL_UNSIGNED_INT;
  }
  glBindVertexArray(0);
  // Shared by all meshes and counted up before use, so 0 stays the mark of a mesh that has had no
  // upload.
  static std::uint64_t serial = 0;
  generation_ = ++serial;
  return true;
}

}  // namespace brim
