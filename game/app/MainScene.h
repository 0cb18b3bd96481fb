// The root scene: after the loading scene it is the one scene of the process. Every
// screen (main menu, run, results, dialogs) is a layer added to it by name; layers
// find each other through it. Only SceneManager changes its layers.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Scene.h"

class MainScene : public eng::Scene {
public:
    // The one instance: created and initialised on the first call, the same one after.
    static MainScene* createScene();
    static MainScene* g_mainScene;      // null until the first createScene

    // Scene init, SceneManager (asks the host for its switches), the main menu, seed.
    bool init() override;
    void update(float dt) override;     // nothing

    void addLayer(eng::Node* layer);                 // remembers its name, adds it on top
    void removeLayer(eng::Node* layer);              // with cleanup; the name list stays
    void removeLayerByName(const std::string& name); // the earliest child of that name, if any
    void removeAllLayer();                           // every remembered name, then forgets them
    const std::vector<std::string>& getLayerNames() const { return layerNames; }

protected:
    MainScene() = default;
    ~MainScene() override;

private:
    std::vector<std::string> layerNames;   // names added through addLayer, in order, duplicates kept
};
