#!/usr/bin/env python3
"""Track authoring tool: a few control points in, a track file out.

    tools/trackgen.py SOURCE.json [-o content/tracks/NAME.json] [--rows N]

A source names the road by its corners and heights:

    {"name": "Quay Loop", "setting": "harbor", "closed": true, "width": 14, "banking": 8,
     "controls": [[x, z, height], ...],
     "features": [{"kind": "tunnel" | "bridge", "from": i, "to": j},   # control indices
                  {"kind": "jump", "at": i}]}                          # a kicker at control i

and the tool writes what the game reads: a smooth centre line sampled every few metres (the
heights eased between the controls, so each control is a crest or a dip and slopes stay
drivable), the features in metres along the road, route checkpoints spaced no more than
CHECKPOINT_GAP apart and clear of the start grid, and a racing line that takes the inside of
each corner. It refuses a road that crosses itself, runs into itself, turns tighter than half
its width or climbs steeper than MAX_GRADE, and says where.

Only the Python 3 standard library is used.
"""
import argparse
import json
import math
import sys

SPACING = 6.0            # metres between written centre-line points
CHECKPOINT_GAP = 240.0   # target distance between checkpoints (the game allows 600 m)
MIN_RADIUS = 14.0        # metres; tighter than this is a hairpin the cars crawl round
MAX_GRADE = 0.16         # rise over run anywhere on the road
KICKER_RISE, KICKER_UP, KICKER_DOWN = 1.2, 18.0, 30.0  # a jump's lip: height, run up, run down
GRID_GAP, GRID_SPACING, CAR_LENGTH = 6.0, 9.0, 4.6     # as the level builder lays the grid
START_CLEAR, FINISH_BACK = 10.0, 38.0
LINE_MARGIN = 2.2        # the racing line keeps this far from the edge


class TrackProblem(Exception):
    pass


def _catmull(p0, p1, p2, p3, u):
    """Centripetal Catmull-Rom point between p1 and p2 (2D)."""
    def tj(ti, a, b):
        return ti + max(math.dist(a, b), 1e-6) ** 0.5
    t0 = 0.0
    t1 = tj(t0, p0, p1)
    t2 = tj(t1, p1, p2)
    t3 = tj(t2, p2, p3)
    t = t1 + (t2 - t1) * u

    def lerp(a, b, ta, tb):
        w = (t - ta) / (tb - ta)
        return (a[0] + (b[0] - a[0]) * w, a[1] + (b[1] - a[1]) * w)
    a1 = lerp(p0, p1, t0, t1)
    a2 = lerp(p1, p2, t1, t2)
    a3 = lerp(p2, p3, t2, t3)
    b1 = lerp(a1, a2, t0, t2)
    b2 = lerp(a2, a3, t1, t3)
    return lerp(b1, b2, t1, t2)


def centre_line(controls, closed):
    """Dense (x, z) points along the spline and the index of each control among them."""
    xz = [(c[0], c[1]) for c in controls]
    n = len(xz)
    segs = n if closed else n - 1
    out, at = [], []
    for i in range(segs):
        p1, p2 = xz[i], xz[(i + 1) % n]
        if closed:
            p0, p3 = xz[(i - 1) % n], xz[(i + 2) % n]
        else:
            p0 = xz[i - 1] if i > 0 else (2 * p1[0] - p2[0], 2 * p1[1] - p2[1])
            p3 = xz[i + 2] if i + 2 < n else (2 * p2[0] - p1[0], 2 * p2[1] - p1[1])
        steps = max(8, int(math.dist(p1, p2) / 0.5))
        at.append(len(out))
        for k in range(steps):
            out.append(_catmull(p0, p1, p2, p3, k / steps))
    if closed:
        at_end = len(out)
        out.append(out[0])
    else:
        at.append(len(out))
        out.append(xz[-1])
        at_end = None
    return out, at, at_end


def resample(dense, spacing):
    cum = [0.0]
    for a, b in zip(dense, dense[1:]):
        cum.append(cum[-1] + math.dist(a, b))
    total = cum[-1]
    count = max(3, round(total / spacing))
    ds = total / count
    pts, j = [], 0
    for i in range(count + 1):
        s = min(i * ds, total)
        while j + 2 < len(cum) and cum[j + 1] < s:
            j += 1
        span = cum[j + 1] - cum[j]
        f = (s - cum[j]) / span if span > 0 else 0.0
        a, b = dense[j], dense[j + 1]
        pts.append((a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f))
    return pts, ds, total, cum


def _ease(a, b, f):
    f = 0.5 - 0.5 * math.cos(math.pi * f)
    return a + (b - a) * f


def heights(ss, control_s, control_h, closed, total):
    """Height at each arc length: eased from control to control (flat at each control)."""
    ks = list(control_s)
    hs = list(control_h)
    if closed:
        ks.append(total)
        hs.append(hs[0])
    out = []
    for s in ss:
        k = 0
        while k + 2 < len(ks) and ks[k + 1] < s:
            k += 1
        span = ks[k + 1] - ks[k]
        f = min(max((s - ks[k]) / span, 0.0), 1.0) if span > 0 else 0.0
        out.append(_ease(hs[k], hs[k + 1], f))
    return out


def kicker(d):
    """Extra height d metres from a jump's start: a lip, then the landing slope."""
    if d < 0 or d > KICKER_UP + KICKER_DOWN:
        return 0.0
    if d <= KICKER_UP:
        return KICKER_RISE * (d / KICKER_UP) ** 1.5
    return _ease(KICKER_RISE, 0.0, (d - KICKER_UP) / KICKER_DOWN)


def curvature(pts, closed):
    n = len(pts)
    out = [0.0] * n
    for i in range(n):
        if closed:
            a, b, c = pts[(i - 1) % (n - 1)], pts[i % (n - 1)], pts[(i + 1) % (n - 1)]
        else:
            if i == 0 or i == n - 1:
                continue
            a, b, c = pts[i - 1], pts[i], pts[i + 1]
        ab, bc, ac = math.dist(a, b), math.dist(b, c), math.dist(a, c)
        cross = (b[0] - a[0]) * (c[1] - b[1]) - (b[1] - a[1]) * (c[0] - b[0])
        den = ab * bc * ac
        # The game measures x across and z along; a left turn (counter-clockwise from
        # above, y up) is positive there, which is negative in this (x, z) cross product.
        out[i] = -2.0 * cross / den if den > 1e-9 else 0.0
    if not closed and n > 2:
        out[0], out[-1] = out[1], out[-2]
    return out


def _segments_cross(a, b, c, d):
    def orient(p, q, r):
        return (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0])
    o1, o2, o3, o4 = orient(a, b, c), orient(a, b, d), orient(c, d, a), orient(c, d, b)
    return (o1 > 0) != (o2 > 0) and (o3 > 0) != (o4 > 0) and o1 * o2 < 0 and o3 * o4 < 0


def check(pts, ys, ds, total, width, closed):
    n = len(pts)
    unique = n - 1 if closed else n
    cell = max(width * 2.5, 20.0)
    grid = {}
    for i in range(unique):
        grid.setdefault((int(pts[i][0] // cell), int(pts[i][1] // cell)), []).append(i)
    need = width + 2 * (0.3 + 0.5) + 1.0
    min_arc = math.pi * 0.5 * need + 2 * ds
    for i in range(unique):
        cx, cz = int(pts[i][0] // cell), int(pts[i][1] // cell)
        for gx in (cx - 1, cx, cx + 1):
            for gz in (cz - 1, cz, cz + 1):
                for k in grid.get((gx, gz), ()):
                    if k <= i:
                        continue
                    arc = (k - i) * ds
                    if closed:
                        arc = min(arc, total - arc)
                    if arc <= min_arc:
                        continue
                    if k + 1 < n and i + 1 < n and _segments_cross(pts[i], pts[i + 1], pts[k], pts[k + 1]):
                        raise TrackProblem("the road crosses itself near (%.0f, %.0f), %.0f m and %.0f m along"
                                           % (pts[i][0], pts[i][1], i * ds, k * ds))
                    if math.dist(pts[i], pts[k]) < need:
                        raise TrackProblem("the road runs into itself near (%.0f, %.0f): %.0f m and %.0f m along "
                                           "are %.1f m apart, need %.1f m"
                                           % (pts[i][0], pts[i][1], i * ds, k * ds, math.dist(pts[i], pts[k]), need))
    k = curvature(pts, closed)
    # Corners are judged on a finer sampling, as the game samples the road.
    fine, fds, _, _ = resample(pts, 2.0)
    kf = curvature(fine, closed)
    worst = max(range(len(fine)), key=lambda i: abs(kf[i]))
    if abs(kf[worst]) * max(width * 0.5 + 4.0, MIN_RADIUS) > 1.0:
        raise TrackProblem("the corner %.0f m along has a radius of %.1f m, too tight for a %.0f m road"
                           % (worst * fds, 1.0 / abs(kf[worst]), width))
    for i in range(n - 1):
        grade = abs(ys[i + 1] - ys[i]) / ds
        if grade > MAX_GRADE:
            raise TrackProblem("the road %.0f m along climbs %.0f%%, more than %.0f%%"
                               % (i * ds, grade * 100, MAX_GRADE * 100))
    return k


def checkpoints(total, closed, rows):
    grid_depth = GRID_GAP + (rows - 1) * GRID_SPACING + CAR_LENGTH
    if closed:
        first, last = 5.0, total - grid_depth - START_CLEAR
    else:
        start = grid_depth + START_CLEAR
        first, last = start + 5.0, total - FINISH_BACK
    count = max(2, math.ceil((last - first) / CHECKPOINT_GAP) + 1)
    return [round(first + (last - first) * i / (count - 1), 1) for i in range(count)]


def racing_line(k, ds, width, closed, step=16.0):
    """Offsets (right positive) that lean to the inside of each corner, eased over ~60 m."""
    n = len(k)
    half = width * 0.5 - LINE_MARGIN
    raw = [-math.copysign(min(1.0, abs(c) * 60.0), c) * half * 0.7 for c in k]
    reach = max(1, int(30.0 / ds))
    smooth = []
    for i in range(n):
        acc, wsum = 0.0, 0.0
        for j in range(-reach, reach + 1):
            idx = i + j
            if closed:
                idx %= (n - 1)
            elif idx < 0 or idx >= n:
                continue
            w = 1.0 - abs(j) / (reach + 1)
            acc += raw[idx] * w
            wsum += w
        smooth.append(max(-half, min(half, acc / wsum)))
    every = max(1, int(step / ds))
    keys = [[round(i * ds, 1), round(smooth[i], 2)] for i in range(0, n - (1 if closed else 0), every)]
    return keys


def build(src, rows=3):
    controls = src["controls"]
    closed = bool(src["closed"])
    width = float(src.get("width", 14))
    if len(controls) < 3:
        raise TrackProblem("needs at least 3 control points")
    dense, at, at_end = centre_line(controls, closed)
    pts, ds, total, cum = resample(dense, SPACING)
    control_s = [cum[i] for i in at]
    if not closed:
        control_s[-1] = total
    control_h = [float(c[2]) if len(c) > 2 else 0.0 for c in controls]
    ss = [i * ds for i in range(len(pts))]
    ys = heights(ss, control_s, control_h, closed, total)
    feats = []
    for f in src.get("features", []):
        kind = f["kind"]
        if kind == "jump":
            s0 = control_s[f["at"]]
            ys = [y + kicker(s - s0) for y, s in zip(ys, ss)]
            feats.append({"kind": "jump", "from": round(s0, 1), "to": round(min(s0 + KICKER_UP + KICKER_DOWN, total), 1)})
        elif kind in ("tunnel", "bridge"):
            a = control_s[f["from"]]
            b = control_s[f["to"]] if f["to"] < len(control_s) else total
            feats.append({"kind": kind, "from": round(a, 1), "to": round(min(b, total), 1)})
        else:
            raise TrackProblem("feature kind '%s' is not tunnel, bridge or jump" % kind)
    k = check(pts, ys, ds, total, width, closed)
    points = [[round(p[0], 2), round(y, 2), round(p[1], 2)] for p, y in zip(pts, ys)]
    if closed:
        points.pop()  # the game closes the loop itself
    out = {"name": src["name"], "closed": closed, "width": width, "banking": float(src.get("banking", 6)),
           "sampleSpacing": 2.0}
    if "setting" in src:
        out["setting"] = src["setting"]
    out["features"] = feats
    out["checkpoints"] = checkpoints(total, closed, rows)
    out["racingLine"] = racing_line(k, ds, width, closed)
    out["points"] = points
    return out, total


def dump(track):
    """Compact JSON, one point per line, so a diff of a track stays readable."""
    head = {k: v for k, v in track.items() if k not in ("points", "racingLine", "checkpoints", "features")}
    lines = ["{"]
    for k, v in head.items():
        lines.append("  %s: %s," % (json.dumps(k), json.dumps(v)))
    lines.append('  "features": %s,' % json.dumps(track["features"]))
    lines.append('  "checkpoints": %s,' % json.dumps(track["checkpoints"]))
    lines.append('  "racingLine": [%s],' % ", ".join(json.dumps(p) for p in track["racingLine"]))
    lines.append('  "points": [')
    lines.append(",\n".join("    " + json.dumps(p) for p in track["points"]))
    lines.append("  ]")
    lines.append("}")
    return "\n".join(lines) + "\n"


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("source")
    ap.add_argument("-o", "--output")
    ap.add_argument("--rows", type=int, default=3, help="grid rows the checkpoints must stay clear of")
    a = ap.parse_args(argv)
    with open(a.source) as f:
        src = json.load(f)
    try:
        track, total = build(src, a.rows)
    except TrackProblem as e:
        print("%s: %s" % (a.source, e), file=sys.stderr)
        return 1
    text = dump(track)
    if a.output:
        with open(a.output, "w") as f:
            f.write(text)
        print("%s: %.0f m, %d checkpoints -> %s" % (src["name"], total, len(track["checkpoints"]), a.output))
    else:
        sys.stdout.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
