// The browser build in headless Chromium, as a phone: landscape viewport, touch only. Opens the
// menu, taps into a race, drives it a few seconds with fingers on the on-screen pedals and
// steering, reloads the page and finds the career kept. Writes screenshots beside the build.
//   BRIM_WEB_DIR    the browser build (default build/web)
//   BRIM_CHROMIUM   the browser to drive (default: chromium, chromium-browser or google-chrome on PATH)
import { test, after } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { delimiter, dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";
import { serve } from "../../scripts/serve.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const webDir = process.env.BRIM_WEB_DIR || join(root, "build/web");
const shots = join(webDir, "..", "web-test");  // screenshots of the run

function findBrowser() {
  if (process.env.BRIM_CHROMIUM) return process.env.BRIM_CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome"])
    for (const dir of (process.env.PATH || "").split(delimiter))
      if (dir && existsSync(join(dir, name))) return join(dir, name);
  return null;
}

const PHONE = { width: 844, height: 390, deviceScaleFactor: 1, isMobile: true, hasTouch: true, isLandscape: true };
const STEP_MS = 100;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const pref = (page, key) => page.evaluate((k) => Module.ccall("brim_web_pref", "string", ["string"], [k]), key);

// An error on the page ends any wait at once.
let pageError = null;

// Waits (polling the page) until `check` gives something truthy; fails with `what` after `ms`.
async function until(page, what, check, ms = 60_000) {
  const end = Date.now() + ms;
  for (;;) {
    if (pageError) throw new Error(`the page failed while waiting for ${what}: ${pageError}`);
    const v = await check();
    if (v) return v;
    if (Date.now() > end) throw new Error(`gave up waiting for ${what}`);
    await new Promise((r) => setTimeout(r, STEP_MS));
  }
}

const scene = (page) => page.evaluate(() => (window.Module && Module.calledRun ? Module.UTF8ToString(Module._brim_web_scene()) : ""));

// Where a widget is, in the page's CSS pixels; null while it is not on screen.
async function locate(page, path) {
  return page.evaluate((p) => {
    if (!window.Module || !Module.calledRun) return null;
    const a = Module.ccall("brim_web_locate", "string", ["string"], [p]);
    if (!a) return null;
    const [x, y, w, h] = a.split(" ").map(Number);
    const r = Module.canvas.getBoundingClientRect();
    return { x: r.left + (x * r.width) / w, y: r.top + (y * r.height) / h };
  }, path);
}

// Touch input through the DevTools protocol: several fingers at once, as a phone sends them.
function fingers(cdp) {
  const down = new Map();
  const send = (type) =>
    cdp.send("Input.dispatchTouchEvent", {
      type,
      touchPoints: [...down].map(([id, p]) => ({ id, x: p.x, y: p.y, radiusX: 6, radiusY: 6, force: 1 })),
    });
  return {
    async press(id, p) { down.set(id, p); await send("touchStart"); },
    async move(id, p) { down.set(id, p); await send("touchMove"); },
    // The protocol lifts the fingers missing from the list it is sent: one finger of several
    // comes up with a move of the others; the last with an end, which carries none.
    async release(id) {
      const p = down.get(id);
      down.delete(id);
      if (down.size) await send("touchMove");
      else await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
      return p;
    },
  };
}

const screenOpen = (page) => page.evaluate(() => !!(window.Module && Module.calledRun && Module._brim_web_open()));
const clicks = (page) => page.evaluate(() => (window.Module && Module.calledRun ? Module._brim_web_clicks() : 0));

// Where a widget is once the screen takes taps: an opening curtain holds them a moment.
const ready = (page, path) => async () => ((await screenOpen(page)) ? locate(page, path) : null);

// A tap on a widget as a player makes it: once the screen is open, and again if a curtain
// that started meanwhile swallowed it. Fails when the tap reached no button.
async function tap(page, cdp, path, what) {
  for (let attempt = 0; ; ++attempt) {
    const p = await until(page, what, ready(page, path));
    const before = await clicks(page);
    const touchesBefore = await page.evaluate(() => window.brimTouchEnds);
    const f = fingers(cdp);
    await f.press(0, p);
    await sleep(80);
    await f.release(0);
    const landed = await until(page, `the tap on ${what} to land`, async () => (await clicks(page)) !== before, 10_000)
      .catch(() => false);
    if (landed) {
      assert.ok((await page.evaluate(() => window.brimTouchEnds)) > touchesBefore, `the tap on ${what} reached the page as a touch`);
      return;
    }
    if (attempt === 0 && !(await screenOpen(page))) continue;
    const under = await page.evaluate((q) => {
      const a = Module.ccall("brim_web_locate", "string", ["string"], [q]).split(" ").map(Number);
      return a.length === 4 ? Module.ccall("brim_web_hit", "string", ["number", "number"], [a[0], a[1]]) : "(gone)";
    }, path);
    throw new Error(`a tap on ${what} clicked nothing (a tap there reaches '${under}')`);
  }
}

// The announcer and the rivals have a word at the lobby and the start: each tap moves the
// talk on, until it has been gone for a while.
async function dismissTalk(page, cdp) {
  for (let quiet = 0; quiet < 4; ) {
    const talk = await locate(page, "Dialogue/Panel");
    if (!talk) {
      ++quiet;
      await sleep(500);
      continue;
    }
    quiet = 0;
    const t = fingers(cdp);
    await t.press(9, talk);
    await sleep(60);
    await t.release(9);
    await sleep(400);
  }
}

// Before the page's own script: the calls only a tap may make are recorded with whether a tap
// allowed them at that moment. Fullscreen and the orientation lock answer yes without changing
// the emulated screen; sound starts held, as a phone browser holds it until a tap; the tilt
// sensor asks for permission first, as iOS does.
function recordFirstTapCalls() {
  window.brimTouchEnds = 0;
  window.addEventListener("touchend", () => ++window.brimTouchEnds, true);
  const calls = (window.brimTestCalls = []);
  const note = (what) => calls.push({ what, byTap: !!(navigator.userActivation && navigator.userActivation.isActive) });
  Element.prototype.requestFullscreen = function (options) {
    note(`fullscreen ${options && options.navigationUI}`);
    return Promise.resolve();
  };
  if (screen.orientation) screen.orientation.lock = (kind) => { note(`lock ${kind}`); return Promise.resolve(); };
  const Real = window.AudioContext;
  window.AudioContext = window.webkitAudioContext = class extends Real {
    constructor(...args) {
      super(...args);
      this.suspend();
    }
    resume() {
      note("audio resume");
      return super.resume();
    }
  };
  window.DeviceOrientationEvent.requestPermission = () => {
    note("tilt permission");
    return Promise.resolve("granted");
  };
}
const tapCalls = (page) => page.evaluate(() => window.brimTestCalls);
const audioState = (page) => page.evaluate(() => (Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : "none"));
const steering = (page) => page.evaluate(() => Module._brim_web_steer());

const browserPath = findBrowser();
let browser, server, profileDir;
after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  if (profileDir) rmSync(profileDir, { recursive: true, force: true });
});

test("plays on a phone-sized touch screen and keeps the career across a reload",
  { skip: !browserPath && "no chromium found (set BRIM_CHROMIUM)", timeout: 600_000 }, async (t) => {
  mkdirSync(shots, { recursive: true });
  server = await serve(webDir, 0);
  const url = `http://127.0.0.1:${server.address().port}/`;
  profileDir = mkdtempSync(join(tmpdir(), "brimvolt-chromium-"));
  const args = ["--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", `--user-data-dir=${profileDir}`,
                "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--autoplay-policy=user-gesture-required",
                // A page kept for going back swaps the renderer on a reload, and the protocol's
                // touches then reach the new page as mouse clicks.
                "--disable-features=BackForwardCache"];
  if (process.getuid?.() === 0) args.push("--no-sandbox");  // Chromium refuses to start as root otherwise
  try {
    browser = await puppeteer.launch({ executablePath: browserPath, headless: true, args, protocolTimeout: 300_000 });
  } catch (e) {
    // A browser that cannot start here (no shared memory, a broken install) says nothing of the game.
    t.skip(`${browserPath} did not start: ${e.message.split("\n")[0]}`);
    return;
  }
  const page = await browser.newPage();
  const log = [];
  page.on("console", (m) => log.push(m.text()));
  page.on("pageerror", (e) => {
    log.push("page error: " + e.message);
    pageError = pageError || e.message;
  });
  await page.emulate({
    userAgent: "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/150.0 Mobile Safari/537.36",
    viewport: PHONE,
  });
  await page.evaluateOnNewDocument(recordFirstTapCalls);
  const cdp = await page.createCDPSession();
  // A phone's screen takes several fingers; the emulation's default of one turns the second
  // finger's touches, and every touch after it, into mouse events.
  await cdp.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });
  const fail = (e) => { throw new Error(`${e.message}\n--- page log (last lines) ---\n${log.slice(-15).join("\n")}`); };

  try {
    const t0 = Date.now();
    await page.goto(url, { waitUntil: "load" });
    // A new player's menu: the garage with its RACE button.
    await until(page, "the menu", ready(page, "Canvas/RaceButton"), 120_000);
    console.log(`page load to interactive menu: ${((Date.now() - t0) / 1000).toFixed(2)} s (scene ${await scene(page)})`);
    await page.screenshot({ path: join(shots, "menu.png") });
    // The picture is picked for the GPU under WebGL (here SwiftShader, a rasteriser on the CPU:
    // Medium), not for WebGL's own name for itself.
    const display = await pref(page, "GraphicsQualityDisplay");
    assert.match(display, /swiftshader/i, `the quality is picked for the GPU (picked for '${display}')`);
    assert.equal(await pref(page, "GraphicsQuality"), "1", "a software rasteriser starts at Medium");

    // The first tap (on ALL CARS) makes the page fullscreen, locks it to landscape and starts
    // the sound, each while the tap allows it; nothing of it happens before.
    assert.deepEqual(await tapCalls(page), [], "nothing asks for fullscreen or sound before a tap");
    assert.equal(await audioState(page), "suspended", "the sound waits for a tap");
    await tap(page, cdp, "Canvas/GaragePage/CarSelectionScroller/Tabs/AllCars", "the garage's ALL CARS");
    await until(page, "the sound to start", async () => (await audioState(page)) === "running", 10_000);
    const calls = await tapCalls(page);
    for (const what of ["fullscreen hide", "lock landscape", "audio resume"])
      assert.ok(calls.some((c) => c.what === what && c.byTap), `the first tap asks for '${what}' (asked: ${JSON.stringify(calls)})`);

    // The car list scrolls under a finger dragged across it.
    const row = "Canvas/GaragePage/CarSelectionScroller/Row";
    const scrolled = () => page.evaluate((p) => Module.ccall("brim_web_scroll", "number", ["string"], [p]), row);
    const start = await until(page, "the car list", ready(page, row));
    const scrolledBefore = await scrolled();
    const swipe = fingers(cdp);
    await swipe.press(0, start);
    for (let i = 1; i <= 10; ++i) {
      await swipe.move(0, { x: start.x - 30 * i, y: start.y });
      await sleep(40);
    }
    await swipe.release(0);
    await until(page, "the car list to scroll", async () => (await scrolled()) > scrolledBefore + 0.05, 10_000);

    // Into the first race by a tap, as a new player would.
    await tap(page, cdp, "Canvas/RaceButton", "the RACE button");
    await until(page, "the first race", async () => (await scene(page)) === "Race", 120_000);

    // The first race is a lesson that stops the clock at each step; a later race, opened
    // through the page's address as a link would, is driven freely.
    await page.goto(url + "?race=2", { waitUntil: "load" });
    await dismissTalk(page, cdp);
    await tap(page, cdp, "Canvas/Lobby/StartButton", "the lobby's START");
    // Gas held with one finger the whole time while another steers left, then right:
    // several touches at once. The fastest moment counts.
    const gas = await until(page, "the gas pedal", () => locate(page, "Canvas/RaceCanvas/Controls/Gas"), 60_000);
    const f = fingers(cdp);
    let fastest = 0;
    const drive = async (ms) => {
      for (const end = Date.now() + ms; Date.now() < end; await sleep(200))
        fastest = Math.max(fastest, await page.evaluate(() => Module.ccall("brim_web_speed", "number", [], [])));
    };
    const steer = async (id, side, ms) => {
      const p = await until(page, `the ${side} button`, () => locate(page, `Canvas/RaceCanvas/Controls/${side}`), 30_000);
      await f.press(id, p);
      await drive(ms);
      await f.release(id);
    };
    await dismissTalk(page, cdp);
    // Then the countdown; a finger that came down before GO presses again, as a player would.
    for (let attempt = 0; attempt < 4 && fastest < 5; ++attempt) {
      if (attempt) await f.release(1);
      await f.press(1, gas);
      await drive(3000);
    }
    await drive(2000);
    await steer(2, "Left", 700);
    await steer(3, "Right", 700);
    await drive(1000);
    await page.screenshot({ path: join(shots, "race.png") });
    await f.release(1);
    const under = await page.evaluate((p) => {
      const a = Module.ccall("brim_web_locate", "string", ["string"], [p]).split(" ").map(Number);
      return Module.ccall("brim_web_hit", "string", ["number", "number"], [a[0], a[1]]);
    }, "Canvas/RaceCanvas/Controls/Gas");
    assert.ok(fastest > 5, `the car moves under the fingers (fastest ${fastest.toFixed(1)} km/h; a tap on the gas reaches '${under}'; controller type ${await pref(page, "ControllerType")})`);

    // Pause by touch, one step harder on the settings page, and out to the menu.
    const before = await pref(page, "DifficultyLevel");
    await tap(page, cdp, "PauseMenu/PauseButton", "the pause button");
    await tap(page, cdp, "PauseMenu/Panel/PausePage/SettingsButton", "the pause page's settings");
    await tap(page, cdp, "PauseMenu/Panel/SettingsPage/Screens/Race/Difficulty/Next", "the difficulty's next");
    const changed = await until(page, "the difficulty to change", async () => {
      const v = await pref(page, "DifficultyLevel");
      return v !== before ? v : null;
    }, 30_000);
    // Back to the pause page (the settings page covers it) and out to the menu.
    await tap(page, cdp, "PauseMenu/Panel/SettingsPage/BackButton", "the settings page's back");
    await tap(page, cdp, "PauseMenu/Panel/PausePage/QuitButton", "the pause page's quit");
    await until(page, "the menu after the race", async () => (await scene(page)).startsWith("UI"), 120_000);

    // The tab is hidden (as a phone does to a tab in the background): what is unsaved is
    // saved and written back to the browser's storage. Then the page reloads.
    const saved = page.evaluate(() => new Promise((ok) => window.addEventListener("brimvolt-saved", ok, { once: true })));
    await page.evaluate(() => Module._brim_web_save());
    await Promise.race([saved, sleep(5000)]);
    await page.goto(url, { waitUntil: "load" });  // the game's page again, as a reload of it
    await until(page, "the menu after the reload", async () => (await scene(page)).startsWith("UI"), 120_000);
    assert.equal(await pref(page, "DifficultyLevel"), changed, "the difficulty chosen before the reload is kept");
    await sleep(1500);  // past the curtain's fade
    await page.screenshot({ path: join(shots, "after-reload.png") });

    // The name field brings up the phone's keyboard (the page's text box takes the focus), and
    // what is typed there, deletions and Enter included, becomes the driver's name.
    await tap(page, cdp, "Canvas/LandingPage/Profile/NameField", "the name field");
    await until(page, "the phone keyboard's text box", () => page.evaluate(() => document.activeElement?.id === "typing"), 10_000);
    for (let i = 0; i < 12; ++i) await page.keyboard.press("Backspace");
    await page.keyboard.type("Ace");
    await page.keyboard.press("Enter");
    await until(page, "the new name", async () => (await pref(page, "username")) === "Ace", 10_000);
    await sleep(1000);  // the write-back to the browser's storage
    await page.goto(url, { waitUntil: "load" });
    await until(page, "the menu after the second reload", async () => (await scene(page)).startsWith("UI"), 120_000);
    assert.equal(await pref(page, "username"), "Ace", "the name typed before the reload is kept");

    // Tilt steering, chosen on the settings page: the race asks for the sensor on a tap (the
    // permission iOS wants), then steers as the phone tilts.
    await tap(page, cdp, "Canvas/LandingPage/SettingsButton", "the menu's settings");
    await tap(page, cdp, "Canvas/SettingsPage/Tabs/Tab2", "the settings' controls tab");
    await tap(page, cdp, "Canvas/SettingsPage/Screens/Controls/Rows/Scheme1/Value", "the tilt scheme");
    assert.equal(await pref(page, "ControllerType"), "1", "the tilt scheme is chosen");
    const tiltSaved = page.evaluate(() => new Promise((ok) => window.addEventListener("brimvolt-saved", ok, { once: true })));
    await page.evaluate(() => Module._brim_web_save());
    await Promise.race([tiltSaved, sleep(5000)]);
    await page.goto(url + "?race=2", { waitUntil: "load" });
    await dismissTalk(page, cdp);
    await tap(page, cdp, "Canvas/Lobby/StartButton", "the lobby's START");
    await dismissTalk(page, cdp);
    await until(page, "the tilt permission asked on a tap", async () =>
      (await tapCalls(page)).some((c) => c.what === "tilt permission" && c.byTap), 30_000);
    const tilt = (beta) => page.evaluate((b) => window.dispatchEvent(new DeviceOrientationEvent("deviceorientation", { alpha: 0, beta: b, gamma: 0 })), beta);
    // The gas pedal stays on screen; held while the phone is held to one side, then the other
    // (in landscape the phone's roll is the steering).
    const tiltGas = await until(page, "the gas pedal with tilt steering", () => locate(page, "Canvas/RaceCanvas/Controls/Gas"), 60_000);
    const foot = fingers(cdp);
    await foot.press(1, tiltGas);
    for (const [beta, side, sign] of [[20, "right", 1], [-20, "left", -1]]) {
      await until(page, `the car to steer ${side} with the phone tilted`, async () => {
        await tilt(beta);
        return sign * (await steering(page)) > 0.3;
      }, 30_000);
    }
    // A press before GO does not count: the finger comes down again, as a player's would.
    const tiltSpeed = () => page.evaluate(() => Module._brim_web_speed());
    for (let attempt = 0; attempt < 8 && (await tiltSpeed()) <= 5; ++attempt) {
      await sleep(2500);
      if ((await tiltSpeed()) > 5) break;
      await foot.release(1);
      await foot.press(1, tiltGas);
    }
    assert.ok((await tiltSpeed()) > 5, "the car drives with tilt steering and the gas pedal");
    await page.screenshot({ path: join(shots, "tilt.png") });
    await foot.release(1);
  } catch (e) {
    await page.screenshot({ path: join(shots, "failure.png") }).catch(() => {});
    fail(e);
  }
});
