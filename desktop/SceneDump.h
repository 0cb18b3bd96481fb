// The scene tree as JSON, for scripts' "dump" lines and for checks from outside:
//
//   { "frame": 240,
//     "scene": { "name": "", "kind": "Scene", "visible": true, "touchable": false,
//                "x": 0, "y": 0, "width": 540, "height": 960, "scaleX": 1, "scaleY": 1,
//                "opacity": 255, "children": [ ... ] } }
//
// Every node has those keys (position and size in its parent's design units, numbers
// to three decimals; "touchable": a touch at the widget's centre would reach it now,
// as the widget itself decides: touch-enabled, enabled, it and all its ancestors
// visible, not scaled to nothing; false for other nodes), in drawing order. Sprites and widgets that show a
// picture add "picture"; labels, texts and titled buttons add "text". Beside "scene",
// "stats" counts what a long session could pile up: "nodes" (of that tree), "textures"
// (cached), "updates" and "timers" (scheduled), "actions" (running), "observers" (of
// notifications), "registryPending" and "registryActive" (the run's collision
// registry). The same run dumps the same figures (a replay compares its dumps whole):
// the process's memory is for the one who samples it to read (/proc/PID/status).
#pragma once

#include <string>

#include "engine/base/Geometry.h"

namespace eng {
class Node;
class Widget;
}

// The JSON text of the tree under `root` (the running scene when null), or of an
// empty scene ("scene": null) when there is none.
std::string dumpScene(const eng::Node* root, unsigned long frame);
// Writes dumpScene(running scene) to `path`; false and the reason in `why` ("no space
// left on device") if it can't.
bool writeSceneDump(const std::string& path, unsigned long frame, std::string* why = nullptr);

// The topmost visible widget named `name` under `root` (the last of them in drawing
// order whose ancestors are all visible), or nullptr.
eng::Widget* findTopmostWidget(eng::Node* root, const std::string& name);
// The centre of a node's content rectangle in design (world) units.
eng::Vec2 worldCentre(const eng::Node* node);
