// Static helpers every layer uses: widget lookup in loaded layouts, button wiring,
// dialog pop-in/out, shakes, armatures, particles, JSON lookups, level files.
//
// A helper asked for a widget that is not there (or is not a button) logs one line
// under the tag "ui" and does nothing (the lookups return nullptr).
#pragma once

#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/ui/Widget.h"
#include "game/actors/MapData.h"

namespace eng {
class Action;
class Armature;
class Button;
class Layer;
class Node;
class ParticleSystem;
class Scene;
}  // namespace eng

class UIUtils {
public:
    // --- lookups and wiring ---
    // Depth-first, pre-order: root itself, then each child's subtree in child order.
    static eng::Node* seekNodeByName(eng::Node* root, const std::string& name);
    static eng::Node* seekNodeByTag(eng::Node* root, int tag);
    // seekNodeByName's node when it is a T ("Image", "Button": `kind`); else nullptr
    // and one line naming the layout, the kind and the name.
    template <class T>
    static T* seekWidget(eng::Node* root, const std::string& name, const char* layout, const char* kind) {
        T* widget = dynamic_cast<T*>(seekNodeByName(root, name));
        if (!widget) logMissingWidget(layout, kind, name);
        return widget;
    }
    // Finds the button `name` under root and sets its click handler; the button or nullptr.
    static eng::Button* initButtonClick(eng::Node* root, const std::string& name, eng::ClickCallback handler);
    // The same with a touch handler that hears every phase.
    static eng::Button* initButtonTouch(eng::Node* root, const std::string& name,
                                        eng::TouchEventCallback handler);
    // The same with a handler that hears only a touch released over the button (the
    // ended phase; a touch dragged off and released elsewhere is cancelled).
    static eng::Button* initButtonRelease(eng::Node* root, const std::string& name, eng::ClickCallback handler);

    // Loads a dialog's layout onto `layer` and gives its panel "Panel_content", where
    // its widgets are; nullptr when the layout is broken (the reader logs it) or has no
    // such panel (one line).
    static eng::Node* addDialogLayout(eng::Node* layer, const char* layout);

    // --- dialog animations ---
    // root's direct child `name` pops in from scale 0 to 1 (back-out); root is shown.
    static void showDialog(eng::Node* root, const std::string& name, float duration);
    // root's direct child `name` shrinks to 0 (back-in), then root is hidden.
    static void hideDialog(eng::Node* root, const std::string& name, float duration);
    // root's direct child `name` moves by offset, then root is hidden.
    static void hideDialogByMove(eng::Node* root, const std::string& name, eng::Vec2 offset, float duration);
    // Wobble around `scale` for 1.6 s (for ever when repeat), ending on exactly `scale`.
    static void showShakeAction(eng::Node* node, float scale, bool repeat);
    // The pulse of a button that asks for a tap: to 1.05 and back twice in 0.4 s, then
    // 0.5 s at rest, for ever (a 0.9 s cycle).
    static void showPulseAction(eng::Node* node);
    // Shows node's parent; node bounces in from scale 0 over 0.8 s.
    static void runShowAction(eng::Node* node);
    // x scale 0, then after 0.4 s bounces to (1, 1) over 1.0 s.
    static void runEaseBounceAction(eng::Node* node);
    // Shrinks node in 0.1 s, waits 0.2 s, hides and removes node's parent (and `other`).
    static void runShowCloseAction(eng::Node* node, eng::Node* other);
    // Jumps by offset, then springs back over 1.0 s (elastic-out).
    static void playMoveAction(eng::Node* node, eng::Vec2 offset);
    // Moves by offset over 0.3 s.
    static void playReMoveAction(eng::Node* node, eng::Vec2 offset);
    // A frame animation of the first `count` named frames, `delay` s each; for ever when loop.
    static eng::Action* getEffectAction(int count, const std::vector<std::string>& frameNames, float delay,
                                        bool loop);

    // --- effects ---
    // Loads "name.ExportJson" (once) and makes a new armature of it; never nullptr.
    static eng::Armature* getArmature(const std::string& name);
    // A particle system from `file`, placed at position in parent and added to it.
    static eng::ParticleSystem* playParticle(const std::string& file, eng::Vec2 position, eng::Node* parent);
    static eng::ParticleSystem* createParticle(const std::string& file, eng::Node* parent, eng::Vec2 position);

    // A new scene holding `layer`, which is named "MyLayer".
    static eng::Scene* createScene(eng::Layer* layer);

    // --- JSON files (a root array of objects; index counts from 1) ---
    // Element index's integer member key; 0 when anything is missing.
    static int getJsonIntData(const std::string& file, int index, const std::string& key);
    // Element index's string member key; "???" for a file that is not JSON, "" when missing.
    static std::string getJsonStringData(const std::string& file, int index, const std::string& key);

    // Level files "map_%d.xml" (implemented in game/actors/MapLoader.cpp).
    static MapData getMapData(int n);
    static std::vector<MapData> getAllMapData();   // levels 1..30

    // A fault of a layout or a picture, said once (a dialog made again says nothing more).
    static void warnOnce(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

private:
    static void logMissingWidget(const char* layout, const char* kind, const std::string& name);
};
