// The main menu: logo, start button, music switch and about panel. It starts the
// background music, asks for the banner (and, by the switches, an interstitial) each
// time it enters, and hands the back key to the host to leave the application.
#pragma once

#include "engine/input/Input.h"
#include "game/app/BaseLayer.h"

namespace eng {
class Button;
class Node;
}  // namespace eng

class MainLayer : public BaseLayer {
public:
    static MainLayer* createLayer();   // autoreleased, named "MainLayer"

    bool init() override;              // base init, then music 1 and the two key listeners
    void initData() override;          // music flag from the stored switch
    void initUI() override;            // "MainLayer.csb", logo shake, buttons, about panel
    void onEnter() override;           // seed; interstitial when both switches are 1; banner
    void onExit() override;            // drops this layer's notification observers
    void onKeyReleased(eng::KeyCode code) override;   // back key: the host's "exitGame"

    void dealButtonClick(eng::Node* sender);

protected:
    MainLayer() = default;

private:
    bool isMusic = true;
    eng::Node* aboutPanel = nullptr;     // "panel_about" of the layout (not owned)
    eng::Button* musicButton = nullptr;  // "btn_music" of the layout (not owned)
};
