// The run's heads-up display: the layout "GameLayer.csb" with the score, the best, the
// coins and the four prop buttons with their stored counts; the pause panel (continue,
// main menu, music, a two-page teach picture) and the shop button; the backdrop and the
// decorations behind it; the combo badge and the level and new-best banners over it.
//
// It works on the widget fields of its GameLayer (found once, in build) and shows what
// the layer tells it; the layer decides what happens (GameLayer.cpp's dealButtonClick
// and dealButtonTouch are the controls' wiring). A widget the layout lacks is logged
// when it is looked up and then left out of whatever would touch it.
#pragma once

namespace eng {
class Node;
}

class GameLayer;

class RunHud {
public:
    explicit RunHud(GameLayer& run) : run_(run) {}

    // initUI: the background (z 0), two decorations (z 1) and the motes (z 2), then the
    // HUD's layout (z 3), its widgets and their handlers, the counters and the
    // widgets' places. The chunks (z 1) and the cat (z 2) come afterwards.
    void build();
    void refresh();                // the coin and prop counters from the player's data
    void showCoins(int coins);
    void showScore(int score);     // the distance counter, when the score changed

    void openPausePanel();         // shows the pause panel, its body growing in 0.2 s
    void closePausePanel();        // its body shrinks in 0.2 s, then the panel hides
    void showMusic(bool on);       // the music button's picture: "xon.png" or "xoff.png"
    void turnTeachPage();          // page 1 "tom058.png" and page 2 "img_bigGift.png", in turn

    // The combo badge with its count at h × 0.55, with "iceIn.wav": it grows and fades in
    // (0.4 s), waits 0.3 s, rises 50 while it fades out (0.4 s), and stays at opacity 0.
    void showCombo(int count);
    // The level banner from the left to (240, h × 0.7) and out to the right.
    void showLevelBanner(int level);
    // The new-best banner from the left to the centre and out to the right.
    void showNewBestBanner();

private:
    GameLayer& run_;
    int shownScore_ = -1;   // what the distance counter shows
};
