// The page's host: stands in for the Android activity, as the desktop host does
// (desktop/DesktopHost.h), so that every flow of the game can be reached in a browser.
// The game calls its methods by name (call); its answers are the activity's native
// callbacks, sent into the game at once (purr_web_host_callback).
//
// - "startGetSwitch": getSwitch and getSelfSwitch with the query string's switches, at
//   once, after a delay counted in frames, or never (host-silent).
// - "exitGame": a player is asked first (a placeholder: Quit sends callExit, Keep
//   playing goes on); a scripted session gets callExit at once.
// - Banner, gift and death panels, tip: one log line each.
// - Interstitial, rewarded video, ad panels 1 and 2: a placeholder over the canvas that
//   takes every touch; when it ends the host sends what a real host sends (playVideo:
//   reward(n), setPlay; showAd_1: reward(n), callCloseAd1(1); showAd_2: revive or
//   callCloseAd2; showInstl: nothing). It ends on a tap, 30 frames after it showed
//   (host-answer=auto, scripted sessions), or never (none: a script answers).
//   Requests that come while one is up wait their turn.
"use strict";

(function () {
  const AUTO_ANSWER_FRAMES = 30;   // 0.5 s at 60 frames a second, as on the desktop
  const PLACEHOLDERS = {
    showBanner: "banner ad shown", hideBanner: "banner ad hidden", showGift: "gift panel ad shown",
    closeGift: "gift panel ad closed", showDead: "death panel ad shown", closeDead: "death panel ad closed",
    showTip: "tip shown: not enough coins", closeAd_2: "ad panel 2 closed",
  };
  const TITLES = { playVideo: "Rewarded video", showAd_1: "Ad panel 1", showAd_2: "Ad panel 2", showInstl: "Interstitial ad" };

  function log(level, text) {
    (level === "W" ? console.warn : console.log)("[" + level + "] host: " + text);
  }

  class WebHost {
    constructor() {
      this.config = { hostSwitch: 1, selfSwitch: 1, switchDelaySeconds: 0, silent: false, answer: "tap",
                      ad2: "revive", reward: 50, askBeforeExit: true };
      this.pending = [];          // the front one is on screen
      this.switchLeft = null;     // seconds until the switches are answered
      this.frame = 0;             // the frame about to be stepped
      this.overlay = null;
      this.send = null;           // (callback, value) into the game: set by the page
      this.container = null;      // where the placeholders show: set by the page
    }

    configure(config) { Object.assign(this.config, config); }

    describeAnswer(method) {
      const coins = String(this.config.reward);
      if (method === "playVideo") return "reward(" + coins + "), then setPlay";
      if (method === "showAd_1") return "reward(" + coins + "), then callCloseAd1(1)";
      if (method === "showAd_2") return this.config.ad2 === "revive" ? "revive" : "callCloseAd2";
      return "nothing: the game goes on";
    }

    call(method, value) {
      const c = this.config;
      if (value !== undefined) {
        if (method === "showInstl") return this.block(method);
        return log("W", method + "(" + value + "): the host has no such (I)V method, skipped");
      }
      if (method === "startGetSwitch") {
        if (c.silent) {
          log("I", "startGetSwitch: silent, the switches are never answered");
        } else if (c.switchDelaySeconds > 0) {
          log("I", "startGetSwitch: getSwitch(" + c.hostSwitch + "), getSelfSwitch(" + c.selfSwitch + ") in " +
              c.switchDelaySeconds + " s");
          this.switchLeft = c.switchDelaySeconds;
        } else {
          log("I", "startGetSwitch: getSwitch(" + c.hostSwitch + "), getSelfSwitch(" + c.selfSwitch + ") at once");
          this.answerSwitches();
        }
      } else if (method === "exitGame") {
        if (c.askBeforeExit) {
          this.askToExit();
        } else {
          log("I", "exitGame: callExit");
          this.send("callExit", 0);
        }
      } else if (PLACEHOLDERS[method]) {
        log("I", method + " [placeholder: " + PLACEHOLDERS[method] + "]");
      } else if (TITLES[method] && method !== "showInstl") {
        this.block(method);
      } else {
        // A real host lacks it and skips the call; here it is worth a line.
        log("W", method + ": the host has no such ()V method, skipped");
      }
    }

    answerSwitches() {
      this.send("getSwitch", this.config.hostSwitch);
      this.send("getSelfSwitch", this.config.selfSwitch);
    }

    block(method) {
      const c = this.config;
      if (c.answer === "none") {
        return log("I", method + " [placeholder: " + TITLES[method] + "; not answered: host-answer none]");
      }
      log("I", method + " [placeholder: " + TITLES[method] + ", blocks until " +
          (c.answer === "tap" ? "tapped" : "0.5 s have passed") + "; then " + this.describeAnswer(method) + "]");
      this.pending.push({ method: method, framesLeft: AUTO_ANSWER_FRAMES, shown: false, shownAt: 0 });
      if (this.pending.length === 1) this.show();
    }

    askToExit() {
      const r = this.pending.find((p) => p.method === "exitGame");
      if (r) {
        // The game asks twice for one press of the back key (two listeners hear it): only
        // a press in a later frame, with the question on screen, is the player's answer.
        if (r === this.pending[0] && r.shown && r.shownAt < this.frame) {
          log("I", "exitGame again: quit [placeholder]: callExit");
          this.finishExit(true);
        }
        return;
      }
      log("I", "exitGame [placeholder: asks whether to quit; Quit or the back key again sends callExit, " +
          "a tap elsewhere goes on]");
      this.pending.push({ method: "exitGame", framesLeft: AUTO_ANSWER_FRAMES, shown: false, shownAt: 0 });
      if (this.pending.length === 1) this.show();
    }

    // The front request's placeholder over the canvas.
    show() {
      if (!this.pending.length || this.overlay || !this.container) return;
      const front = this.pending[0];
      if (!front.shown) {
        front.shown = true;
        front.shownAt = this.frame;
      }
      const exitQuestion = front.method === "exitGame";
      const veil = document.createElement("div");
      veil.className = "host-overlay";
      veil.dataset.method = front.method;
      const box = document.createElement("div");
      box.className = "host-box";
      veil.appendChild(box);
      const line = (text, cls) => {
        const p = document.createElement("p");
        p.textContent = text;
        p.className = cls;
        box.appendChild(p);
      };
      line("HOST PLACEHOLDER", "host-title");
      if (exitQuestion) {
        line("Quit Purrdash?", "host-what");
        line("exitGame: the host asks before it sends callExit", "host-note");
        line("the back key again quits too", "host-note");
        const row = document.createElement("div");
        row.className = "host-buttons";
        for (const [name, caption] of [["quit", "Quit"], ["goOn", "Keep playing"]]) {
          const b = document.createElement("button");
          b.className = "host-" + name;
          b.textContent = caption;
          b.addEventListener("click", (e) => { e.stopPropagation(); this.finishExit(name === "quit"); });
          row.appendChild(b);
        }
        box.appendChild(row);
        veil.addEventListener("click", () => this.finishExit(false));
      } else {
        line(TITLES[front.method], "host-what");
        line("sends " + this.describeAnswer(front.method), "host-note");
        line(this.config.answer === "tap" ? "tap to close" : "closes by itself in 0.5 s", "host-close");
        if (this.config.answer === "tap") veil.addEventListener("click", () => this.finishFront());
      }
      // Every touch stops here, as on a phone where the ad covers the game.
      for (const type of ["pointerdown", "pointerup", "touchstart", "touchend", "mousedown", "mouseup"]) {
        veil.addEventListener(type, (e) => e.stopPropagation());
      }
      this.container.appendChild(veil);
      this.overlay = veil;
    }

    takeOverlayOff() {
      if (this.overlay) this.overlay.remove();
      this.overlay = null;
    }

    finishExit(quit) {
      if (!this.pending.length || this.pending[0].method !== "exitGame") return;
      this.pending.shift();
      this.takeOverlayOff();
      if (quit) {
        log("I", "exitGame ended [placeholder]: quit, callExit");
        this.send("callExit", 0);
        return;
      }
      log("I", "exitGame ended [placeholder]: the player goes on");
      if (this.pending.length) this.show();
    }

    finishFront() {
      if (!this.pending.length) return;
      const method = this.pending.shift().method;
      this.takeOverlayOff();
      log("I", method + " ended [placeholder]: " + this.describeAnswer(method));
      if (method === "playVideo") {
        this.send("reward", this.config.reward);
        this.send("setPlay", 0);
      } else if (method === "showAd_1") {
        this.send("reward", this.config.reward);
        this.send("callCloseAd1", 1);
      } else if (method === "showAd_2") {
        this.send(this.config.ad2 === "revive" ? "revive" : "callCloseAd2", 0);
      }
      if (this.pending.length) this.show();
    }

    // Before each frame is stepped: a delayed switch answer and automatic answers.
    tick(frame, frameSeconds) {
      this.frame = frame;
      if (this.switchLeft !== null) {
        this.switchLeft -= frameSeconds;
        if (this.switchLeft <= 1e-6) {
          this.switchLeft = null;
          log("I", "startGetSwitch answered: getSwitch(" + this.config.hostSwitch + "), getSelfSwitch(" +
              this.config.selfSwitch + ")");
          this.answerSwitches();
        }
      }
      if (!this.pending.length) return;
      // The quit question waits for the player, whatever the ads do.
      if (this.config.answer === "auto" && this.pending[0].method !== "exitGame" && --this.pending[0].framesLeft <= 0) {
        this.finishFront();
        return;
      }
      this.show();
    }

    // The request on screen ("playVideo", ...), "" for none.
    showing() { return this.pending.length ? this.pending[0].method : ""; }
  }

  window.PurrWebHost = WebHost;
})();
