// The run: one climb of the cat up the endless track, in one full-screen layer named
// "GameLayer". The cat stays at height 300 and only moves sideways; two level chunks,
// each 1920 high, slide down at the run's speed and are replaced by the next levels
// (1, 2 … 30, 1 …) as they leave the screen. The distance scrolled is the score.
//
// One frame, unless paused or over (rules::stepFrame, game/rules/RunStep.h): the
// background, the cat, the chunks (moveTMXMap), the score and the speed ramp
// (updateScore), then the collision test of the registry (SpriteManager), which calls
// back for coins, the combo, props, helmet hits and death. Pausing skips that step
// only: the layer's own timers (the one-frame work of the host's notifications, the
// tian pop-up) keep running. Every step takes its arithmetic from game/rules.
//
// This file is the wiring and the frame; each of the run's other jobs has a room of its
// own beside it, which works on this layer's fields:
//   RunHud       the HUD ("GameLayer.csb"): counters, the pause panel, music, the teach
//                pages, the combo badge and the level and new-best banners
//   PropColumn   the four props in their three slots (PropNode) and what each does
//   RunDeath     the death and its ways back: the offers by the host's switches and the
//                day's count, the revive notifications and their one-frame work
//   TianPopUp    whether a run gets the tian pop-up, and when it may open
//
// A tap anywhere no widget takes makes the cat leap (not while the windmill runs); the
// back key pauses.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/input/Input.h"
#include "engine/ui/Widget.h"
#include "game/actors/PropNode.h"
#include "game/app/BaseLayer.h"
#include "game/rules/RunRules.h"
#include "game/run/PropColumn.h"
#include "game/run/RunDeath.h"
#include "game/run/RunHud.h"

namespace eng {
class Armature;
class AtlasLabel;
class Button;
class ImageView;
class Node;
class Ref;
}  // namespace eng

class BgLayer;
class CatSprite;
class MapSprite;

class GameLayer : public BaseLayer {
public:
    static GameLayer* create();        // autoreleased; nullptr if its initialisation fails
    static GameLayer* createLayer();   // create(), named "GameLayer"

    // Base init (data, HUD, touch), seed, the back key, beginGame, the per-frame step,
    // the tian pop-up's draw.
    bool init() override;
    void initData() override;
    void initUI() override;            // the background, decorations, the HUD and its handlers
    void refush() override;            // coin and prop count labels from the player's data
    void onEnter() override;           // observers; behind the pre-run shop when both switches are 1
    void onExit() override;            // observers go, newRecordFlag is cleared, the registry forgets the run
    bool onTouchBegan(eng::Touch* touch) override;     // a leap, unless the windmill runs
    void onKeyReleased(eng::KeyCode code) override;    // back: pause with the panel; P: the pause button
    void onKeyPressed(eng::KeyCode code);              // space or up: a leap, as a tap
    void update(float dt) override;    // the per-frame step

    // --- the run ---
    void beginGame();                  // speed, slots, registry, chunks 1 and 2, the cat, the start animation
    MapSprite* loadMap();              // builds the next level's chunk at z 1 and advances the id
    void moveTMXMap(float dt);         // scrolls both chunks and the distance one frame
    void updateScore(float dt);        // the score label, the new-best tip, the speed ramp
    void gamePause(bool pause);        // pauses or resumes the step, the cat, the effects and slots
    void gameOver(bool);               // the main menu replaces the run

    // --- HUD and controls ---
    void dealButtonClick(eng::Node* sender);
    void dealButtonTouch(eng::Node* sender, eng::TouchEventType type);

    // --- props ---
    void initPropNode();               // the three slots on the game panel
    void useFengkuanxiangjiao();       // prop 1: coins count double
    void useBingtangxueli();           // prop 2: half speed (ends the windmill)
    void usefangbaotoukui();           // prop 3: the helmet
    void useWudifengche();             // prop 4: the windmill (ends the pear)
    void cancleProp(int id);           // a slot's prop ended: undo its effect
    void refushPropNode(int row);      // a slot left `row`: the ones below move up
    void breakTouKui();                // the helmet took a hit
    void addCoin(int n);               // n × the coin factor to the player's coins

    // --- combo and tips ---
    void addComboNum();                // a coin: every 20th shows the combo badge
    void resetComboNum();
    void showLevelTips();              // the level banner
    void showNewTips();                // the new-best banner
    void popTian(float);               // the tian pop-up, from its one-shot timer

    // --- death and revive ---
    void showResurrection();           // the cat died: pause, settle the best score, offer a way back
    void playerResurrection();         // back into the run with the windmill
    void revive(eng::Ref* sender);       // "REVIVE"
    void close_ad_2(eng::Ref* sender);   // "CLOSE_AD_2"
    void giftRevive(eng::Ref* sender);   // GIFT_REVIVE
    void addRe(float);
    void addMain(float);
    void addGiftRe(float);

    // --- what the run shows to tests, dumps and the autoplay ---
    // The way back a death offered, while the run waits on it.
    using DeathRoute = RunDeath::Route;
    int getDistance() const { return distance; }
    int getScore() const;
    float getSpeed() const { return speed; }
    float getSpeedFactor() const { return speedFactor; }
    int getNextMapId() const { return nextMapId; }
    int getLevel() const { return level; }
    int getComboCount() const { return comboCount; }
    int getCoinFactor() const { return coinFactor; }
    bool isPropActive(int id) const;   // prop 1 … 4 running
    bool isPaused() const { return paused; }
    bool isOver() const { return over; }
    bool isDead() const { return deathRoutes.isDead(); }
    DeathRoute getDeathRoute() const { return deathRoutes.getRoute(); }
    int getTeachPage() const { return teachPage; }
    bool isMusicOn() const { return musicOn; }
    CatSprite* getCat() const { return cat; }
    MapSprite* getChunkA() const { return chunkA; }
    MapSprite* getChunkB() const { return chunkB; }
    BgLayer* getBackground() const { return background; }
    const std::vector<eng::RefPtr<PropNode>>& getPropSlots() const { return propSlots; }
    int getNextSlotIndex() const { return nextSlotIndex; }
    bool isTianPending() const;        // the tian pop-up is scheduled and not shown yet

protected:
    GameLayer() = default;
    ~GameLayer() override;

    void showShop(int mode);
    void pauseWithPanel();   // the pause button's work: the panel, an interstitial by the switch

    bool musicOn = true;
    bool over = false;
    bool paused = false;
    eng::Node* gamePanel = nullptr;            // "panel_game": parent of the slots
    eng::Node* pausePanel = nullptr;           // "panel_pause"
    eng::ImageView* teachImage = nullptr;      // "img_teach"
    eng::Button* musicButton = nullptr;        // "btn_music"
    eng::AtlasLabel* distanceLabel = nullptr;  // "atlasLabel_juli"
    eng::AtlasLabel* coinLabel = nullptr;      // "atlasLabel_coin"
    eng::AtlasLabel* propLabels[4] = {};       // "atlasLabel_prop_%d", props 1 … 4
    eng::ImageView* comboImage = nullptr;      // "img_combo"
    eng::ImageView* levelImage = nullptr;      // "img_level"
    eng::AtlasLabel* comboLabel = nullptr;     // "atlasLabel_combo"
    eng::AtlasLabel* levelLabel = nullptr;     // "atlasLabel_level"
    eng::ImageView* newImage = nullptr;        // "img_new"
    eng::Armature* effect1 = nullptr;          // "armatureNode_1": the start and prop 1
    eng::Armature* effect2 = nullptr;          // "armatureNode_2": prop 2
    MapSprite* chunkA = nullptr;               // children of the layer
    MapSprite* chunkB = nullptr;
    BgLayer* background = nullptr;
    CatSprite* cat = nullptr;
    std::vector<eng::RefPtr<PropNode>> propSlots;   // the three slots, retained
    int teachPage = 1;
    int distance = 0;
    int nextMapId = 1;
    int level = 1;
    int comboCount = 0;
    bool newTipShown = false;
    bool prop2Active = false, prop1Active = false, prop3Active = false, prop4Active = false;
    int nextSlotIndex = 0;
    int coinFactor = 1;
    float speed = 0;
    float speedFactor = rules::kStartSpeedFactor;
    float baseSpeed = rules::kBaseSpeed;       // the rules' speeds, as the layer's own fields
    float dashSpeed = rules::kDashSpeed;

    // The rooms (see the top of this file); each holds what is its own beside the fields above.
    RunHud hud{*this};
    PropColumn propColumn{*this};
    RunDeath deathRoutes{*this};

private:
    friend class RunHud;
    friend class PropColumn;
    friend class RunDeath;
    struct Frame;   // the run's part of rules::stepFrame
};
