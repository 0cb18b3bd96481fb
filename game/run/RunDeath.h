// The death and its ways back into the same run. When an unprotected cat hits an
// obstacle the run pauses, the cat dies, the best score is settled (a new best is
// stored at once, whatever follows), and the host's switches choose the way back:
//
//   host switch   self switch   way back
//   0             any           the revive offer (NewRecordLayer), five a day; the sixth
//                               death of a day goes straight to the main menu
//   not 0         1             the death dialog (DeadLayer): a countdown, ad panel 2, an
//                               instant revive
//   not 0         not 1         the revive gift (GiftLayer, gift 5)
//
// A revive reaches the run as a notification ("REVIVE", GIFT_REVIVE); "CLOSE_AD_2" ends
// it in the result dialog. Each observer only schedules the work for the next frame on
// the layer's own timer (addRe, addGiftRe, addMain), and each is acted on only while the
// run waits on it: one revive per death, and nothing once the result is shown. A revive
// puts the cat back into the paused run with the windmill running.
#pragma once

class GameLayer;

class RunDeath {
public:
    // The way back a death offered, while the run waits on it.
    enum class Route { None, Offer, Dialog, Gift };

    explicit RunDeath(GameLayer& run) : run_(run) {}

    void die();       // showResurrection: the pause, the cat's death, the best, the way back
    void revive();    // playerResurrection: the offer closes, the run goes on with the windmill

    // The observers: whether the notification is one the run waits on (else one line
    // says it is ignored).
    bool waitsOnRevive() const;       // "REVIVE": ad panel 2's or the offer's
    bool waitsOnGiftRevive() const;   // GIFT_REVIVE
    bool waitsOnCloseAd2() const;     // "CLOSE_AD_2": the death dialog's ad panel 2
    // The next frame's work, checked again: another answer of the same frame may have
    // revived or ended the run.
    void reviveFromAd();        // addRe: the death dialog and the tip close, the revive
    void reviveFromGift();      // addGiftRe: the death dialog closes, the revive
    void showResult();          // addMain: the result dialog replaces the run

    Route getRoute() const { return route_; }
    bool isDead() const { return route_ != Route::None; }

private:
    bool resultShown() const;   // the result dialog is over (or in place of) the run
    bool waitingOnAd2() const;  // the death dialog's ad panel 2 is what the run waits on

    GameLayer& run_;
    Route route_ = Route::None;
};
