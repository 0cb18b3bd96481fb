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
    int getDaojuNum(int id) const;       // prop id 1..4 (0 for any other id)
    // Adds delta; never below 0 (a use of a prop that is not there: logged, stays 0),
    // saturates at INT_MAX; other ids: logged, ignored.
    void setDaojuNum(int id, int delta);
    // The shop's trade: `cost` coins for one prop `id`, stored as one change of the
    // store (coins and count in one transaction: a kill never leaves the coins spent
    // and the prop missing, or the reverse). False, and nothing changes, when the
    // coins don't cover it, the id is not a prop, the cost is negative or the count
    // can't grow.
    bool exchangeDaoju(int id, int cost);
    int getKeepDay() const { return keepDay; }
    void setKeepDay(int day);
    bool checkNowDay();                  // true (and stores today) when the day changed
    void grantGift(int giftType);        // applies gift 1..9, closes the gift dialog, refreshes counts

    void loadMapData();                  // reads the 30 level files
    MapData getMapDataByMapId(int id) const;   // a copy; empty outside 1..30

    // Tests: forget the instance so the next getInstance() reads the store again.
    static void resetInstanceForTests();
    // Tests: a level table of their own (entry i is level i + 1).
    void setMapDataForTests(std::vector<MapData> levels) { mapDataList = std::move(levels); }

private:
    DataManager();
    void addAll(int coins, const int (&props)[4]);   // coins and prop counts, one change of the store

    static DataManager* dataManager;

    bool isMusic = true;
    int daojuNum[4] = {1, 1, 1, 1};
    int coinNum = 0;
    std::vector<MapData> mapDataList;
    int keepDay = 0;
};
