// The browser build runs the same race as the desktop build: under node, headless, the same
// race with the autopilot ends with the same finishing order, times and rewards.
//   BRIM_WEB_DIR   the browser build (default build/web)
//   BRIM_NATIVE    the desktop executable (default build/asan/brimvolt)
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { existsSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const webDir = process.env.BRIM_WEB_DIR || join(root, "build/web");
const native = resolve(process.env.BRIM_NATIVE || join(root, "build/asan/brimvolt"));

// The old emscripten glue prefers fetch() when it exists, and node's cannot read local files.
const NODE_FLAGS = ["--no-experimental-fetch"];

// The packed content is looked for beside the script, from the working directory.
function run(cmd, args) {
  const t0 = process.hrtime.bigint();
  const r = spawnSync(cmd, args, {
    cwd: webDir,
    encoding: "utf8",
    maxBuffer: 64 << 20,
    timeout: 600_000,
    env: { ...process.env, SDL_AUDIODRIVER: "dummy", ASAN_OPTIONS: "detect_leaks=0" },
  });
  const seconds = Number(process.hrtime.bigint() - t0) / 1e9;
  assert.equal(r.error, undefined, `${cmd} did not run: ${r.error}`);
  assert.equal(r.status, 0, `${cmd} ${args.join(" ")} exited ${r.status}\n${r.stderr.slice(-4000)}`);
  return { report: JSON.parse(r.stdout), seconds };
}

// What must agree: everything but the wall clock and the memory figures.
function comparable(report) {
  const { wall_s, peak_rss_mb, ...rest } = report;
  return rest;
}

const RACES = [
  { race: 0, what: "the first race of the career" },
  { race: 3, what: "a race with rivals on points" },
];

for (const { race, what } of RACES) {
  test(`race ${race} (${what}) under node matches the desktop build`, { skip: !existsSync(native) && `no ${native}` }, () => {
    // One seed for both: without it each run draws its rivals' temperaments afresh.
    const args = ["--headless", "--race", String(race), "--autopilot", "--report", "json", "--data-dir", ":memory:",
                  "--log-level", "error", "--seed", "7"];
    const web = run(process.execPath, [...NODE_FLAGS, "brimvolt.js", ...args]);
    const desk = run(native, args);
    assert.ok(web.report.results.length > 1, "the race has a finishing order");
    assert.deepEqual(comparable(web.report), comparable(desk.report));
    console.log(`race ${race}: node ${web.seconds.toFixed(2)} s, native ${desk.seconds.toFixed(2)} s ` +
                `(ratio ${(web.seconds / desk.seconds).toFixed(2)}; native is ${native})`);
  });
}

test("a wrong option under node says so and exits with code 2", () => {
  const r = spawnSync(process.execPath, [...NODE_FLAGS, "brimvolt.js", "--headless", "--race", "nope"],
                      { cwd: webDir, encoding: "utf8", timeout: 60_000 });
  assert.equal(r.status, 2, r.stderr);
  assert.match(r.stderr + r.stdout, /race/i);
});
