// Values that live while the process runs: the host's switches and rewards, the
// result of the last run, the login day; the daily reset and the daily counters; the
// best score; ads.
#pragma once

class GameManager {
public:
    static GameManager* getInstance();
    void init();

    int getMaxHigh() const;              // stored "MAX_HIGH"
    void setMaxHigh(int high);           // stores and flushes
    void showBanner();
    void hideBanner();
    void showInstl();

    // The daily counters, set back by the daily reset (init). Each take counts one use
    // when the day's limit allows it, makes it durable (a flush) and says so; false
    // (nothing stored) once the day's uses are spent.
    static constexpr int kReviveOffersPerDay = 5;   // "revive_count": revive offers (host switch 0)
    static constexpr int kTianPopUpsPerDay = 4;     // "tian_count": tian pop-ups scheduled
    bool takeReviveOffer();
    bool takeTianPopUp();
    bool takeDailyNotice();   // "is_show_song": the daily notice, once a day

    int loginDay = 0;
    int hostSwitch = 1;
    int selfSwitch = 0;
    bool allowInstl = true;
    bool newRecordFlag = false;
    int rewardNum = 0;
    int closeAd1Flag = 0;
    int lastHigh = 0;

    static void resetInstanceForTests();

private:
    GameManager() = default;
};
