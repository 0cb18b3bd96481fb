// Values that live while the process runs: the host's switches and rewards, the
// result of the last run, the login day; the daily reset; the best score; ads.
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
