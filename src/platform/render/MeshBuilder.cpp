/*
 * Generates triangle lists for simple solids, ground grids and strips along a polyline, as plain
 * CPU data with no GL calls. Each builder emits positions, normals and uvs in step, adds indices
 * wound counter-clockwise as seen from the side the normal points to, and calls SetColour last
 * because that sizes the colours by the finished vertex count. Cylinder is built along Y and then
 * rotated, and Wheel is a Cylinder along X.
 */
#include "platform/render/MeshBuilder.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace brim {
namespace {
// Maps a shape built along +Y onto another axis by a proper rotation, so winding survives.
glm::vec3 FromYAxis(const glm::vec3& v, Axis axis) {
  // The +Y end lands on the positive end of the target axis: (0, 1, 0) becomes (1, 0, 0) or (0, 0,
  // 1).
  switch (axis) {
    case Axis::X: return {v.y, -v.x, v.z};
    case Axis::Z: return {v.x, -v.z, v.y};
    default: return v;
  }
}
}  // namespace

MeshGeometry MeshBuilder::Box(const glm::vec3& size, const glm::vec4& colour) {
  MeshGeometry m;
  const glm::vec3 h = size * 0.5f;
  // normal, u axis, v axis with u x v = normal, so corners in (-,-) (+,-) (+,+) (-,+) are CCW.
  struct Face {
    glm::vec3 n, u, v;
  };
  const Face faces[6] = {
      {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
      {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
  };
  const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (const Face& f : faces) {
    const auto base = static_cast<std::uint32_t>(m.positions.size());
    for (const auto& c : corners) {
      // The sum has -1 or 1 in each component, and h scales it to the box. For size (2, 4, 6),
      // corner (-1, -1) of the first face is (1, -1, 1) * (1, 2, 3) = (1, -2, 3), with uv (0, 1).
      m.positions.push_back((f.n + c[0] * f.u + c[1] * f.v) * h);
      m.normals.push_back(f.n);
      m.uvs.push_back({(c[0] + 1) * 0.5f, (1 - c[1]) * 0.5f});
    }
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  m.SetColour(colour);
  return m;
}

MeshGeometry MeshBuilder::Cylinder(float radius, float length, int segments, Axis axis, const glm::vec4& colour) {
  MeshGeometry m;
  // Fewer than 3 segments enclose no volume.
  segments = std::clamp(segments, 3, 256);
  const float hl = length * 0.5f;
  auto ring = [&](int i) {
    const float a = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(segments);
    // Angle 0 points to +Z and grows towards +X; the winding of sides and caps depends on this
    // direction.
    return glm::vec2(std::sin(a), std::cos(a));
  };
  // Side: a seam column is duplicated so u runs 0..1 without wrapping back.
  for (int i = 0; i <= segments; ++i) {
    const glm::vec2 r = ring(i);
    const float u = static_cast<float>(i) / static_cast<float>(segments);
    for (float y : {-hl, hl}) {
      m.positions.push_back({r.x * radius, y, r.y * radius});
      m.normals.push_back({r.x, 0, r.y});
      m.uvs.push_back({u, y > 0 ? 0.0f : 1.0f});
    }
  }
  for (int i = 0; i < segments; ++i) {
    // Each column pushed its bottom vertex and then its top one, so the next column starts 2
    // further on.
    const auto b0 = static_cast<std::uint32_t>(i * 2), t0 = b0 + 1, b1 = b0 + 2, t1 = b0 + 3;
    m.indices.insert(m.indices.end(), {b0, b1, t1, b0, t1, t0});
  }
  // Caps: fans around a centre vertex.
  for (float side : {1.0f, -1.0f}) {
    // Caps need their own rim vertices, because the side's normals point outwards and these point
    // along the axis.
    const auto centre = static_cast<std::uint32_t>(m.positions.size());
    m.positions.push_back({0, side * hl, 0});
    m.normals.push_back({0, side, 0});
    m.uvs.push_back({0.5f, 0.5f});
    for (int i = 0; i < segments; ++i) {
      const glm::vec2 r = ring(i);
      m.positions.push_back({r.x * radius, side * hl, r.y * radius});
      m.normals.push_back({0, side, 0});
      m.uvs.push_back({0.5f + 0.5f * r.x, 0.5f - 0.5f * r.y});
    }
    for (int i = 0; i < segments; ++i) {
      const std::uint32_t a = centre + 1 + static_cast<std::uint32_t>(i);
      // The modulo joins the last rim vertex to the first. No seam copy is needed here, as the
      // disc uvs meet at the same point.
      const std::uint32_t b = centre + 1 + static_cast<std::uint32_t>((i + 1) % segments);
      if (side > 0) m.indices.insert(m.indices.end(), {centre, a, b});
      else m.indices.insert(m.indices.end(), {centre, b, a});
    }
  }
  for (auto& p : m.positions) p = FromYAxis(p, axis);
  for (auto& n : m.normals) n = FromYAxis(n, axis);
  m.SetColour(colour);
  return m;
}

MeshGeometry MeshBuilder::Wheel(float radius, float width, int segments, const glm::vec4& colour) {
  return Cylinder(radius, width, segments, Axis::X, colour);
}

MeshGeometry MeshBuilder::Plane(const glm::vec2& size, int cells, const glm::vec2& uvRepeat, const glm::vec4& colour) {
  MeshGeometry m;
  cells = std::clamp(cells, 1, 1024);
  // Cells need one more vertex than their count along each side: 2 cells give 3 x 3 = 9 vertices
  // and 8 triangles.
  const int n = cells + 1;
  for (int iz = 0; iz < n; ++iz) {
    for (int ix = 0; ix < n; ++ix) {
      const float fx = static_cast<float>(ix) / static_cast<float>(cells);
      const float fz = static_cast<float>(iz) / static_cast<float>(cells);
      m.positions.push_back({(fx - 0.5f) * size.x, 0, (fz - 0.5f) * size.y});
      m.normals.push_back({0, 1, 0});
      m.uvs.push_back({fx * uvRepeat.x, fz * uvRepeat.y});
    }
  }
  for (int iz = 0; iz < cells; ++iz) {
    for (int ix = 0; ix < cells; ++ix) {
      const auto v00 = static_cast<std::uint32_t>(iz * n + ix);
      const std::uint32_t v10 = v00 + 1, v01 = v00 + static_cast<std::uint32_t>(n), v11 = v01 + 1;
      m.indices.insert(m.indices.end(), {v00, v01, v10, v10, v01, v11});
    }
  }
  m.SetColour(colour);
  return m;
}

MeshGeometry MeshBuilder::Ribbon(const std::vector<glm::vec3>& input, const RibbonOptions& o, const glm::vec4& colour) {
  MeshGeometry m;
  // Repeated points have no direction; drop them (and a closing point equal to the first).
  std::vector<glm::vec3> pts;
  // Distance is measured from the last kept point, so a run of tiny steps still adds a point once
  // it has moved far enough.
  for (const auto& p : input) {
    if (pts.empty() || glm::distance(pts.back(), p) > 1e-5f) pts.push_back(p);
  }
  if (o.closed && pts.size() > 2 && glm::distance(pts.front(), pts.back()) <= 1e-5f) pts.pop_back();
  const size_t n = pts.size();
  // The empty mesh returned here fails MeshGeometry::Validate, so check for it before calling
  // Mesh::Create.
  if (n < 2) return m;
  // Two points cannot form a loop, so they are built as an open strip.
  const bool closed = o.closed && n > 2;
  const glm::vec3 up = glm::length(o.up) > 0 ? glm::normalize(o.up) : glm::vec3(0, 1, 0);

  auto segDir = [&](size_t i) {  // direction of segment i -> i+1
    return glm::normalize(pts[(i + 1) % n] - pts[i]);
  };
  const size_t rows = closed ? n + 1 : n;  // closed: the first row again, with the full length as v
  float travelled = 0;
  for (size_t r = 0; r < rows; ++r) {
    const size_t i = r % n;
    glm::vec3 in, out;
    if (closed) {
      in = segDir((i + n - 1) % n);
      out = segDir(i);
    } else {
      in = segDir(i == 0 ? 0 : i - 1);
      out = segDir(i + 1 < n ? i : n - 2);
    }
    glm::vec3 tangent = in + out;
    // A full reversal makes in and out cancel; normalizing that near-zero sum would give garbage,
    // so the outgoing direction is used.
    tangent = glm::length(tangent) > 1e-6f ? glm::normalize(tangent) : out;
    glm::vec3 right = glm::cross(tangent, up);
    // Travel parallel to up leaves no sideways direction, hence the fixed fallback.
    right = glm::length(right) > 1e-6f ? glm::normalize(right) : glm::vec3(1, 0, 0);
    const glm::vec3 normal = glm::normalize(glm::cross(right, tangent));
    // Mitre: keep the strip's width constant through a bend (capped for hairpins).
    const float miter = 1.0f / std::max(glm::dot(tangent, out), 0.5f);
    // Length follows the centre line, not the offset edges. A closed square of side 10 ends its
    // fifth row at 40, while its first row stays at 0.
    if (r > 0) travelled += glm::distance(pts[(r - 1) % n], pts[i]);
    const glm::vec3 centre = pts[i] + normal * o.lift;
    const float halfW = o.width * 0.5f;
    const float v = travelled * o.vPerMetre;
    // In a 90 degree bend the tangent is 45 degrees off each segment, so miter is 1 / 0.707 = 1.41
    // and a half width of 2 becomes 2.83. It stops growing at 2, reached at a 120 degree bend. The
    // lateral offset is scaled too, which keeps a lane marking parallel to its road.
    m.positions.push_back(centre + right * ((o.lateralOffset - halfW) * miter));
    m.positions.push_back(centre + right * ((o.lateralOffset + halfW) * miter));
    m.normals.insert(m.normals.end(), {normal, normal});
    m.uvs.push_back({0.0f, v});
    m.uvs.push_back({1.0f, v});
  }
  for (size_t r = 0; r + 1 < rows; ++r) {
    const auto l0 = static_cast<std::uint32_t>(r * 2), r0 = l0 + 1, l1 = l0 + 2, r1 = l0 + 3;
    m.indices.insert(m.indices.end(), {l0, r0, l1, r0, r1, l1});
  }
  m.SetColour(colour);
  return m;
}

}  // namespace brim
