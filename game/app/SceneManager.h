// Navigation: the one object through which layers change what is on the root scene.
// addLayer replaces the whole screen, addDialog puts a dialog on top, dialogs remove
// themselves by name; relays reach the run, the shop and the gift dialog by name and
// do nothing when that layer is not on screen. Arriving at the main menu may open
// the daily notice or the gift dialog, by the host's switches.
#pragma once

#include <string>

#include "engine/base/Ref.h"

class BaseLayer;

class SceneManager : public eng::Ref {
public:
    // The instance; the first call seeds the random generator and asks the host
    // ("startGetSwitch") to fetch its switches.
    static SceneManager* getInstance();

    void addLayer(BaseLayer* layer);     // clears the root scene, adds the layer; main-menu rule
    void addDialog(BaseLayer* layer);    // on top of whatever is shown
    void removeLayer(BaseLayer* layer);
    void removeLayerByName(const std::string& name);

    void refushGameLayer();              // the run redraws its coin and prop counts
    void refushShopLayer();              // the shop redraws its coin count
    void gameOver();                     // the run ends; the main menu comes back
    void recoveryGame();                 // the paused run resumes and redraws
    void closeGiftLayer(bool navigate);  // the gift dialog closes

    void closeOneTipsGiftLayer() { --firstOpen; }
    int getFirstOpen() const { return firstOpen; }

    // Tests: forget the instance so the next getInstance() is a first use again.
    static void resetInstanceForTests();

private:
    SceneManager() = default;
    void showMainMenuDialog();           // the notice or gift dialog over a new main menu

    static SceneManager* sceneManager;
    int firstOpen = 0;
};
