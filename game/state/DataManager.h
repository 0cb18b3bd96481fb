// The player's data kept across launches (sound switch, coins, prop counts, day
// marker), the level table, and the gifts. Every change is written to the settings
// store at once.
#pragma once

#include <vector>

#include "engine/base/Ref.h"
#include "game/actors/MapData.h"

class DataManager : public eng::Ref {
public:
    static DataManager* getInstance();

    bool getIsMusic() const { return isMusic; }
    void setIsMusic(bool on);            // stores "isMusic", resumes or pauses the music
    int getCoinNum() const { return coinNum; }
    void setCoinNum(int delta);          // adds delta; never below 0, saturates at INT_MAX
    int getDaojuNum(int id) const;       // prop id 1..4
    void setDaojuNum(int id, int delta); // adds delta (no lower bound)
    int getKeepDay() const { return keepDay; }
    void setKeepDay(int day);
    bool checkNowDay();
    void grantGift(int giftType);

    void loadMapData();
    MapData getMapDataByMapId(int id) const;

    // Tests: forget the instance so the next getInstance() reads the store again.
    static void resetInstanceForTests();

private:
    DataManager();
    static DataManager* dataManager;

    bool isMusic = true;
    int daojuNum[4] = {1, 1, 1, 1};
    int coinNum = 0;
    std::vector<MapData> mapDataList;
    int keepDay = 0;
};
