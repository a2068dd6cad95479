/*
 * Turns a track description into evenly spaced road samples and derives positions, curvature,
 * meshes and wall boxes from them. ParseTrack checks the shape of the JSON; Analyse checks ranges,
 * fits a spline through the points, resamples it by arc length and refuses roads that bend too
 * tightly, climb too steeply or meet themselves. Build stores the samples, and the query and mesh
 * methods read them without changing them. Throughout, s is metres from the start, lateral offsets
 * are positive to the right and curvature is positive in left turns.
 */
#include "platform/vehicle/TrackGeometry.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <unordered_map>

#include "platform/engine/ContentJson.h"

namespace brim {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kMaxWidth = 100.0f;
constexpr float kMaxCoord = 100000.0f;  // 100 km from the origin is far beyond any city
constexpr float kMaxBanking = 30.0f;
constexpr float kMaxWallHeight = 20.0f;
constexpr float kMinSpacing = 0.25f;
constexpr float kMaxSpacing = 20.0f;
constexpr double kMaxSamples = 200000.0;
constexpr double kFullBankRadius = 100.0;  // corners this tight or tighter get the full bank
constexpr int kBankSmoothing = 5;          // samples either side, so the bank eases in
constexpr double kMaxJsonNumber = 1e9;    // keeps the cast to float defined; ranges are checked later
constexpr float kProjectWindow = 16.0f;    // metres either side of the hint; cars move < 1 m a step
constexpr double kMaxCheckpointGap = TrackGeometry::kMaxCheckpointGap;
constexpr double kLineMargin = 1.2f;        // the racing line keeps a car's half width off the edge

std::string Fmt(const char* f, double a) {
  char buf[160];
  std::snprintf(buf, sizeof buf, f, a);
  return buf;
}
// Prints x and z, the two coordinates an author writes for a flat point.
std::string Where(const glm::dvec3& p) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%.0f, %.0f)", p.x, p.z);
  return buf;
}
std::string Metres(double s) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.0f m", s);
  return buf;
}

// Centripetal Catmull-Rom segment between p1 and p2 (Barry-Goldman form); u in [0, 1].
struct Segment {
  glm::dvec3 p0, p1, p2, p3;
  double t0 = 0, t1 = 0, t2 = 0, t3 = 0;

  // Knots are spaced by the square root of the chord length, the centripetal choice, which keeps a
  // segment free of cusps and loops. Chords of 4, 9 and 16 m give knots 0, 2, 5 and 9.
  // Neighbouring points must differ, or At divides by zero; Analyse refuses points closer than 1
  // cm before it makes segments.
  Segment(const glm::dvec3& a, const glm::dvec3& b, const glm::dvec3& c, const glm::dvec3& d)
      : p0(a), p1(b), p2(c), p3(d) {
    t1 = t0 + std::sqrt(glm::length(p1 - p0));
    t2 = t1 + std::sqrt(glm::length(p2 - p1));
    t3 = t2 + std::sqrt(glm::length(p3 - p2));
  }
  // Repeated linear blends between the knots. At u = 0 each blend collapses to p1 and at u = 1 to
  // p2, so the road passes through the authored points and adjoining segments meet.
  glm::dvec3 At(double u) const {
    const double t = t1 + u * (t2 - t1);
    const glm::dvec3 a1 = ((t1 - t) * p0 + (t - t0) * p1) / (t1 - t0);
    const glm::dvec3 a2 = ((t2 - t) * p1 + (t - t1) * p2) / (t2 - t1);
    const glm::dvec3 a3 = ((t3 - t) * p2 + (t - t2) * p3) / (t3 - t2);
    const glm::dvec3 b1 = ((t2 - t) * a1 + (t - t0) * a2) / (t2 - t0);
    const glm::dvec3 b2 = ((t3 - t) * a2 + (t - t1) * a3) / (t3 - t1);
    return ((t2 - t) * b1 + (t - t1) * b2) / (t2 - t1);
  }
  // A difference quotient over a small step. At u = 0 and u = 1 the step is cut off on one side,
  // which is why it divides by the real b - a. The caller normalises the result, so its length
  // does not matter.
  glm::dvec3 Derivative(double u) const {
    constexpr double h = 1e-4;
    const double a = std::max(0.0, u - h), b = std::min(1.0, u + h);
    return (At(b) - At(a)) / (b - a);
  }
};

// The Y component of a × b: positive when b turns left of a, as from +Z towards +X.
double Cross2(const glm::dvec3& a, const glm::dvec3& b) { return a.z * b.x - a.x * b.z; }

// Signed curvature of the circle through three points, on the XZ plane.
double Menger(const glm::dvec3& a, const glm::dvec3& b, const glm::dvec3& c) {
  const glm::dvec3 ab = b - a, bc = c - b, ac = c - a;
  const double den = std::hypot(ab.x, ab.z) * std::hypot(bc.x, bc.z) * std::hypot(ac.x, ac.z);
  const double cr = Cross2(ab, bc);
  // Points that nearly coincide have no usable circle. A turn there becomes a curvature of 1000
  // with its sign kept, which the corner check in Analyse then refuses for ordinary road widths.
  if (den < 1e-12) return cr == 0.0 ? 0.0 : std::copysign(1e3, cr);
  // Twice the cross product over the product of the three sides is 1 / radius. Three points a
  // quarter turn apart on a 10 m circle have sides of 14.14, 14.14 and 20 m and a cross product of
  // 200, so 400 / 4000 = 0.1.
  return 2.0 * cr / den;
}

// Twice the signed area of the triangle on the XZ plane. The sign tells which side of the line a-b
// the point c is on; zero means all three are in line.
double Orient(const glm::dvec3& a, const glm::dvec3& b, const glm::dvec3& c) {
  return (b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x);
}
// Tests the bounding box alone, so it is right just for a p already known to be in line with a and
// b.
bool OnSegment(const glm::dvec3& a, const glm::dvec3& b, const glm::dvec3& p) {
  return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.z, b.z) <= p.z &&
         p.z <= std::max(a.z, b.z);
}
bool SegmentsMeet(const glm::dvec3& a, const glm::dvec3& b, const glm::dvec3& c,
                  const glm::dvec3& d, glm::dvec3& at) {
  const double o1 = Orient(a, b, c), o2 = Orient(a, b, d);
  const double o3 = Orient(c, d, a), o4 = Orient(c, d, b);
  // A true crossing: each segment's ends lie strictly on opposite sides of the other.
  if (((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) && ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0))) {
    // The two areas grow with the distance from line a-b, so their ratio places the crossing on
    // c-d. With o1 = 3 and o2 = -1 it lies 3 / 4 of the way from c to d.
    at = c + (d - c) * (o1 / (o1 - o2));
    return true;
  }
  // Touching or collinear overlap counts as meeting too.
  if (o1 == 0 && OnSegment(a, b, c)) return at = c, true;
  if (o2 == 0 && OnSegment(a, b, d)) return at = d, true;
  if (o3 == 0 && OnSegment(c, d, a)) return at = a, true;
  if (o4 == 0 && OnSegment(c, d, b)) return at = b, true;
  return false;
}

// Sparse grid over the XZ plane.
class Grid {
 public:
  explicit Grid(double cell) : cell_(cell) {}
  // Packs both cell numbers into one key. The mask keeps the sign bits of a negative cz from
  // spilling into the half that holds cx.
  static int64_t Key(int64_t cx, int64_t cz) { return (cx << 32) ^ (cz & 0xffffffff); }
  // Rounds down rather than towards zero, so -0.5 falls in cell -1 and not in the same cell as
  // 0.5.
  int64_t Cell(double v) const { return static_cast<int64_t>(std::floor(v / cell_)); }
  // Files the id in each cell its bounding box touches, so a long segment may appear several
  // times.
  void Insert(double x0, double z0, double x1, double z1, int id) {
    for (int64_t cx = Cell(std::min(x0, x1)); cx <= Cell(std::max(x0, x1)); ++cx)
      for (int64_t cz = Cell(std::min(z0, z1)); cz <= Cell(std::max(z0, z1)); ++cz)
        cells_[Key(cx, cz)].push_back(id);
  }
  // Calls f for the ids filed in the cells around the box until f returns true. An id stored in
  // several cells can be passed more than once, and ids near the box but outside it come up too,
  // so f has to do the exact test.
  template <class F>
  void Visit(double x0, double z0, double x1, double z1, F&& f) const {
    for (int64_t cx = Cell(std::min(x0, x1)); cx <= Cell(std::max(x0, x1)); ++cx)
      for (int64_t cz = Cell(std::min(z0, z1)); cz <= Cell(std::max(z0, z1)); ++cz) {
        auto it = cells_.find(Key(cx, cz));
        if (it == cells_.end()) continue;
        for (int id : it->second)
          if (f(id)) return;
      }
  }

 private:
  double cell_;
  std::unordered_map<int64_t, std::vector<int>> cells_;
};

TrackError Err(std::string field, std::string reason) { return {std::move(field), std::move(reason)}; }

// Range checks that need no geometry. The isfinite tests are needed because NaN fails each
// comparison and would slip through the limits.
std::optional<TrackError> CheckFields(const TrackDesc& d) {
  if (d.points.size() < 3)
    return Err("points", "needs at least 3 points, has " + std::to_string(d.points.size()));
  if (!std::isfinite(d.width) || d.width <= 0.0f) return Err("width", "must be greater than 0");
  if (d.width > kMaxWidth) return Err("width", Fmt("must be at most %.0f m", kMaxWidth));
  if (!std::isfinite(d.banking_deg) || d.banking_deg < 0.0f || d.banking_deg > kMaxBanking)
    return Err("banking", Fmt("must be between 0 and %.0f degrees", kMaxBanking));
  if (!std::isfinite(d.wallHeight) || d.wallHeight < 0.0f || d.wallHeight > kMaxWallHeight)
    return Err("wallHeight", Fmt("must be between 0 and %.0f m", kMaxWallHeight));
  if (!std::isfinite(d.sampleSpacing) || d.sampleSpacing < kMinSpacing ||
      d.sampleSpacing > kMaxSpacing)
    return Err("sampleSpacing", "must be between 0.25 and 20 m");
  for (size_t i = 0; i < d.points.size(); ++i) {
    const glm::vec3& p = d.points[i];
    for (int k = 0; k < 3; ++k)
      if (!std::isfinite(p[k]) || std::fabs(p[k]) > kMaxCoord)
        return Err("points", "point " + std::to_string(i) + " is not a finite coordinate within 100 km");
  }
  return std::nullopt;
}

// Samples the centre line and checks that it makes a drivable road. Fills *out when given.
std::optional<TrackError> Analyse(const TrackDesc& d, std::vector<TrackSample>* out, double* lengthOut) {
  // Has to run first: the steps below divide by the spacing and rely on finite points.
  if (auto e = CheckFields(d)) return e;

  // Worked in double because a float near 100 km resolves only about 8 mm; the results return to
  // float when the samples are written.
  std::vector<glm::dvec3> pts(d.points.begin(), d.points.end());
  // Authors often repeat the first point to close a circuit; that is the same loop.
  if (d.closed && glm::length(pts.back() - pts.front()) < 1e-3) pts.pop_back();
  if (pts.size() < 3) return Err("points", "needs at least 3 distinct points");
  const size_t n = pts.size();
  // A loop has one more segment, from the last point back to the first.
  const size_t segCount = d.closed ? n : n - 1;
  double chordSum = 0;
  for (size_t i = 0; i < segCount; ++i) {
    const double len = glm::length(pts[(i + 1) % n] - pts[i]);
    if (len < 0.01)
      return Err("points", "points " + std::to_string(i) + " and " + std::to_string((i + 1) % n) +
                               " are at the same place " + Where(pts[i]));
    chordSum += len;
  }
  const double spacing = d.sampleSpacing;
  // The straight chords are never longer than the curve, so this cheap sum turns away a hopeless
  // track before the dense table is allocated. The same limit is applied again to the measured
  // length.
  if (chordSum / spacing > kMaxSamples)
    return Err("points", "track is too long for its sample spacing");

  std::vector<Segment> segs;
  segs.reserve(segCount);
  for (size_t i = 0; i < segCount; ++i) {
    // A segment runs from b to c and needs a neighbour on each side to set its direction. A loop
    // takes them round the end; adding n before subtracting keeps the unsigned index from wrapping
    // below zero.
    glm::dvec3 a, b = pts[i], c, e;
    if (d.closed) {
      a = pts[(i + n - 1) % n];
      c = pts[(i + 1) % n];
      e = pts[(i + 2) % n];
    } else {
      c = pts[i + 1];
      a = i > 0 ? pts[i - 1] : 2.0 * b - c;  // mirrored end points keep the ends straight-ish
      e = i + 2 < n ? pts[i + 2] : 2.0 * c - b;
    }
    segs.emplace_back(a, b, c, e);
  }

  // Dense table of (segment, u, arc length) to invert the arc length.
  struct Dense {
    int seg;
    double u, s;
  };
  std::vector<Dense> dense;
  dense.push_back({0, 0.0, 0.0});
  double total = 0;
  glm::dvec3 prev = segs[0].At(0.0);
  for (size_t i = 0; i < segCount; ++i) {
    const double chord = glm::length(segs[i].p2 - segs[i].p1);
    // Steps of about an eighth of the sample spacing, and at least 8, keep the summed straight
    // pieces close to the true arc length. A 10 m chord at 1 m spacing gets 80 steps.
    const int steps = std::max(8, static_cast<int>(std::ceil(chord / (spacing * 0.125))));
    for (int k = 1; k <= steps; ++k) {
      const double u = static_cast<double>(k) / steps;
      const glm::dvec3 p = segs[i].At(u);
      total += glm::length(p - prev);
      prev = p;
      dense.push_back({static_cast<int>(i), u, total});
    }
  }
  if (!std::isfinite(total) || total / spacing > kMaxSamples)
    return Err("points", "track is too long for its sample spacing");

  // The interval is stretched or shrunk so that a whole number of them fits: 100.4 m at 1 m
  // spacing gives 100 intervals of 1.004 m. A loop needs at least 3, so that a sample and its two
  // neighbours are different points for the curvature.
  const int count = std::max(d.closed ? 3 : 1, static_cast<int>(std::lround(total / spacing)));
  const double ds = total / count;
  std::vector<glm::dvec3> pos(count + 1), tan(count + 1);
  size_t j = 0;
  for (int i = 0; i <= count; ++i) {
    // Targets only grow, so j moves forward and the whole table is walked once. The bound on j
    // keeps dense[j + 1] valid for the last sample.
    const double target = std::min(i * ds, total);
    while (j + 2 < dense.size() && dense[j + 1].s < target) ++j;
    const Dense& a = dense[j];
    const Dense& b = dense[j + 1];
    // Where a and b belong to different segments, a is the end of the previous one, which is the
    // same place as u = 0 in b's segment. Using a.u there would start from 1 in the wrong segment.
    const double u0 = a.seg == b.seg ? a.u : 0.0;
    const double f = b.s > a.s ? std::clamp((target - a.s) / (b.s - a.s), 0.0, 1.0) : 0.0;
    const double u = u0 + (b.u - u0) * f;
    pos[i] = segs[b.seg].At(u);
    tan[i] = segs[b.seg].Derivative(u);
  }
  // On a loop the last sample is an exact copy of the first, so meshes close without a seam. Code
  // that walks a loop therefore counts samples minus one as distinct places.
  if (d.closed) {
    pos[count] = pos[0];
    tan[count] = tan[0];
  }

  // Curvature from neighbouring samples: exact for points on a circle, and it averages
  // the small kinks a Catmull-Rom spline has at its knots.
  std::vector<double> curv(count + 1, 0.0);
  if (d.closed) {
    // Wraps by count, not count + 1, to skip the repeated last sample; otherwise two of the three
    // points would coincide at the start.
    for (int i = 0; i < count; ++i) curv[i] = Menger(pos[(i + count - 1) % count], pos[i], pos[(i + 1) % count]);
    curv[count] = curv[0];
  } else if (count >= 2) {
    for (int i = 1; i < count; ++i) curv[i] = Menger(pos[i - 1], pos[i], pos[i + 1]);
    curv[0] = curv[1];  // the ends take their neighbour's curvature
    curv[count] = curv[count - 1];
  }

  // Road frame: right is horizontal before banking, so a slope never tilts the road sideways.
  std::vector<glm::dvec3> right0(count + 1), up0(count + 1);
  for (int i = 0; i <= count; ++i) {
    glm::dvec3 t = tan[i];
    const double horiz = std::hypot(t.x, t.z);
    // Also protects the cross product with the up axis below, which would be zero for a vertical
    // tangent.
    if (horiz < 1e-9 || std::fabs(t.y) > horiz)
      return Err("points", "road is steeper than 45 degrees near " + Where(pos[i]));
    t = glm::normalize(t);
    tan[i] = t;
    // Forward × up gives the driver's right: heading +Z, right is -X. This is the sign behind
    // positive lateral offsets.
    right0[i] = glm::normalize(glm::cross(t, glm::dvec3(0, 1, 0)));
    up0[i] = glm::cross(right0[i], t);
  }

  // A road must not cross itself (checked on the sampled polyline, neighbours skipped).
  {
    // Cells several samples wide keep the number of cells per segment small, while a query still
    // meets just the segments close by.
    Grid grid(std::max(4.0 * ds, 8.0));
    for (int i = 0; i < count; ++i) grid.Insert(pos[i].x, pos[i].z, pos[i + 1].x, pos[i + 1].z, i);
    for (int i = 0; i < count; ++i) {
      std::optional<TrackError> hit;
      grid.Visit(pos[i].x, pos[i].z, pos[i + 1].x, pos[i + 1].z, [&](int k) {
        // Looks at later segments alone, so a pair is tested once. The next segment is skipped
        // because it shares an end point, which SegmentsMeet would report as touching. On a loop
        // the first and last segments share one as well.
        if (k <= i + 1) return false;
        if (d.closed && i == 0 && k == count - 1) return false;
        glm::dvec3 at;
        // Heights are ignored, so a road that passes over itself on a bridge is refused like a
        // level crossing.
        if (!SegmentsMeet(pos[i], pos[i + 1], pos[k], pos[k + 1], at)) return false;
        hit = Err("points", "centre line crosses itself near " + Where(at) + " (at about " +
                                Metres(i * ds) + " and " + Metres(k * ds) + " along the track)");
        return true;
      });
      if (hit) return hit;
    }
  }

  // The ribbon's inner edge folds over when a corner is tighter than half the road.
  {
    int worst = 0;
    for (int i = 0; i <= count; ++i)
      if (std::fabs(curv[i]) > std::fabs(curv[worst])) worst = i;
    // Curvature times half the width exceeds 1 when the radius is smaller than that half. On a 12
    // m road a 5 m corner gives 0.2 * 6 = 1.2 and is refused, while a 6 m corner just passes.
    const double half = d.width * 0.5;
    if (std::fabs(curv[worst]) * half > 1.0)
      return Err("points", "corner near " + Where(pos[worst]) + " (at about " + Metres(worst * ds) +
                               ") has a radius of " + Fmt("%.1f m", 1.0 / std::fabs(curv[worst])) +
                               ", tighter than half the road width (" + Fmt("%.1f m", half) + ")");
  }

  // Separate parts of the road must stay far enough apart for both roads and their walls.
  {
    // The least distance between two centre lines: half a road, a margin and a wall on each side.
    const double need = d.width + 2.0 * (TrackGeometry::kWallMargin + TrackGeometry::kWallThickness);
    // Samples close together along the road are naturally close in space and must not count as a
    // clash. A half circle whose ends are need apart is pi / 2 * need long, so pairs up to that
    // arc are let through, with two intervals of slack. For a need of 12 m that is about 18.8 m
    // plus the slack.
    const double minArc = kPi * 0.5 * need + 2.0 * ds;
    // The repeated end sample of a loop is left out, as it would lie at distance zero from the
    // first.
    const int unique = d.closed ? count : count + 1;
    Grid grid(need);
    for (int i = 0; i < unique; ++i) grid.Insert(pos[i].x, pos[i].z, pos[i].x, pos[i].z, i);
    for (int i = 0; i < unique; ++i) {
      std::optional<TrackError> hit;
      grid.Visit(pos[i].x - need, pos[i].z - need, pos[i].x + need, pos[i].z + need, [&](int k) {
        if (k <= i) return false;
        double arc = (k - i) * ds;
        // On a loop the two places may be nearer the other way round, across the start line.
        if (d.closed) arc = std::min(arc, total - arc);
        if (arc <= minArc) return false;
        const double dist = std::hypot(pos[k].x - pos[i].x, pos[k].z - pos[i].z);
        if (dist >= need - 1e-3) return false;
        hit = Err("points", "road runs into itself near " + Where((pos[i] + pos[k]) * 0.5) +
                                " (at about " + Metres(i * ds) + " and " + Metres(k * ds) +
                                "): the centre lines are " + Fmt("%.1f m", dist) + " apart, need " +
                                Fmt("%.1f m", need));
        return true;
      });
      if (hit) return hit;
    }
  }

  // Things placed along the road must lie on it.
  for (size_t i = 0; i < d.features.size(); ++i) {
    const TrackFeature& f = d.features[i];
    // Phrased as a negated range so that NaN is refused too. The extra millimetre forgives
    // rounding in an end given as the full road length.
    if (!(f.from >= 0.0f && f.to > f.from && f.to <= total + 1e-3))
      return Err("features", "feature " + std::to_string(i) + " runs from " + Metres(f.from) + " to " + Metres(f.to) +
                                 ", not inside the road's " + Metres(total));
  }
  for (size_t i = 0; i < d.checkpoints.size(); ++i) {
    const double s = d.checkpoints[i];
    if (!(s >= 0.0 && s <= total))
      return Err("checkpoints", "checkpoint " + std::to_string(i) + " at " + Metres(s) + " is off the road's " +
                                    Metres(total));
    if (i > 0 && s <= d.checkpoints[i - 1])
      return Err("checkpoints", "checkpoint " + std::to_string(i) + " at " + Metres(s) + " is not after checkpoint " +
                                    std::to_string(i - 1) + " at " + Metres(d.checkpoints[i - 1]));
    // The first checkpoint has no predecessor here; on a loop with two or more, its gap is checked
    // across the start line below.
    const double gap = i > 0 ? s - d.checkpoints[i - 1] : 0.0;
    if (gap > kMaxCheckpointGap)
      return Err("checkpoints", "checkpoints " + std::to_string(i - 1) + " and " + std::to_string(i) + " are " +
                                    Metres(gap) + " apart, more than " + Metres(kMaxCheckpointGap));
  }
  if (d.closed && d.checkpoints.size() >= 2) {
    // What is left after the last checkpoint plus the way to the first: on a 1000 m lap with
    // checkpoints from 50 to 900 m it is 100 + 50 = 150 m.
    const double gap = total - d.checkpoints.back() + d.checkpoints.front();
    if (gap > kMaxCheckpointGap)
      return Err("checkpoints", "the last and the first checkpoint are " + Metres(gap) + " apart round the lap, more than " +
                                    Metres(kMaxCheckpointGap));
  }
  for (size_t i = 0; i < d.racingLine.size(); ++i) {
    const LineKey& k = d.racingLine[i];
    // Strictly rising distances are what lets LineOffsetAt use a binary search and divide by the
    // span between keys.
    if (!(k.s >= 0.0f && k.s <= total + 1e-3) || (i > 0 && k.s <= d.racingLine[i - 1].s))
      return Err("racingLine", "point " + std::to_string(i) + " at " + Metres(k.s) + " is not in order along the road");
    // A 10 m road allows offsets up to about 3.8 m either way. Below a width of about 2.4 m the
    // limit is negative and even an offset of 0 is refused.
    if (std::fabs(k.offset) > d.width * 0.5 - kLineMargin)
      return Err("racingLine", "point " + std::to_string(i) + " at " + Metres(k.s) + " is " + Fmt("%.1f m", k.offset) +
                                   " off the centre, too near the edge of a " + Fmt("%.0f m", d.width) + " road");
  }

  if (lengthOut) *lengthOut = total;
  // Validate ends here: the checks are over, and what follows cannot fail.
  if (!out) return std::nullopt;

  std::vector<double> bank(count + 1, 0.0);
  if (d.banking_deg > 0.0f) {
    std::vector<double> raw(count + 1);
    const double full = glm::radians(static_cast<double>(d.banking_deg));
    // The bank grows with curvature up to the full angle. A 200 m corner gets half of it, a 100 m
    // corner all of it, and a 50 m corner is clamped to the same. The sign follows the turn, so
    // right-hand corners lean the other way.
    for (int i = 0; i <= count; ++i) raw[i] = full * std::clamp(curv[i] * kFullBankRadius, -1.0, 1.0);
    for (int i = 0; i <= count; ++i) {
      double sum = 0;
      int used = 0;
      // Averages up to 11 samples. A loop wraps round, which also gives the last sample the same
      // bank as the first; an open road averages the samples that exist near its ends.
      for (int k = -kBankSmoothing; k <= kBankSmoothing; ++k) {
        int idx = i + k;
        if (d.closed) idx = ((idx % count) + count) % count;
        else if (idx < 0 || idx > count) continue;
        sum += raw[idx];
        ++used;
      }
      bank[i] = sum / used;
    }
  }

  out->resize(count + 1);
  for (int i = 0; i <= count; ++i) {
    TrackSample& s = (*out)[i];
    // Turns right and up about the tangent by the bank angle, so the three stay perpendicular.
    const double c = std::cos(bank[i]), sn = std::sin(bank[i]);
    // Positive bank (left turn) lifts the right edge: the road leans into the corner.
    s.pos = glm::vec3(pos[i]);
    s.tangent = glm::vec3(tan[i]);
    s.right = glm::vec3(glm::normalize(c * right0[i] + sn * up0[i]));
    s.normal = glm::vec3(glm::normalize(c * up0[i] - sn * right0[i]));
    // The last distance is set to the total itself, so rounding in i * ds cannot leave the road
    // short of its length.
    s.s = static_cast<float>(i == count ? total : i * ds);
    s.curvature = static_cast<float>(curv[i]);
  }
  return std::nullopt;
}

// Forward is kept exactly and up is bent to be perpendicular to it. Neither may be zero and they
// may not be parallel, or the normalising divides by zero.
glm::quat Basis(glm::vec3 forward, glm::vec3 up) {
  // Engine object axes: +Z forward, +Y up, +X = up x forward.
  const glm::vec3 z = glm::normalize(forward);
  const glm::vec3 y = glm::normalize(up - z * glm::dot(up, z));
  const glm::vec3 x = glm::cross(y, z);
  return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

// Adds a quad strip between two rails; each quad faces along its given normal.
void AppendStrip(GeomMesh& m, const std::vector<glm::vec3>& a, const std::vector<glm::vec3>& b,
                 const std::vector<glm::vec3>& normals, const std::vector<float>& v) {
  // The mesh may already hold other strips, so indices start from its current size. The four input
  // vectors must be equally long.
  const uint32_t base = static_cast<uint32_t>(m.positions.size());
  for (size_t i = 0; i < a.size(); ++i) {
    m.positions.push_back(a[i]);
    m.positions.push_back(b[i]);
    m.normals.push_back(normals[i]);
    m.normals.push_back(normals[i]);
    m.uvs.emplace_back(0.0f, v[i]);
    m.uvs.emplace_back(1.0f, v[i]);
  }
  for (size_t i = 0; i + 1 < a.size(); ++i) {
    const uint32_t a0 = base + 2 * i, b0 = a0 + 1, a1 = a0 + 2, b1 = a0 + 3;
    // The winding is chosen by comparing the quad's own normal with the wanted one, so callers may
    // pass the rails in either order. FeatureMesh relies on this when it swaps them to show the
    // other side of a wall.
    const glm::vec3 face = glm::cross(b[i] - a[i], a[i + 1] - a[i]);
    if (glm::dot(face, normals[i] + normals[i + 1]) >= 0.0f)
      m.indices.insert(m.indices.end(), {a0, b0, a1, b0, b1, a1});
    else
      m.indices.insert(m.indices.end(), {a0, a1, b0, b0, a1, b1});
  }
}

// Uses 24 vertices, four per face, because the three faces at a corner need different normals.
// Corner 5 is binary 101, meaning +x, -y, +z.
void AppendBox(GeomMesh& m, const WallSegment& w) {
  // Corner c has x, y, z signs from its bits 0, 1, 2; the winding is fixed up per face below.
  static const int faces[6][4] = {{1, 5, 7, 3}, {4, 0, 2, 6}, {2, 3, 7, 6},
                                  {4, 5, 1, 0}, {5, 4, 6, 7}, {0, 1, 3, 2}};
  static const glm::vec3 fn[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  glm::vec3 corner[8];
  for (int c = 0; c < 8; ++c) {
    const glm::vec3 local((c & 1 ? 1.f : -1.f) * w.halfExtents.x, (c & 2 ? 1.f : -1.f) * w.halfExtents.y,
                          (c & 4 ? 1.f : -1.f) * w.halfExtents.z);
    corner[c] = w.center + w.rotation * local;
  }
  for (int f = 0; f < 6; ++f) {
    const uint32_t base = static_cast<uint32_t>(m.positions.size());
    const glm::vec3 n = w.rotation * fn[f];
    for (int k = 0; k < 4; ++k) {
      m.positions.push_back(corner[faces[f][k]]);
      m.normals.push_back(n);
      m.uvs.emplace_back(k == 1 || k == 2 ? 1.f : 0.f, k >= 2 ? 1.f : 0.f);
    }
    // Taken after the four vertices are added, since growing the vector can move its storage.
    const glm::vec3* q = &m.positions[base];
    if (glm::dot(glm::cross(q[1] - q[0], q[2] - q[0]), n) >= 0.0f)
      m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    else
      m.indices.insert(m.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
  }
}

// A missing field succeeds and leaves out at the value it had, which is how optional fields keep
// their defaults.
bool ReadNumber(const nlohmann::json& j, const char* field, float& out, TrackError& e) {
  auto it = j.find(field);
  if (it == j.end()) return true;
  if (!it->is_number()) return e = Err(field, "must be a number"), false;
  const double v = it->get<double>();
  if (!std::isfinite(v) || std::fabs(v) > kMaxJsonNumber) return e = Err(field, "is out of range"), false;
  out = static_cast<float>(v);
  return true;
}

}  // namespace

// Runs the same checks as TrackGeometry::Build, so a description that passes here also builds.
std::optional<TrackError> Validate(const TrackDesc& desc) { return Analyse(desc, nullptr, nullptr); }

// Fills a local description and hands it over at the end, so out is unchanged on failure. It
// checks types and shape; limits that depend on the road, such as its length, are left to Analyse.
bool ParseTrack(const nlohmann::json& j, TrackDesc& out, TrackError& error) {
  if (!j.is_object()) return error = Err("", "a track must be a JSON object"), false;
  static const char* const known[] = {"name",    "closed",   "width",       "banking",    "wallHeight", "sampleSpacing",
                                      "points",  "setting",  "features",    "checkpoints", "racingLine"};
  // Unknown names are errors, so a misspelt optional field is reported instead of silently falling
  // back to its default.
  for (auto it = j.begin(); it != j.end(); ++it)
    if (std::none_of(std::begin(known), std::end(known), [&](const char* k) { return it.key() == k; }))
      return error = Err(it.key(), "unknown field"), false;
  for (const char* req : {"name", "closed", "width", "points"})
    if (!j.contains(req)) return error = Err(req, "is missing"), false;

  TrackDesc d;
  if (!j["name"].is_string()) return error = Err("name", "must be a string"), false;
  d.name = j["name"].get<std::string>();
  if (!j["closed"].is_boolean()) return error = Err("closed", "must be true or false"), false;
  d.closed = j["closed"].get<bool>();
  if (!ReadNumber(j, "width", d.width, error) || !ReadNumber(j, "banking", d.banking_deg, error) ||
      !ReadNumber(j, "wallHeight", d.wallHeight, error) ||
      !ReadNumber(j, "sampleSpacing", d.sampleSpacing, error))
    return false;
  const nlohmann::json& pts = j["points"];
  if (!pts.is_array()) return error = Err("points", "must be an array of [x, z] or [x, y, z]"), false;
  d.points.reserve(pts.size());
  for (size_t i = 0; i < pts.size(); ++i) {
    const nlohmann::json& p = pts[i];
    const bool shape = p.is_array() && (p.size() == 2 || p.size() == 3) &&
                       std::all_of(p.begin(), p.end(), [](const nlohmann::json& v) { return v.is_number(); });
    if (!shape)
      return error = Err("points", "point " + std::to_string(i) + " must be [x, z] or [x, y, z] numbers"),
             false;
    double c[3] = {0, 0, 0};
    for (size_t k = 0; k < p.size(); ++k) {
      const double v = p[k].get<double>();
      if (!std::isfinite(v) || std::fabs(v) > kMaxJsonNumber)
        return error = Err("points", "point " + std::to_string(i) + " is out of range"), false;
      // The second number of a pair is z: [3, 7] becomes (3, 0, 7), while [3, 2, 7] is taken in
      // order.
      c[p.size() == 2 && k == 1 ? 2 : k] = v;  // [x, z] leaves y at 0
    }
    d.points.emplace_back(static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]));
  }
  if (auto it = j.find("setting"); it != j.end()) {
    if (!it->is_string()) return error = Err("setting", "must be a string"), false;
    d.setting = it->get<std::string>();
  }
  // Bounds the value before it is read as a float. The is_number test comes first because
  // get<double> throws on a string or an object.
  auto finite = [](const nlohmann::json& v) {
    return v.is_number() && std::isfinite(v.get<double>()) && std::fabs(v.get<double>()) <= kMaxJsonNumber;
  };
  if (auto it = j.find("features"); it != j.end()) {
    if (!it->is_array()) return error = Err("features", "must be an array of {kind, from, to}"), false;
    for (size_t i = 0; i < it->size(); ++i) {
      const nlohmann::json& f = (*it)[i];
      const std::string at = "feature " + std::to_string(i);
      // The size test refuses extra keys, just as unknown fields are refused at the top level.
      if (!f.is_object() || !f.contains("kind") || !f["kind"].is_string() || !f.contains("from") ||
          !finite(f["from"]) || !f.contains("to") || !finite(f["to"]) || f.size() != 3)
        return error = Err("features", at + " must be {\"kind\", \"from\", \"to\"} with numbers in metres"), false;
      const std::string kind = f["kind"].get<std::string>();
      TrackFeature tf;
      if (kind == "tunnel") tf.kind = TrackFeature::Kind::Tunnel;
      else if (kind == "bridge") tf.kind = TrackFeature::Kind::Bridge;
      else if (kind == "jump") tf.kind = TrackFeature::Kind::Jump;
      else return error = Err("features", at + " has kind '" + kind + "'; use tunnel, bridge or jump"), false;
      tf.from = f["from"].get<float>();
      tf.to = f["to"].get<float>();
      d.features.push_back(tf);
    }
  }
  if (auto it = j.find("checkpoints"); it != j.end()) {
    if (!it->is_array() || !std::all_of(it->begin(), it->end(), finite))
      return error = Err("checkpoints", "must be an array of distances in metres"), false;
    for (const auto& v : *it) d.checkpoints.push_back(v.get<float>());
  }
  if (auto it = j.find("racingLine"); it != j.end()) {
    if (!it->is_array()) return error = Err("racingLine", "must be an array of [s, offset]"), false;
    for (size_t i = 0; i < it->size(); ++i) {
      const nlohmann::json& k = (*it)[i];
      if (!k.is_array() || k.size() != 2 || !finite(k[0]) || !finite(k[1]))
        return error = Err("racingLine", "point " + std::to_string(i) + " must be [s, offset] in metres"), false;
      d.racingLine.push_back({k[0].get<float>(), k[1].get<float>()});
    }
  }
  out = std::move(d);
  return true;
}

bool LoadTrackFile(const std::string& path, TrackDesc& out, TrackError& error) {
  std::string text, why;
  if (!ReadContentText(path, text, why)) return error = Err("", path + ": " + why), false;
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    return error = Err("", path + ": not valid JSON: " + e.what()), false;
  }
  if (!ParseTrack(j, out, error)) {
    // Puts the path in front of the reason and keeps the field name, so the message tells both the
    // file and the entry.
    error.reason = path + ": " + error.reason;
    return false;
  }
  return true;
}

std::optional<TrackGeometry> TrackGeometry::Build(const TrackDesc& desc, TrackError* error) {
  TrackGeometry g;
  double total = 0;
  // On failure the half-made geometry is dropped, so a TrackGeometry that leaves here has passed
  // the checks and has at least two samples.
  if (auto e = Analyse(desc, &g.samples_, &total)) {
    if (error) *error = *e;
    return std::nullopt;
  }
  g.name_ = desc.name;
  g.setting_ = desc.setting;
  g.features_ = desc.features;
  g.checkpoints_ = desc.checkpoints;
  g.line_ = desc.racingLine;
  g.length_ = static_cast<float>(total);
  // The real interval between samples, which can differ slightly from the one asked for.
  // FindSegment divides by it to get an index, so the asked-for value would drift along a long
  // road.
  g.spacing_ = static_cast<float>(total / (g.samples_.size() - 1));
  g.width_ = desc.width;
  g.wallHeight_ = desc.wallHeight;
  g.closed_ = desc.closed;
  // One entry per interval with its start, direction and squared length on the XZ plane, worked
  // out once because Project tests many of them per call.
  g.flat_.reserve(g.samples_.size());
  for (size_t i = 0; i + 1 < g.samples_.size(); ++i) {
    const glm::vec2 a(g.samples_[i].pos.x, g.samples_[i].pos.z), b(g.samples_[i + 1].pos.x, g.samples_[i + 1].pos.z);
    const glm::vec2 ab = b - a;
    g.flat_.push_back({a, ab, glm::dot(ab, ab)});
  }
  return g;
}

float TrackGeometry::LineOffsetAt(float s) const {
  if (line_.empty()) return 0.0f;
  if (line_.size() == 1) return line_.front().offset;
  s = Wrap(s);
  // Finds the first key beyond s, so the key before it lies at or behind s.
  auto hi = std::upper_bound(line_.begin(), line_.end(), s, [](float v, const LineKey& k) { return v < k.s; });
  const LineKey* a;
  const LineKey* b;
  float span;
  if (hi == line_.begin() || hi == line_.end()) {
    if (!closed_) return hi == line_.begin() ? line_.front().offset : line_.back().offset;
    // Between the last key and the first, round the end of the lap.
    a = &line_.back();
    b = &line_.front();
    span = length_ - a->s + b->s;
    // Distance travelled since the last key, also when s is already past the start line. On a 1000
    // m lap with the last key at 900 and the first at 100, the span is 200; s = 950 gives 50, a
    // quarter of the way, and s = 50 gives 150, three quarters.
    const float into = s >= a->s ? s - a->s : length_ - a->s + s;
    return span > 0.0f ? a->offset + (b->offset - a->offset) * std::clamp(into / span, 0.0f, 1.0f) : a->offset;
  }
  b = &*hi;
  a = &*(hi - 1);
  span = b->s - a->s;
  return span > 0.0f ? a->offset + (b->offset - a->offset) * (s - a->s) / span : a->offset;
}

// Both ends count as inside. The distance is compared as given, so on a loop the caller passes a
// value within the lap.
bool TrackGeometry::InFeature(float s, TrackFeature::Kind kind) const {
  for (const TrackFeature& f : features_)
    if (f.kind == kind && s >= f.from && s <= f.to) return true;
  return false;
}

// The tightest sample decides; a perfectly straight road gives infinity.
float TrackGeometry::MinRadius() const {
  float k = 0;
  for (const TrackSample& s : samples_) k = std::max(k, std::fabs(s.curvature));
  return k > 0 ? 1.0f / k : std::numeric_limits<float>::infinity();
}

// Brings any distance onto the road. On a 100 m loop -30 becomes 70 and 100 becomes 0; an open
// road clamps to its ends. NaN and infinity become 0.
float TrackGeometry::Wrap(float s) const {
  if (!std::isfinite(s)) return 0.0f;
  if (!closed_) return std::clamp(s, 0.0f, length_);
  s = std::fmod(s, length_);
  if (s < 0) s += length_;
  // Adding the length to a tiny negative number can round up to the length itself, which belongs
  // to the start of the next lap.
  return s >= length_ ? 0.0f : s;
}

// Even spacing allows a direct lookup. At 2 m spacing s = 7 gives 3.5: interval 3, half way along.
// The very end of the road falls in the last interval with frac 1, so i + 1 stays a valid sample.
int TrackGeometry::FindSegment(float s, float& frac) const {
  const int segs = static_cast<int>(samples_.size()) - 1;
  const float x = s / spacing_;
  const int i = std::clamp(static_cast<int>(std::floor(x)), 0, segs - 1);
  frac = std::clamp(x - static_cast<float>(i), 0.0f, 1.0f);
  return i;
}

TrackSample TrackGeometry::SampleAt(float s) const {
  s = Wrap(s);
  float f;
  const int i = FindSegment(s, f);
  const TrackSample& a = samples_[i];
  const TrackSample& b = samples_[i + 1];
  TrackSample r;
  r.pos = glm::mix(a.pos, b.pos, f);
  r.tangent = glm::normalize(glm::mix(a.tangent, b.tangent, f));
  const glm::vec3 n = glm::mix(a.normal, b.normal, f);
  // Blending leaves the normal slightly off perpendicular, so the part along the tangent is
  // removed before right is derived from the two.
  r.normal = glm::normalize(n - r.tangent * glm::dot(n, r.tangent));
  r.right = glm::cross(r.tangent, r.normal);
  r.s = s;
  r.curvature = a.curvature + (b.curvature - a.curvature) * f;
  return r;
}

float TrackGeometry::Project(glm::vec3 p, float hintS, float* lateral) const {
  const int segs = static_cast<int>(samples_.size()) - 1;
  int best = 0;
  float bestT = 0, bestD = std::numeric_limits<float>::infinity();
  const glm::vec2 q(p.x, p.z);
  // Keeps the closest interval seen so far, by squared distance on the XZ plane. Height plays no
  // part, so a car in the air projects to the road beneath it.
  auto test = [&](int i) {
    const FlatSegment& f = flat_[static_cast<size_t>(i)];
    const float t = f.len2 > 0 ? std::clamp(glm::dot(q - f.a, f.ab) / f.len2, 0.0f, 1.0f) : 0.0f;
    const glm::vec2 d = q - (f.a + f.ab * t);
    const float d2 = glm::dot(d, d);
    if (d2 < bestD) bestD = d2, best = i, bestT = t;
  };

  const int window = static_cast<int>(std::ceil(kProjectWindow / spacing_));
  // Searches the whole road when there is no usable hint, or when the window would cover it all
  // anyway. At 2 m spacing the window is 8 intervals to each side, 17 in all.
  bool full = !(hintS >= 0.0f && std::isfinite(hintS)) || 2 * window + 1 >= segs;
  if (!full) {
    float f;
    const int c = FindSegment(Wrap(hintS), f);
    int bestK = 0;
    int i = c - window;
    // The second modulo turns a negative start into an index near the end of the lap.
    if (closed_) i = (i % segs + segs) % segs;
    for (int k = -window; k <= window; ++k, ++i) {
      if (closed_) {
        if (i == segs) i = 0;
      } else if (i < 0 || i >= segs) {
        continue;
      }
      const float before = bestD;
      test(i);
      // Remembers how far from the hint the best interval lies. A best match at the rim of the
      // window means a closer one may lie outside it.
      if (bestD < before) bestK = k;
    }
    // The point has run past the window: search everything rather than return a stale answer.
    const bool atEdge = std::abs(bestK) >= window - 1;
    // At the ends of an open road nothing lies beyond the window, so a match there stands without
    // a full search.
    const bool atTrackEnd = !closed_ && (best == 0 || best == segs - 1);
    if (atEdge && !atTrackEnd) full = true;
  }
  if (full) {
    // Forgets the window's result and compares all intervals afresh.
    bestD = std::numeric_limits<float>::infinity();
    for (int i = 0; i < segs; ++i) test(i);
  }

  const TrackSample& a = samples_[best];
  const TrackSample& b = samples_[best + 1];
  float s = a.s + (b.s - a.s) * bestT;
  if (lateral) {
    const glm::vec3 c = glm::mix(a.pos, b.pos, bestT);
    const glm::vec3 t = glm::mix(a.tangent, b.tangent, bestT);
    // The same right as in the road frame, with height left out. For a banked road the offset is
    // therefore measured on the level, not along the surface.
    glm::vec2 r(-t.z, t.x);  // horizontal right of the tangent
    const float rl = glm::length(r);
    r = rl > 0 ? r / rl : glm::vec2(1, 0);
    *lateral = glm::dot(glm::vec2(p.x - c.x, p.z - c.z), r);
  }
  // On a loop the end of the lap is reported as 0, keeping results below the length.
  if (closed_ && s >= length_) s -= length_;
  return s;
}

// Gives the sharpest bend between s and s + distance, left or right. Curvature runs linearly
// between samples, so its largest size lies at a sample or at one of the two ends, and testing
// those is enough.
float TrackGeometry::CurvatureAhead(float s, float distance) const {
  s = Wrap(s);
  float k = std::fabs(SampleAt(s).curvature);
  if (!(distance > 0.0f)) return k;
  // Looking further than one lap would only visit the same samples again.
  float end = s + (closed_ ? std::min(distance, length_) : distance);
  if (!closed_) end = std::min(end, length_);
  k = std::max(k, std::fabs(SampleAt(end).curvature));
  const int segs = static_cast<int>(samples_.size()) - 1;
  // Samples strictly within reach: at 2 m spacing, s = 3 and 6 m ahead, the end is 9 and samples 2
  // to 4 are tested, at 4, 6 and 8 m. On a loop the index can run past the lap and is wrapped.
  const int first = static_cast<int>(std::ceil(s / spacing_));
  const int last = static_cast<int>(std::floor(end / spacing_));
  for (int i = first; i <= last; ++i) {
    const int idx = closed_ ? i % segs : std::min(i, segs);
    k = std::max(k, std::fabs(samples_[idx].curvature));
  }
  return k;
}

GeomMesh TrackGeometry::RoadMesh() const {
  GeomMesh m;
  const size_t n = samples_.size();
  m.positions.reserve(2 * n);
  m.normals.reserve(2 * n);
  m.uvs.reserve(2 * n);
  m.indices.reserve(6 * (n - 1));
  const float half = width_ * 0.5f;
  for (const TrackSample& s : samples_) {
    m.positions.push_back(s.pos - s.right * half);
    m.positions.push_back(s.pos + s.right * half);
    m.normals.push_back(s.normal);
    m.normals.push_back(s.normal);
    // Dividing by the width keeps the texture square. The end of a loop has its own vertices, so v
    // can end at length / width there instead of jumping back to 0 within a quad.
    m.uvs.emplace_back(0.0f, s.s / width_);
    m.uvs.emplace_back(1.0f, s.s / width_);
  }
  // Left, right, next left: counter-clockwise seen from above.
  for (uint32_t i = 0; i + 1 < n; ++i) {
    const uint32_t l0 = 2 * i, r0 = l0 + 1, l1 = l0 + 2, r1 = l0 + 3;
    m.indices.insert(m.indices.end(), {l0, r0, l1, r0, r1, l1});
  }
  return m;
}

GeomMesh TrackGeometry::LaneMarkingMesh() const {
  constexpr float kLine = 0.15f;          // painted line width
  constexpr float kEdgeInset = 0.3f;      // edge lines sit this far inside the road edge
  constexpr float kDash = 3.0f, kGap = 6.0f;
  GeomMesh m;
  auto strip = [&](const std::vector<TrackSample>& along, float lateral) {
    std::vector<glm::vec3> a, b, n;
    std::vector<float> v;
    for (const TrackSample& s : along) {
      // Raised a little off the surface so the paint does not flicker against the road mesh.
      const glm::vec3 c = s.pos + s.right * lateral + s.normal * kMarkingLift;
      a.push_back(c - s.right * (kLine * 0.5f));
      b.push_back(c + s.right * (kLine * 0.5f));
      n.push_back(s.normal);
      v.push_back(s.s / width_);
    }
    AppendStrip(m, a, b, n, v);
  };
  const float edge = width_ * 0.5f - kEdgeInset;
  // A road too narrow for two separate edge lines gets just the dashes.
  if (edge > kLine) {
    strip(samples_, -edge);
    strip(samples_, edge);
  }
  // Whole dash periods only on a circuit, so the pattern meets itself at the start line.
  const int dashes = static_cast<int>(std::floor(length_ / (kDash + kGap)));
  // On a 100 m circuit 11 whole periods of 9 m fit, so each is stretched to 9.09 m; an open road
  // keeps 9 m.
  const float period = closed_ && dashes > 0 ? length_ / dashes : kDash + kGap;
  for (float s0 = 0.0f; s0 < length_; s0 += period) {
    const float s1 = std::min(s0 + kDash, length_);
    // Drops a stub at the end of the road, including one left by rounding in the repeated
    // addition.
    if (s1 - s0 < 0.5f) break;
    std::vector<TrackSample> along;
    for (float s = s0; s < s1; s += spacing_) {
      along.push_back(SampleAt(s));
      // SampleAt wraps the end of a lap to 0, so the unwrapped distance is put back; otherwise the
      // texture would run backwards across the last quad.
      along.back().s = s;
    }
    along.push_back(SampleAt(s1));
    along.back().s = s1;
    strip(along, 0.0f);
  }
  return m;
}

std::vector<WallSegment> TrackGeometry::WallSegments() const {
  std::vector<WallSegment> out;
  if (wallHeight_ <= 0.0f) return out;
  // Distance from the centre line to the middle of the wall's thickness.
  const float offset = width_ * 0.5f + kWallMargin + kWallThickness * 0.5f;
  const float halfH = wallHeight_ * 0.5f;
  out.reserve(2 * samples_.size() + 2);
  for (int side : {-1, 1}) {
    for (size_t i = 0; i + 1 < samples_.size(); ++i) {
      const TrackSample& sa = samples_[i];
      const TrackSample& sb = samples_[i + 1];
      const glm::vec3 a = sa.pos + sa.right * (side * offset);
      const glm::vec3 b = sb.pos + sb.right * (side * offset);
      const float len = glm::length(b - a);
      // Too short to give a direction, which Basis needs.
      if (len < 1e-4f) continue;
      WallSegment w;
      const glm::vec3 up = glm::normalize(sa.normal + sb.normal);
      w.rotation = Basis(b - a, up);
      const glm::vec3 upOrtho = w.rotation * glm::vec3(0, 1, 0);
      // Boxes overlap by a wall thickness so the outside of a corner has no gaps.
      w.halfExtents = glm::vec3(kWallThickness * 0.5f, halfH, len * 0.5f + kWallThickness * 0.5f);
      // Raised by half its height along its own up, so the box stands on the road surface and
      // leans with the bank.
      w.center = (a + b) * 0.5f + upOrtho * halfH;
      w.side = side;
      w.s = (sa.s + sb.s) * 0.5f;
      out.push_back(w);
    }
  }
  // An open road also gets a wall across each end, just beyond the last sample. Side 0 marks
  // these, and WallMesh picks them out by it.
  if (!closed_) {
    for (int end = 0; end < 2; ++end) {
      const TrackSample& s = end == 0 ? samples_.front() : samples_.back();
      const float dir = end == 0 ? -1.0f : 1.0f;
      WallSegment w;
      w.rotation = Basis(s.tangent, s.normal);
      w.halfExtents = glm::vec3(width_ * 0.5f + kWallMargin + kWallThickness, halfH, kWallThickness * 0.5f);
      w.center = s.pos + s.tangent * (dir * (kWallMargin + kWallThickness * 0.5f)) + s.normal * halfH;
      w.side = 0;
      w.s = s.s;
      out.push_back(w);
    }
  }
  return out;
}

// Draws the inner face, the top and the outer face as continuous strips; the underside is left
// out. The wall height must be above 0 because v divides by it, which WallMesh checks first.
void TrackGeometry::AppendWallSide(GeomMesh& m, int side) const {
  const float inner = width_ * 0.5f + kWallMargin;
  const float outer = inner + kWallThickness;
  const size_t n = samples_.size();
  std::vector<glm::vec3> ib(n), it(n), ob(n), ot(n), inN(n), outN(n), topN(n);
  std::vector<float> v(n);
  for (size_t i = 0; i < n; ++i) {
    const TrackSample& s = samples_[i];
    ib[i] = s.pos + s.right * (side * inner);
    ob[i] = s.pos + s.right * (side * outer);
    it[i] = ib[i] + s.normal * wallHeight_;
    ot[i] = ob[i] + s.normal * wallHeight_;
    inN[i] = s.right * static_cast<float>(-side);  // the inner face looks at the road
    outN[i] = -inN[i];
    topN[i] = s.normal;
    v[i] = s.s / wallHeight_;
  }
  AppendStrip(m, ib, it, inN, v);
  AppendStrip(m, it, ot, topN, v);
  AppendStrip(m, ot, ob, outN, v);
}

GeomMesh TrackGeometry::WallMesh() const {
  GeomMesh m;
  if (wallHeight_ <= 0.0f) return m;
  AppendWallSide(m, -1);
  AppendWallSide(m, 1);
  if (!closed_)
    for (const WallSegment& w : WallSegments())
      if (w.side == 0) AppendBox(m, w);
  return m;
}

namespace {
// Calls f(first, last) for each run of consecutive sample indices that `keep` accepts.
template <class Keep, class F>
void ForRuns(size_t n, Keep&& keep, F&& f) {
  // Both ends passed to f are included. A lone accepted sample is skipped, as a strip needs two:
  // accepting 2, 3, 4 and 7 calls f(2, 4) and nothing else.
  size_t i = 0;
  while (i < n) {
    while (i < n && !keep(i)) ++i;
    size_t j = i;
    while (j < n && keep(j)) ++j;
    if (j > i + 1) f(i, j - 1);
    i = j;
  }
}
constexpr float kTunnelHeight = 7.0f;
constexpr float kPierEvery = 24.0f;
}  // namespace

GeomMesh TrackGeometry::SkirtMesh(float groundY) const {
  GeomMesh m;
  const float reach = width_ * 0.5f + kWallMargin + kWallThickness;
  const size_t n = samples_.size();
  auto keep = [&](size_t i) {
    // No bank where the road is practically on the ground, nor under a bridge, where FeatureMesh
    // puts piers.
    return samples_[i].pos.y - groundY > 0.2f && !InFeature(samples_[i].s, TrackFeature::Kind::Bridge);
  };
  for (int side : {-1, 1}) {
    ForRuns(n, keep, [&](size_t a, size_t b) {
      std::vector<glm::vec3> top, bottom, normals;
      std::vector<float> v;
      for (size_t i = a; i <= b; ++i) {
        const TrackSample& s = samples_[i];
        const glm::vec3 edge = s.pos + s.right * (side * reach);
        // The slope runs out horizontally even where the road is banked.
        glm::vec3 out(s.right.x, 0.0f, s.right.z);
        out = glm::length(out) > 1e-4f ? glm::normalize(out) * static_cast<float>(side) : glm::vec3(0);
        const float drop = edge.y - groundY;
        // A 1:1.5 bank reads as an embankment, not a cliff.
        top.push_back(edge);
        // The foot lies 1.5 times the drop further out: an edge 4 m up has its foot 6 m away. The
        // normal below is perpendicular to that slope.
        bottom.push_back(glm::vec3(edge.x, groundY, edge.z) + out * (drop * 1.5f));
        normals.push_back(glm::normalize(out + glm::vec3(0, 1.5f, 0)));
        v.push_back(s.s / 8.0f);
      }
      AppendStrip(m, top, bottom, normals, v);
    });
  }
  return m;
}

GeomMesh TrackGeometry::FeatureMesh(float groundY) const {
  GeomMesh m;
  const float reach = width_ * 0.5f + kWallMargin + kWallThickness;
  const size_t n = samples_.size();
  ForRuns(n, [&](size_t i) { return InFeature(samples_[i].s, TrackFeature::Kind::Tunnel); }, [&](size_t a, size_t b) {
    std::vector<glm::vec3> l, r, lt, rt, up, down, inL, inR;
    std::vector<float> v;
    for (size_t i = a; i <= b; ++i) {
      const TrackSample& s = samples_[i];
      // Tunnel sides begin at the top of the track walls, flush with their outer faces, so the
      // walls form the lower part of the tunnel.
      l.push_back(s.pos - s.right * reach + s.normal * wallHeight_);
      r.push_back(s.pos + s.right * reach + s.normal * wallHeight_);
      lt.push_back(s.pos - s.right * reach + s.normal * kTunnelHeight);
      rt.push_back(s.pos + s.right * reach + s.normal * kTunnelHeight);
      up.push_back(s.normal);
      down.push_back(-s.normal);
      inL.push_back(s.right);
      inR.push_back(-s.right);
      v.push_back(s.s / 6.0f);
    }
    AppendStrip(m, l, lt, inL, v);   // side walls up to the roof, facing the road
    AppendStrip(m, r, rt, inR, v);
    AppendStrip(m, lt, l, inR, v);   // and their outsides, seen on the approach
    AppendStrip(m, rt, r, inL, v);
    AppendStrip(m, lt, rt, down, v);  // ceiling seen from below
    std::vector<glm::vec3> lt2(lt), rt2(rt);
    for (size_t k = 0; k < lt2.size(); ++k) {
      // The outer roof lies 1 m above the ceiling, so the two surfaces do not share a plane.
      lt2[k] += up[k] * 1.0f;
      rt2[k] += up[k] * 1.0f;
    }
    AppendStrip(m, rt2, lt2, up, v);  // roof top seen from the chase camera above
  });
  for (const TrackFeature& f : features_) {
    if (f.kind != TrackFeature::Kind::Bridge) continue;
    // Starts half a gap in, so piers keep clear of the bridge ends. A bridge from 100 to 160 m
    // gets them at 112 and 136 m.
    for (float s = f.from + kPierEvery * 0.5f; s < f.to; s += kPierEvery) {
      const TrackSample t = SampleAt(s);
      const float top = t.pos.y - 0.4f;
      // Near the ground there is no room for a pier, and the beam is left out with it.
      if (top - groundY < 0.5f) continue;
      for (float side : {-1.0f, 1.0f}) {
        WallSegment pier;
        // Set in by 1 m, with a half width of 0.9 m, so a pier stays under the deck on a level
        // road.
        const glm::vec3 base = t.pos + t.right * (side * (reach - 1.0f));
        pier.center = glm::vec3(base.x, (top + groundY) * 0.5f, base.z);
        pier.halfExtents = glm::vec3(0.9f, (top - groundY) * 0.5f, 0.9f);
        // The tangent is flattened so that piers stand upright on a slope.
        pier.rotation = Basis(glm::vec3(t.tangent.x, 0.0f, t.tangent.z), glm::vec3(0, 1, 0));
        AppendBox(m, pier);
      }
      // A deck beam across, under the road.
      WallSegment beam;
      // The beam spans 0.4 to 1.2 m below the centre line, so its top is level with the pier tops.
      beam.center = t.pos - glm::vec3(0, 0.8f, 0);
      beam.halfExtents = glm::vec3(reach, 0.4f, 1.0f);
      beam.rotation = Basis(glm::vec3(t.tangent.x, 0.0f, t.tangent.z), glm::vec3(0, 1, 0));
      AppendBox(m, beam);
    }
  }
  return m;
}

GroundRect TrackGeometry::Ground(float margin) const {
  GroundRect g;
  g.min = glm::vec2(std::numeric_limits<float>::infinity());
  // Starts inside out, so the first point sets both corners.
  g.max = -g.min;
  g.y = std::numeric_limits<float>::infinity();
  const float reach = width_ * 0.5f + kWallMargin + kWallThickness;
  for (const TrackSample& s : samples_) {
    // Both edges are measured because banking lowers one of them below the centre line. The result
    // y is the lowest edge, and the margin widens the rectangle without changing it.
    for (float side : {-1.0f, 1.0f}) {
      const glm::vec3 p = s.pos + s.right * (side * reach);
      g.min = glm::min(g.min, glm::vec2(p.x, p.z));
      g.max = glm::max(g.max, glm::vec2(p.x, p.z));
      g.y = std::min(g.y, p.y);
    }
  }
  g.min -= glm::vec2(margin);
  g.max += glm::vec2(margin);
  return g;
}

Placement TrackGeometry::PlaceAlong(float s, float lateral) const {
  const TrackSample t = SampleAt(s);
  return {t.pos + t.right * lateral, Basis(t.tangent, t.normal)};
}

std::vector<float> TrackGeometry::EvenStations(int n) const {
  std::vector<float> out;
  if (n <= 0) return out;
  out.reserve(n);
  // A loop divides by n, since a station at the full length would repeat the first: 4 on 400 m lie
  // at 0, 100, 200 and 300. An open road includes both ends, so 5 on 400 m reach 400. A single
  // station goes to 0, which also avoids dividing by n - 1 = 0.
  if (closed_ || n == 1) {
    for (int i = 0; i < n; ++i) out.push_back(length_ * static_cast<float>(i) / static_cast<float>(n));
  } else {
    for (int i = 0; i < n; ++i) out.push_back(length_ * static_cast<float>(i) / static_cast<float>(n - 1));
  }
  return out;
}

}  // namespace brim
