// The page around the browser build: storage that outlives a reload, the first tap's
// fullscreen, landscape and sound, the phone keyboard for the name field, tilt steering.
"use strict";
(function () {
  const DATA_DIR = "/brimvolt";
  const canvas = document.getElementById("canvas");
  const status = document.getElementById("status");
  const statusText = document.getElementById("status-text");
  const statusHint = document.getElementById("status-hint");
  const bar = document.querySelector("#bar div");
  const typing = document.getElementById("typing");

  function showProblem(title, hint) {
    status.classList.remove("hidden");
    statusText.textContent = title;
    statusHint.textContent = hint;
    document.getElementById("bar").style.display = "none";
  }

  if (typeof WebAssembly !== "object") {
    showProblem("This browser cannot run the game", "It needs WebAssembly and WebGL2.");
    return;
  }
  const probe = document.createElement("canvas").getContext("webgl2");
  if (!probe) {
    showProblem("This browser cannot run the game", "It needs WebGL2 (try an up-to-date Chrome, Firefox or Safari).");
    return;
  }

  // Query options pass through to the game, e.g. ?quality=0 or ?log-level=warning.
  const args = ["--width", String(window.innerWidth), "--height", String(window.innerHeight)];
  for (const [k, v] of new URLSearchParams(location.search)) {
    if (/^[a-z][a-z-]*$/.test(k)) args.push("--" + k, ...(v === "" ? [] : [v]));
  }

  // Writes back to IndexedDB after each save; a save during a write-back gets one more.
  let syncing = false, again = false;
  function syncStorage() {
    if (syncing) { again = true; return; }
    syncing = true;
    Module.FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.error("Saving to browser storage failed:", err);
      if (again) { again = false; syncStorage(); }
      else window.dispatchEvent(new Event("brimvolt-saved"));
    });
  }

  let started = false;
  window.Module = {
    canvas: canvas,
    arguments: args,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    setStatus: function (text) {
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || "");
      if (m) bar.style.width = (100 * Number(m[1]) / Number(m[2])).toFixed(1) + "%";
    },
    brimDataDir: DATA_DIR,
    onRuntimeInitialized: function () {
      started = true;
      status.classList.add("hidden");
    },
    onAbort: function (what) {
      showProblem("The game stopped", String(what || "An error occurred. Reload the page to play on."));
    },
    onExit: function (code) {
      if (code) showProblem("The game stopped", "Reload the page to play on.");
    },
    brimStorageChanged: syncStorage,
    brimTextEntry: setTextEntry,
    brimWantTilt: setTiltWanted,
  };

  // A hidden tab may never come back (phones end them): save what is not saved yet.
  function saveNow() { if (started && Module._brim_web_save) Module._brim_web_save(); }
  document.addEventListener("visibilitychange", function () { if (document.hidden) saveNow(); });
  window.addEventListener("pagehide", saveNow);

  // Browsers allow fullscreen, orientation lock, sound and motion sensors only from a tap.
  let firstTapDone = false;
  function onTap() {
    if (!firstTapDone) {
      firstTapDone = true;
      const el = document.documentElement;
      const full = el.requestFullscreen || el.webkitRequestFullscreen;
      const touch = matchMedia("(pointer: coarse)").matches;
      if (full && touch) {
        Promise.resolve(full.call(el, { navigationUI: "hide" }))
          .then(function () { return screen.orientation && screen.orientation.lock ? screen.orientation.lock("landscape") : null; })
          .catch(function () {});
      }
    }
    resumeAudio();
    if (tiltWanted && !tiltListening) askForTilt();
    if (textEntry && document.activeElement !== typing) typing.focus();
  }
  function resumeAudio() {
    const ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (ctx && ctx.state === "suspended") ctx.resume();
  }
  for (const type of ["touchend", "pointerup", "keydown"]) window.addEventListener(type, onTap, true);

  // The name field: the text box holds the focus, so the phone shows its keyboard, and what is
  // typed goes to the game. Its key presses stay away from the game's keyboard handling.
  let textEntry = false;
  function setTextEntry(on) {
    textEntry = on;
    if (on) { typing.value = ""; typing.focus({ preventScroll: true }); }
    else if (document.activeElement === typing) { typing.blur(); canvas.focus({ preventScroll: true }); }
  }
  typing.addEventListener("input", function (e) {
    if (e.inputType && e.inputType.startsWith("delete")) return;
    const text = typing.value;
    typing.value = "";
    if (text && Module.ccall) Module.ccall("brim_web_text", null, ["string"], [text]);
  });
  typing.addEventListener("beforeinput", function (e) {
    if (e.inputType === "deleteContentBackward") { e.preventDefault(); Module._brim_web_key(1); }
  });
  for (const type of ["keydown", "keyup", "keypress"]) {
    typing.addEventListener(type, function (e) {
      e.stopPropagation();
      if (type !== "keydown") return;
      const key = { Backspace: 1, Enter: 2, Escape: 3 }[e.key];
      if (key) { e.preventDefault(); if (key !== 1 || !typing.value) Module._brim_web_key(key); }
    });
  }
  typing.addEventListener("blur", function () {
    // Closing the phone's keyboard ends the edit, as Enter would.
    if (textEntry) Module._brim_web_key(2);
  });

  // Tilt steering, for the controller mode that asks for it. iOS asks the player first.
  let tiltWanted = false, tiltListening = false;
  function setTiltWanted(on) {
    tiltWanted = on;
    if (on && !tiltListening && !(window.DeviceOrientationEvent && DeviceOrientationEvent.requestPermission)) askForTilt();
  }
  function askForTilt() {
    if (!window.DeviceOrientationEvent) return;
    const ask = DeviceOrientationEvent.requestPermission;
    Promise.resolve(ask ? ask.call(DeviceOrientationEvent) : "granted").then(function (answer) {
      if (answer !== "granted" || tiltListening) return;
      tiltListening = true;
      window.addEventListener("deviceorientation", onTilt);
    }).catch(function () {});
  }
  const FULL_LOCK_DEGREES = 30;
  function onTilt(e) {
    if (!tiltWanted || e.beta === null) return;
    const angle = (screen.orientation && screen.orientation.angle) || window.orientation || 0;
    let tilt;
    if (angle === 90) tilt = e.beta;
    else if (angle === -90 || angle === 270) tilt = -e.beta;
    else tilt = e.gamma;
    Module._brim_web_tilt(Math.max(-1, Math.min(1, tilt / FULL_LOCK_DEGREES)));
  }
})();
