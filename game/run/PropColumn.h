// The props in play: the column of three HUD slots (PropNode) and what each of the four
// props does while it runs.
//
//   1 banana    coins count double (coin factor 2); effect animation 1 plays
//   2 pear      the track at half speed; effect animation 2 plays; ends the windmill
//   3 helmet    absorbs the next obstacle hit; the cat wears it
//   4 windmill  the track at 1200, the cat leaps by itself and smashes obstacles; ends the
//               pear; afterwards 3 s of blinking invincibility
//
// Each runs five seconds of unpaused play in a slot of its own; a prop started while it
// runs refills its slot and does nothing more. Busy slots fill the rows 0, 1, 2 from
// the top in the order their props started; a slot that frees a row lets the ones
// below move up. While any prop runs the speed ramp holds (rules::rampStep).
//
// It works on its GameLayer's prop fields (the four flags, the coin factor, the speed,
// the slots and the next row); the layer's spec'd operations (useFengkuanxiangjiao …,
// cancleProp, refushPropNode, breakTouKui, addCoin) come here.
#pragma once

class GameLayer;
class PropNode;

class PropColumn {
public:
    explicit PropColumn(GameLayer& run) : run_(run) {}

    void createSlots();            // three free slots on the game panel, out of view
    void start(int id);            // starts prop id, or refills it while it runs
    void cancel(int id);           // a slot's prop has ended: its effect is undone
    void closeGap(int row);        // a slot left `row`: the ones below move up
    void breakHelmet();            // the helmet took a hit: its slot ends now
    void addCoins(int n);          // n × the coin factor to the player's coins, and the counter

    bool isRunning(int id) const;
    bool anyRunning() const;

private:
    PropNode* slotShowing(int id) const;
    void takeSlot(int id);         // the first free slot shows id in the next row

    GameLayer& run_;
};
