#!/usr/bin/env python3
"""Chapters 2 to 5 of the career, from their tables to the game's content.

    tools/career.py            # track sources -> tracks, levels, race scene lists, menu buttons
    tools/career.py --new-sources   # also (re)draft missing track sources from each race's style

The chapters are data: CHAPTERS below names each chapter's setting, look and opponents, and
each race's name, kind and road style. A race's road is a small source file of control points
in tools/tracks/ (edit it by hand to reshape a road, then run this again); --new-sources drafts
one from the race's style with a fixed seed, so a draft is the same every time. Track files are
made by tools/trackgen.py. Only the Python 3 standard library is used.
"""
import argparse
import json
import math
import os
import random
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import trackgen  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CONTENT = os.path.join(ROOT, "content")
SOURCES = os.path.join(ROOT, "tools", "tracks")

KIND_LABEL = {"Sprint": "SPRINT", "Timetrial": "TIME TRIAL", "Circuit": "CIRCUIT", "Elimination": "ELIMINATION",
              "Boss": "BOSS", "CheckpointRush": "CHECKPOINT RUSH", "DragRace": "DRAG RACE",
              "DriftChallenge": "DRIFT CHALLENGE", "HighwayChase": "HIGHWAY CHASE"}

CARS = {"IronMule": "Iron Mule", "Copperhead": "Copperhead", "AlleyCat": "Alley Cat",
        "BlacktopBruiser": "Blacktop Bruiser", "StreetWraith": "Street Wraith", "DuneReaver": "Dune Reaver",
        "VoltlineR": "Voltline R", "Hellcharger": "Hellcharger", "NeonPhantom": "Neon Phantom",
        "MidnightReaper": "Midnight Reaper"}

# Road styles: closed loops or open roads, their size, width, bank and relief.
STYLES = {
    "loop": dict(closed=True, length=1700, width=15, banking=9),
    "bigloop": dict(closed=True, length=2500, width=16, banking=10),
    "tight": dict(closed=True, length=1000, width=16, banking=6, wiggle=0.36),
    "road": dict(closed=False, length=2300, width=15, banking=9),
    "highway": dict(closed=False, length=3300, width=20, banking=7, gentle=True),
    "strip": dict(closed=False, length=900, width=18, banking=0, straight=True),
}

# Each chapter's rivals: `speed` is their top speed from the first race to the ninth (km/h on
# Medium; the difficulty scales it) and `boss` the boss's. `grip` is the grip they corner with,
# the same for every car they drive (their car's tyre grip x the share of it they use), and
# `boss_grip` the boss's; the starting car's tyres hold 1.2. `chase` is the highway chase: the
# target's speed as a share of the chapter's pace, the traffic's count and speed (km/h).
# `rush` is the checkpoint rush's clock: seconds at the start and the speed (km/h) at which
# each checkpoint's bonus covers the road to the next. A race may add a fourth item to its
# name, kind and road style: a change to its rivals' grip where its road favours them.
CHAPTERS = [
    dict(
        number=2, setting="neon", title="NEON UNDERGROUND",
        look=dict(roadColor="#1A1A26", wallColor="#19E3FF", groundColor="#10121C"),
        weather=["Night", "Night", "Rain", "Night", "Fog", "Night", "Night", "Rain", "Night", "Night"],
        relief=5.0, features=("tunnel",), speed=(122, 148), boss=166, pay=1.6,
        grip=0.74, boss_grip=0.76, chase=(0.86, 9, 60), rush=(12, 88),
        drivers=["Volt", "Neve", "Sable", "Pixel", "Onyx"],
        cars=["Copperhead", "AlleyCat", "BlacktopBruiser", "StreetWraith"], boss_car="NeonPhantom", boss_name="Lux",
        races=[("Subway Sprint", "Sprint", "road"), ("Glow Ring Circuit", "Circuit", "loop"),
               ("Tunnel Time Trial", "Timetrial", "loop"), ("Arcade Elimination", "Elimination", "loop"),
               ("Pixel Plaza Drift", "DriftChallenge", "tight"), ("Metro Checkpoint Rush", "CheckpointRush", "road"),
               ("Underpass Drag", "DragRace", "strip"), ("Skyline Expressway Chase", "HighwayChase", "highway"),
               ("Laser Loop", "Circuit", "bigloop"), ("Neon Crown Duel", "Boss", "bigloop")]),
    dict(
        number=3, setting="desert", title="DESERT RUN",
        look=dict(roadColor="#4A4038", wallColor="#E08A2E", groundColor="#B8925A"),
        weather=["Day", "Day", "Dusk", "Day", "Day", "Dusk", "Day", "Dusk", "Day", "Dusk"],
        relief=16.0, features=("jump",), speed=(132, 158), boss=168, pay=2.4,
        grip=0.70, boss_grip=0.60, chase=(0.86, 10, 66), rush=(12, 84),
        drivers=["Dusty", "Mesa", "Rattler", "Cinder", "Drift"],
        cars=["BlacktopBruiser", "DuneReaver", "StreetWraith", "Copperhead"], boss_car="Hellcharger", boss_name="Scorpion",
        races=[("Canyon Sprint", "Sprint", "road"), ("Mirage Time Trial", "Timetrial", "road"),
               ("Salt Flat Drag", "DragRace", "strip"), ("Dune Ring Circuit", "Circuit", "loop"),
               ("Route 66 Chase", "HighwayChase", "highway"), ("Mesa Elimination", "Elimination", "loop", -0.04),
               ("Oasis Checkpoint Rush", "CheckpointRush", "road"), ("Sandpit Drift", "DriftChallenge", "tight"),
               ("Dry Lake Sprint", "Sprint", "road", -0.12), ("Sun King Showdown", "Boss", "bigloop")]),
    dict(
        number=4, setting="industrial", title="IRON HIGHWAY",
        look=dict(roadColor="#2C2E33", wallColor="#D9C21E", groundColor="#3A3C3A"),
        weather=["Overcast", "Rain", "Fog", "Overcast", "Rain", "Dusk", "Fog", "Night", "Rain", "Night"],
        relief=9.0, features=("bridge",), speed=(146, 174), boss=184, pay=3.4,
        grip=0.74, boss_grip=0.68, chase=(0.86, 10, 70), rush=(13, 76),
        drivers=["Rivet", "Forge", "Slag", "Piston", "Ingot"],
        cars=["StreetWraith", "VoltlineR", "DuneReaver", "BlacktopBruiser"], boss_car="VoltlineR", boss_name="Foreman",
        races=[("Steelworks Chase", "HighwayChase", "highway"), ("Foundry Circuit", "Circuit", "loop"),
               ("Railyard Sprint", "Sprint", "road"), ("Refinery Drag", "DragRace", "strip"),
               ("Smelter Elimination", "Elimination", "loop"), ("Crane Yard Time Trial", "Timetrial", "loop"),
               ("Dockside Checkpoint Rush", "CheckpointRush", "road", -0.04), ("Container Drift", "DriftChallenge", "tight"),
               ("Overpass Chase", "HighwayChase", "highway"), ("Iron Boss Run", "Boss", "bigloop")]),
    dict(
        number=5, setting="mountain", title="REAPER'S CROWN",
        look=dict(roadColor="#24242C", wallColor="#C0102A", groundColor="#2A3326"),
        weather=["Dusk", "Night", "Fog", "Night", "Rain", "Dusk", "Night", "Fog", "Night", "Night"],
        relief=22.0, features=("tunnel", "bridge"), speed=(154, 184), boss=192, pay=4.6,
        grip=0.76, boss_grip=0.70, chase=(0.86, 11, 72), rush=(14, 72),
        drivers=["Wraith", "Omen", "Hex", "Grim", "Vesper"],
        cars=["VoltlineR", "Hellcharger", "NeonPhantom", "StreetWraith"], boss_car="MidnightReaper", boss_name="Reaper",
        races=[("Switchback Sprint", "Sprint", "road"), ("Pine Ridge Circuit", "Circuit", "loop"),
               ("Hairpin Drift", "DriftChallenge", "tight"), ("Summit Time Trial", "Timetrial", "road"),
               ("Cliffside Elimination", "Elimination", "loop"), ("Pass Checkpoint Rush", "CheckpointRush", "road"),
               ("Glacier Drag", "DragRace", "strip"), ("Crown Road Chase", "HighwayChase", "highway"),
               ("Valley Loop", "Circuit", "bigloop"), ("Reaper's Crown", "Boss", "bigloop")]),
]

# Chapter 1's purses, race by race; later chapters scale them by their "pay".
CHAPTER1_CASH = [500, 750, 1000, 1250, 1600, 1800, 2000, 2400, 2700, 4000]
CHAPTER1_TOKENS = [5, 6, 8, 10, 12, 14, 16, 18, 20, 30]
LAPS = {"Circuit": 2, "Elimination": 3, "DriftChallenge": 2, "Boss": 2, "Timetrial": 1}
# Kinds that ask more of the player than a plain race get gentler rivals: an elimination
# starts the player at the back of a bigger field, and a drift's rivals slide (and lose grip)
# through the corners the score is made in.
KIND_SPEED = {"Elimination": -6}
KIND_GRIP = {"DriftChallenge": -0.18, "Elimination": -0.04}


def slug(name):
    return "".join(ch if ch.isalnum() else "_" for ch in name.lower()).strip("_").replace("__", "_")


# --- drafting control points --------------------------------------------------------------

def _limit_grades(hs, ss, closed, grade=0.085):
    """Keeps neighbouring control heights within reach of each other (eased slopes stay drivable)."""
    for _ in range(6):
        n = len(hs)
        for i in range(n - (0 if closed else 1)):
            j = (i + 1) % n
            span = (ss[j] - ss[i]) if j > i else (ss[j] + ss[-1] - ss[i]) if closed else 1
            span = abs(span) if span else 1
            lim = grade * span
            if hs[j] - hs[i] > lim:
                hs[j] = hs[i] + lim
            elif hs[i] - hs[j] > lim:
                hs[j] = hs[i] - lim
    return hs


def draft_controls(style, relief, rng):
    st = STYLES[style]
    if st.get("straight"):
        n = 6
        length = st["length"]
        xs = [i * length / (n - 1) for i in range(n)]
        return [[0.0, -x, rng.uniform(-1, 1) * relief * 0.25 if 0 < i < n - 1 else 0.0] for i, x in enumerate(xs)]
    if st["closed"]:
        n = rng.randint(9, 12)
        r0 = st["length"] / (2 * math.pi) * 0.93
        wig = st.get("wiggle", 0.28)
        pts = []
        for i in range(n):
            a = 2 * math.pi * (i + rng.uniform(-0.2, 0.2)) / n
            r = r0 * (1 + rng.uniform(-wig, wig))
            pts.append([r * math.cos(a), r * math.sin(a)])
    else:
        seg = 170.0 if st.get("gentle") else 135.0
        n = max(6, int(st["length"] / seg))
        turn = 0.45 if st.get("gentle") else 0.95
        heading = rng.uniform(0, 2 * math.pi)
        pts = [[0.0, 0.0]]
        for i in range(n - 1):
            heading += rng.uniform(-turn, turn)
            d = seg * rng.uniform(0.8, 1.2)
            x, z = pts[-1]
            pts.append([x + d * math.cos(heading), z + d * math.sin(heading)])
    ss = [0.0]
    for a, b in zip(pts, pts[1:]):
        ss.append(ss[-1] + math.dist(a, b))
    if st["closed"]:
        ss.append(ss[-1] + math.dist(pts[-1], pts[0]))
    hs = [rng.uniform(-relief, relief) for _ in pts]
    hs[0] = 0.0
    if not st["closed"]:
        hs[1] = hs[0]  # a level start grid
    hs = _limit_grades(hs, ss, st["closed"])
    return [[round(p[0], 1), round(p[1], 1), round(h, 1)] for p, h in zip(pts, hs)]


def draft_source(race_name, setting, style, relief, features, seed):
    st = STYLES[style]
    for attempt in range(200):
        rng = random.Random(seed * 1000 + attempt)
        controls = draft_controls(style, relief, rng)
        feats = []
        n = len(controls)
        if not st.get("straight") and n >= 8:
            for kind in features:
                if kind == "jump":
                    if st.get("gentle"):
                        continue  # no kickers at highway speed
                    at = rng.randint(3, n - 3)
                    feats.append({"kind": "jump", "at": at})
                else:
                    a = rng.randint(2, n - 4)
                    feats.append({"kind": kind, "from": a, "to": a + 1})
                    if kind == "bridge":
                        # A bridge spans a valley: lift its deck over the road around it.
                        top = max(c[2] for c in controls) + 4.0
                        for k in (a, a + 1):
                            controls[k][2] = round(top, 1)
        src = {"name": race_name, "setting": setting, "closed": st["closed"], "width": st["width"],
               "banking": st["banking"], "controls": controls, "features": feats}
        try:
            trackgen.build(src, rows=3)
        except trackgen.TrackProblem:
            continue
        return src
    raise SystemExit("no drivable draft for %s" % race_name)


# --- content ----------------------------------------------------------------------------

def car_grips():
    with open(os.path.join(CONTENT, "cars", "catalogue.json")) as f:
        return {c["id"]: c["physics"]["grip"] for c in json.load(f)["cars"]}


GRIPS = car_grips()


def corner_share(car, grip):
    """The share of a car's tyre grip that makes it corner with `grip`."""
    return round(min(0.98, max(0.3, grip / GRIPS[car])), 2)


def opponents_for(ch, race_index, kind, rng, race_grip=0.0):
    lo, hi = ch["speed"]
    step = (hi - lo) * race_index / 9.0
    count = 5 if kind == "Elimination" else 4
    lanes = [(-0.75, 0), (0.75, 0), (-0.75, 1), (0.75, 1), (-0.75, 2)]
    player = (0.75, 2) if count == 4 else (0.75, 2)
    if kind == "Elimination":
        player = (0.0, 3)
    out = []
    drivers = ch["drivers"]
    for i in range(count):
        grip = ch["grip"] + KIND_GRIP.get(kind, 0.0) + race_grip
        if kind == "Boss" and i == 0:
            name, car, speed, grip = ch["boss_name"], ch["boss_car"], ch["boss"], ch["boss_grip"]
        else:
            name = drivers[(race_index + i) % len(drivers)]
            car = ch["cars"][(race_index + i) % len(ch["cars"])]
            speed = round(lo + step + KIND_SPEED.get(kind, 0) - i * 4 + rng.uniform(-3, 3))
            if kind == "HighwayChase" and i == 0:
                # The one being chased runs from the chapter's pace, not at its top.
                speed = round((lo + step) * ch["chase"][0])
        lane, row = lanes[i]
        out.append(dict(name=name, car=car, speed=speed, lane=lane, row=row, grip=corner_share(car, grip)))
    return out, player


def level_json(ch, race_index, overall, name, kind, track_file, length, grip=0.0):
    rng = random.Random(overall)
    opp, player = ([], (0.0, 0)) if kind == "Timetrial" else opponents_for(ch, race_index, kind, rng, grip)
    # Purses climb along the chapter as chapter 1's do, scaled by the chapter.
    cash = int(round(CHAPTER1_CASH[race_index] * ch["pay"] / 50.0) * 50)
    tokens = int(round(CHAPTER1_TOKENS[race_index] * ch["pay"]))
    builder = {
        "type": "LevelBuilder",
        "track": track_file,
        "checkpointCount": 8,
        "playerLane": player[0],
        "playerRow": player[1],
        "opponents": [{"name": "%s + %s" % (o["name"], CARS[o["car"]]),
                       "car": {"prefab": "prefabs/cars/%s.json" % o["car"]},
                       "topSpeed": o["speed"], "cornerGrip": o["grip"], "lane": o["lane"], "row": o["row"]}
                      for o in opp],
    }
    if kind == "CheckpointRush":
        builder["checkpointMarkers"] = True
    builder.update(ch["look"])
    laps = LAPS.get(kind, 1)
    # The starting car laps these roads at about 24 m/s; the allowance leaves it room on Medium.
    trial_minutes = round(length * laps / 24.0 * 1.18 / 60.0, 2) if kind == "Timetrial" else 1.0
    model = {
        "type": "LevelModel",
        "chapter": "Chapter%d" % ch["number"],
        "leveltype": kind,
        "weather": ch["weather"][race_index],
        "cash": cash,
        "tokens": tokens,
        "isonlyOneAiCar": False,
        "aiName": [o["name"] for o in opp],
        "aiVehicleName": [CARS[o["car"]] for o in opp],
        "aiPoints": [str(800 + ch["number"] * 400 + o["speed"] * 4) for o in opp],
        "bossPrefab": {"prefab": "prefabs/cars/%s.json" % ch["boss_car"]} if kind == "Boss" else None,
        "racecouter": {"ref": "Canvas/Countdown"},
        "totalLaps": laps,
        "timeTrialTimer": trial_minutes,
        "lutTextureBW": "bw",
        "eliminationTimer": 30,
    }
    components = [builder, model, {"type": "LevelController", "levelModel": {"ref": "."}}]
    rules = rules_json(ch, kind, length)
    if rules:
        components.append(rules)
    components.append({"type": "PositionManager", "isEliminationMode": kind == "Elimination"})
    return {"name": "Race%d" % overall, "components": components}, cash, tokens


def rules_json(ch, kind, length):
    """The race rule's figures for the kinds whose clocks and traffic depend on the chapter."""
    if kind == "HighwayChase":
        _, count, speed = ch["chase"]
        # The clock: the road at the starting car's cruising pace through traffic.
        return {"type": "RaceRules", "chaseTarget": 0, "chaseSeconds": round(length / (100.0 / 3.6)),
                "chaseHeadStart": 100, "trafficCar": {"prefab": "prefabs/cars/IronMule.json"},
                "trafficCount": count, "trafficSpeed": speed}
    if kind == "CheckpointRush":
        start, speed = ch["rush"]
        return {"type": "RaceRules", "rushStartSeconds": start, "rushReferenceSpeed": speed}
    return None


def rewards_text(kind, cash, tokens):
    # Every race pays its purse by place; a time trial pays credits and experience.
    if kind == "Timetrial":
        return ("<color=#FFD700>%d</color> <color=#FF5555>credits</color> <color=#FFD700>+100</color> "
                "<color=#FF5555>XP</color>\n<color=#FF5555>for a win</color>" % cash)
    return ("<color=#FFD700>%d</color> <color=#FF5555>credits</color>\n<color=#FFD700>%d</color> "
            "<color=#FF5555>tokens</color>" % (cash, tokens))


def find(o, name):
    if isinstance(o, dict):
        if o.get("name") == name:
            return o
        for v in o.values():
            r = find(v, name)
            if r:
                return r
    elif isinstance(o, list):
        for v in o:
            r = find(v, name)
            if r:
                return r
    return None


def write_json(path, doc, indent=1):
    with open(path, "w") as f:
        json.dump(doc, f, indent=indent, ensure_ascii=False)
        f.write("\n")


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--new-sources", action="store_true", help="draft the track sources that are missing")
    a = ap.parse_args(argv)
    os.makedirs(SOURCES, exist_ok=True)
    menu = json.load(open(os.path.join(CONTENT, "prefabs/menu/MenuCanvas.json")))
    ui = json.load(open(os.path.join(CONTENT, "prefabs/menu/UIManager.json")))
    race_scene_path = os.path.join(CONTENT, "scenes/race.json")
    race_text = open(race_scene_path).read()
    gpm = None
    for obj in json.loads(race_text)["objects"]:
        for c in obj.get("components", []):
            if c.get("type") == "GamePlayModel":
                gpm = c
    if gpm is None:
        raise SystemExit("no GamePlayModel in the race scene")
    map_names = gpm["MapNames"][:10]
    ui_comp = None
    for c in ui.get("components", []):
        if "levelSelectionScreensButtons" in c:
            ui_comp = c
    race_refs = ui_comp["levelSelectionScreensButtons"][:10]
    lists = {}
    for ch in CHAPTERS:
        level_list = []
        list_obj = find(menu, "Chapter%dRaces" % ch["number"])
        content = list_obj["children"][0]["children"][0]
        list_obj["children"] = [c for c in list_obj["children"] if c.get("name") != "Empty"]
        content["children"] = []
        for i, race in enumerate(ch["races"]):
            name, kind, style = race[:3]
            overall = (ch["number"] - 1) * 10 + i
            src_path = os.path.join(SOURCES, "c%dr%02d_%s.json" % (ch["number"], i + 1, slug(name)))
            if not os.path.exists(src_path):
                if not a.new_sources:
                    raise SystemExit("missing track source %s (run with --new-sources to draft it)" % src_path)
                src = draft_source(name, ch["setting"], style, ch["relief"] if style != "tight" else ch["relief"] * 0.4,
                                   ch["features"], overall)
                with open(src_path, "w") as f:
                    f.write(json.dumps(src, indent=1) + "\n")
            src = json.load(open(src_path))
            track, length = trackgen.build(src, rows=4 if kind == "Elimination" else 3)
            track_rel = "tracks/c%dr%02d_%s.json" % (ch["number"], i + 1, slug(name))
            with open(os.path.join(CONTENT, track_rel), "w") as f:
                f.write(trackgen.dump(track))
            level, cash, tokens = level_json(ch, i, overall, name, kind, track_rel, length,
                                             race[3] if len(race) > 3 else 0.0)
            level_rel = "prefabs/levels/race%d.json" % overall
            write_json(os.path.join(CONTENT, level_rel), level, indent=2)
            level_list.append({"prefab": level_rel})
            map_names.append(name)
            button = {"include": "prefabs/menu/RaceButton.json", "name": "Race%d" % (i + 1), "overrides": {
                ".": {"onClick": [{"target": "UIManager", "method": "StartRace", "arg": overall}]},
                "Number": {"text": "RACE %d" % (i + 1)},
                "Name": {"text": name},
                "Kind": {"text": KIND_LABEL[kind]},
                "Rewards": {"text": rewards_text(kind, cash, tokens)}}}
            if i == 0:
                button["overrides"]["."]["firstSelected"] = True
            content["children"].append(button)
            race_refs.append({"ref": "Canvas/CareerPage/Chapter%dRaces/Scroll/Content/Race%d" % (ch["number"], i + 1)})
            print("chapter %d race %2d: %-28s %-15s %5.0f m  %s" % (ch["number"], i + 1, name, kind, length, track_rel))
        lists[ch["number"]] = level_list
    ui_comp["levelSelectionScreensButtons"] = race_refs
    write_json(os.path.join(CONTENT, "prefabs/menu/MenuCanvas.json"), menu)
    write_json(os.path.join(CONTENT, "prefabs/menu/UIManager.json"), ui)
    # The race scene is hand-formatted: only its level lists and map names are rewritten.
    pad = " " * 10
    for number, levels in lists.items():
        body = ",\n".join(pad + "  " + json.dumps(l) for l in levels)
        race_text = re.sub(r'"chapter%dLevels": \[[^\]]*\]' % number,
                           '"chapter%dLevels": [\n%s\n%s]' % (number, body, pad), race_text)
    names = ",\n".join(pad + "  " + json.dumps(n, ensure_ascii=False) for n in map_names)
    race_text = re.sub(r'"MapNames": \[[^\]]*\]', lambda m: '"MapNames": [\n%s\n%s]' % (names, pad), race_text)
    with open(race_scene_path, "w") as f:
        f.write(race_text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
