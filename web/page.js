// The page around the game (purrdash.js, purrdash.wasm, purrdash.data):
// - the query string becomes the desktop's options: "?host-switch=0&clock=2025-03-10+12:00:00"
//   is "--host-switch 0 --clock '2025-03-10 12:00:00'", a key without a value a switch
//   ("?autoplay"); "script=FILE" is fetched from beside the page first; "unpaced" plays
//   a scripted session's frames as fast as they come; "renderer" chooses how it draws;
// - the store: the browser's storage (IndexedDB, through Emscripten's IDBFS) is the data
//   folder; every commit of the store is copied there, and so is everything when the
//   page is hidden or left, each copy whole (every file of the folder, read at one
//   moment: the copy is never half of one commit and half of another);
// - the canvas scaled to the window (SDL's own code starts the sound at the first touch,
//   as browsers allow it only then), the host (host.js), and what is left when the game ends;
// - for a test driver ("report"): what the session wrote, its log and its status are
//   posted back to the server the page came from, which may send it on to another URL;
//   so are the store's values each time a copy of it has reached the browser's storage.
"use strict";

(function () {
  const query = new URLSearchParams(location.search);
  const PAGE_ONLY = new Set(["script", "report", "session", "unpaced", "frame-stats", "renderer"]);
  const lines = [];   // the session's log, for a test driver
  const statusEl = document.getElementById("status");
  const stage = document.getElementById("stage");
  const canvas = document.getElementById("canvas");

  function logLine(text) {
    lines.push(text);
    if (lines.length > 20000) lines.splice(0, 1000);
  }
  function warn(text) {   // the page's own lines, in the session's log too
    console.warn(text);
    logLine(text);
  }

  // The command line of the session.
  const args = [];
  for (const [key, value] of query) {
    if (PAGE_ONLY.has(key)) continue;
    args.push("--" + key);
    if (value !== "") args.push(value);
  }
  if (query.has("unpaced")) args.push("--unpaced");
  if (query.has("frame-stats")) args.push("--frame-stats", query.get("frame-stats") || "frames.txt");
  const scriptUrl = query.get("script");
  if (scriptUrl) args.push("--script", "/run/" + (scriptUrl.split("/").pop() || "script.txt"));

  // The largest 9:16 column of the window; a screen taller than 9:16 (a phone) is
  // filled, the game stretched onto it as on Android.
  function fit() {
    const w = window.innerWidth, h = window.innerHeight;
    const tall = w / h <= 9 / 16;
    stage.style.width = (tall ? w : Math.round(h * 9 / 16)) + "px";
    stage.style.height = h + "px";
  }
  window.addEventListener("resize", fit);
  fit();

  // WebGL where the browser draws it on a graphics processor; where it only emulates one
  // (SwiftShader, llvmpipe: a machine without a GPU, headless Chromium) SDL's software
  // renderer draws the game faster itself. "renderer=gl" or "renderer=software" decides.
  function renderer() {
    const asked = query.get("renderer");
    if (asked === "gl" || asked === "software") return asked;
    try {
      const gl = document.createElement("canvas").getContext("webgl");
      if (!gl) return "software";
      const info = gl.getExtension("WEBGL_debug_renderer_info");
      const name = info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER);
      const lose = gl.getExtension("WEBGL_lose_context");
      if (lose) lose.loseContext();
      return /swiftshader|llvmpipe|software/i.test(String(name)) ? "software" : "gl";
    } catch (e) {
      return "software";
    }
  }
  const drawWith = renderer();

  const host = new window.PurrWebHost();
  host.container = stage;

  // As the store itself does on the disk: a commit's copy is written as the browser likes
  // (it survives the tab or the browser being closed or killed), and the copy made when
  // the page is hidden, left or ended waits for the disk (it survives a power loss too).
  // IDBFS opens its transactions without saying; the page says it for those copies.
  const openTransaction = IDBDatabase.prototype.transaction;
  IDBDatabase.prototype.transaction = function (stores, mode, options) {
    if (mode === "readwrite" && this.name === "/data" && !options && store.strictNow) options = { durability: "strict" };
    return options ? openTransaction.call(this, stores, mode, options) : openTransaction.call(this, stores, mode);
  };

  // The store's copy in the browser. One copy at a time; commits made meanwhile make one more.
  const store = {
    enabled: false,
    busy: false,
    again: false,
    stamp: 0,
    waiting: [],
    failed: false,
    wantStrict: false,   // the next copy waits for the disk
    strictNow: false,    // the copy on its way does
    committed: {},   // key: "type:text", every value committed so far
    durable: {},     // ... as the last finished copy held them
    changed(values, strict) {
      if (strict) this.wantStrict = true;
      for (const line of (values || "").split("\n")) {
        const at = line.indexOf("=");
        if (at > 0) this.committed[line.slice(0, at)] = line.slice(at + 1);
      }
      if (!this.enabled) return;
      if (this.busy) {
        this.again = true;
        return;
      }
      this.copy();
    },
    copy() {
      const FS = Module.FS;
      this.busy = true;
      this.again = false;
      this.strictNow = this.wantStrict;
      this.wantStrict = false;
      const held = Object.assign({}, this.committed);
      // Every file gets a new time, so that IDBFS takes them all, read together.
      try {
        for (const name of FS.readdir("/data")) {
          const path = "/data/" + name;
          if (name === "." || name === ".." || !FS.isFile(FS.stat(path).mode)) continue;
          this.stamp = Math.max(Date.now(), this.stamp + 1);
          FS.utime(path, this.stamp, this.stamp);
        }
      } catch (e) {
        warn("[W] web: the data folder could not be read: " + e);
      }
      FS.syncfs(false, (err) => {
        this.busy = false;
        this.strictNow = false;
        if (err && !this.failed) {
          this.failed = true;   // said once; the next commit tries again
          warn("[W] web: the browser did not keep the store (" + err + "); the game plays on");
        } else if (!err) {
          this.failed = false;
          this.durable = held;
          this.copies = (this.copies || 0) + 1;
          if (query.has("report")) postReport("durable.json", JSON.stringify({ seq: this.copies, values: held }));
        }
        if (this.again) return this.copy();
        const waiting = this.waiting;
        this.waiting = [];
        waiting.forEach((resolve) => resolve());
      });
    },
    // Resolves once everything stored so far is in the browser's storage.
    settled() {
      if (!this.enabled || (!this.busy && !this.again)) return Promise.resolve();
      return new Promise((resolve) => this.waiting.push(resolve));
    },
  };

  function hidden(isHidden) {
    if (!Module.calledRun || ended) return;
    Module.ccall("purr_web_visibility", null, ["number"], [isHidden ? 1 : 0]);
    store.changed(null, true);   // the flush of the background, and whatever else is in the folder
  }
  document.addEventListener("visibilitychange", () => hidden(document.visibilityState === "hidden"));
  window.addEventListener("pagehide", () => hidden(true));

  let ended = false;
  let firstFrameMs = null;

  // A test driver's copy of what a session wrote.
  function postReport(name, body) {
    const session = query.get("session") || "session";
    return fetch("/report/" + encodeURIComponent(session) + "/" + encodeURIComponent(name),
                 { method: "POST", body: body });
  }

  async function report(status, summary) {
    const session = query.get("session") || "session";
    const post = postReport;
    const FS = Module.FS;
    for (const name of FS.readdir("/out")) {
      if (name === "." || name === "..") continue;
      await post(name, FS.readFile("/out/" + name));
    }
    await post("log.txt", lines.join("\n") + "\n");
    await post("status.json", JSON.stringify({ status: status, summary: summary, firstFrameMs: firstFrameMs }));
    const next = await (await fetch("/next/" + encodeURIComponent(session))).json();
    if (next.url) location.replace(next.url);   // the page again: a reload that finds the store
  }

  window.Module = {
    canvas: canvas,
    arguments: args,
    print: (text) => { console.log(text); logLine(text); },
    printErr: (text) => { console.warn(text); logLine(text); },
    purrHost: host,
    purrPage: {
      storeChanged: (values) => store.changed(values),
      firstFrame: () => {
        firstFrameMs = performance.now();   // counted from the start of the navigation
        statusEl.textContent = "";
        logLine("[I] web: first frame drawn " + firstFrameMs.toFixed(1) + " ms after navigation");
      },
      ended: (status, summary) => {
        ended = true;
        logLine("[I] web: the game ended with status " + status);
        store.changed(null, true);   // the store's close
        store.settled().then(() => {
          if (query.has("report")) return report(status, summary);
          statusEl.innerHTML = "";
          const p = document.createElement("div");
          p.textContent = status === 0 ? "Purrdash has ended." : "Purrdash could not run (" + summary + ").";
          const again = document.createElement("button");
          again.textContent = "Play again";
          again.addEventListener("click", () => location.reload());
          statusEl.append(p, again);
        });
      },
    },
    preRun: [() => {
      const FS = Module.FS;
      if (drawWith === "software") Module.ENV.SDL_RENDER_DRIVER = "software";
      FS.mkdir("/out");
      FS.mkdir("/run");
      FS.mkdir("/data");
      host.send = (callback, value) => Module.ccall("purr_web_host_callback", null, ["string", "number"],
                                                    [callback, value | 0]);
      // The store's folder, from the browser's storage.
      Module.addRunDependency("store");
      try {
        FS.mount(FS.filesystems.IDBFS, {}, "/data");
        FS.syncfs(true, (err) => {
          if (err) {
            warn("[W] web: the browser's storage could not be read (" + err + "): the game plays on " +
                         "without keeping progress");
          } else {
            store.enabled = true;
          }
          Module.removeRunDependency("store");
        });
      } catch (e) {
        warn("[W] web: the browser keeps no storage for this page (" + e + "): the game plays on " +
                     "without keeping progress");
        Module.removeRunDependency("store");
      }
      if (scriptUrl) {
        Module.addRunDependency("script");
        fetch(scriptUrl).then((r) => (r.ok ? r.arrayBuffer() : Promise.reject(r.status + " " + r.statusText)))
          .then((data) => FS.writeFile(args[args.indexOf("--script") + 1], new Uint8Array(data)))
          .catch((e) => warn("[W] web: the script '" + scriptUrl + "' could not be fetched: " + e))
          .finally(() => Module.removeRunDependency("script"));
      }
    }],
  };
})();
