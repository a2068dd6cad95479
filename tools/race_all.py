#!/usr/bin/env python3
"""Runs every race of the career headless under the autopilot and tabulates the results.

    tools/race_all.py [--binary build/release/brimvolt] [--jobs 3] [--races 0-49]
                      [--difficulty Easy,Medium,Hard] [--cars 2,9] [--json out.json]

Each run gets a fresh profile (tutorial done, the difficulty and the car chosen) in a
temporary data directory, plays `--race N --autopilot --report json` and records the heading,
the place and the simulated time. A run that does not reach its results is a failure; the
exit code is the number of failures (0: every race finished). Python 3 standard library only.
"""
import argparse
import concurrent.futures as cf
import json
import os
import sqlite3
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CAR_IDS = ["IronMule", "Copperhead", "AlleyCat", "BlacktopBruiser", "StreetWraith", "DuneReaver", "VoltlineR",
           "Hellcharger", "NeonPhantom", "MidnightReaper"]


def profile(dir_, difficulty, car):
    db = sqlite3.connect(os.path.join(dir_, "profile.sqlite3"))
    db.execute("CREATE TABLE prefs(key TEXT PRIMARY KEY, type INTEGER NOT NULL, value)")
    rows = [("isFirtsPlay", 0, 1), ("Tutorial", 0, 1), ("storyProgress", 0, 50), ("chapterProgress", 0, 49),
            ("SelectedCarIndex", 0, car), ("DifficultyLevel", 2, difficulty), (CAR_IDS[car] + "IsLocked", 0, 0),
            ("InGameDialogues", 2, "Off")]
    db.executemany("INSERT INTO prefs VALUES (?, ?, ?)", rows)
    db.commit()
    db.close()


def run(binary, race, difficulty, car):
    with tempfile.TemporaryDirectory(prefix="brim_all_") as d:
        profile(d, difficulty, car)
        p = subprocess.run([binary, "--headless", "--data-dir", d, "--race", str(race), "--autopilot", "--report", "json",
                            "--log-level", "error"], capture_output=True, text=True, timeout=1800)
    row = {"race": race, "difficulty": difficulty, "car": CAR_IDS[car], "code": p.returncode}
    try:
        r = json.loads(p.stdout)
        row.update(kind=r.get("type"), heading=r.get("heading"), simulated_s=r.get("simulated_s"))
        mine = [x for x in r.get("results", []) if "Player" in x.get("name", "")]
        if mine and r.get("type") != "Timetrial":
            row["place"] = mine[0].get("position")
    except (json.JSONDecodeError, AttributeError):
        row["error"] = (p.stderr.strip().splitlines() or ["no report"])[-1][:160]
    return row


def races(spec):
    out = []
    for part in spec.split(","):
        a, _, b = part.partition("-")
        out += list(range(int(a), int(b or a) + 1))
    return out


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--binary", default=os.path.join(ROOT, "build/release/brimvolt"))
    ap.add_argument("--jobs", type=int, default=3)
    ap.add_argument("--races", default="0-49")
    ap.add_argument("--difficulty", default="Easy,Medium,Hard")
    ap.add_argument("--cars", default="2,9", help="car indices: 2 the starting car, 9 the fastest")
    ap.add_argument("--json")
    a = ap.parse_args(argv)
    jobs = [(r, d, int(c)) for r in races(a.races) for d in a.difficulty.split(",") for c in a.cars.split(",")]
    rows = []
    with cf.ThreadPoolExecutor(a.jobs) as ex:
        for row in ex.map(lambda j: run(a.binary, *j), jobs):
            rows.append(row)
            print("race %2d %-15s %-6s %-15s %-4s place %-2s %6ss %s" % (
                row["race"], row.get("kind", "?"), row["difficulty"], row["car"], row.get("heading", "-"),
                row.get("place", "-"), row.get("simulated_s", "-"), row.get("error", "")), flush=True)
    failed = [r for r in rows if r["code"] != 0 or "error" in r]
    print("%d runs, %d reached their results, %d failed" % (len(rows), len(rows) - len(failed), len(failed)))
    if a.json:
        with open(a.json, "w") as f:
            json.dump(rows, f, indent=1)
    return min(len(failed), 125)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
