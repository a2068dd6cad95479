// Runs inside the game's script before it starts: in a browser the data directory is mounted
// on IndexedDB and read back from it first, so the profile of the last visit is there.
Module["preRun"] = Module["preRun"] || [];
Module["preRun"].push(function () {
  var dir = Module["brimDataDir"];
  if (!dir || typeof IDBFS === "undefined" || !ENVIRONMENT_IS_WEB) return;
  FS.mkdir(dir);
  FS.mount(IDBFS, {}, dir);
  ENV["BRIMVOLT_DATA_DIR"] = dir;
  addRunDependency("storage");
  FS.syncfs(true, function (err) {
    if (err) err_("Reading browser storage failed: " + err);
    removeRunDependency("storage");
  });
});
function err_(text) { (Module["printErr"] || console.warn)(text); }

// SDL's browser sound code calls this helper of newer emscripten libraries: browsers keep a
// page's sound stopped until the player interacts, so the context resumes at the first tap or key.
function autoResumeAudioContext(ctx, elements) {
  if (!elements) elements = [document, document.getElementById("canvas")];
  ["keydown", "mousedown", "touchstart", "touchend", "pointerup"].forEach(function (event) {
    elements.forEach(function (element) {
      if (element) element.addEventListener(event, function () {
        if (ctx.state === "suspended") ctx.resume();
      }, { once: true });
    });
  });
}

// SDL's browser sound code calls the game's audio callback through this older helper.
function dynCall(sig, ptr, args) {
  return getWasmTableEntry(ptr).apply(null, args || []);
}
