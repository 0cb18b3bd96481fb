#include "game/state/DataManager.h"

#include <climits>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/notify/NotificationCenter.h"
#include "engine/settings/Settings.h"
#include "game/app/SceneManager.h"
#include "game/app/UIUtils.h"
#include "game/names/Gifts.h"
#include "game/names/Notifications.h"
#include "game/names/SettingsKeys.h"
#include "game/rules/RunRules.h"
#include "game/state/SoundManager.h"

DataManager* DataManager::dataManager = nullptr;

namespace {

constexpr const char* kTag = "DataManager";

// a + b kept inside the int range instead of wrapping round.
int saturatingAdd(int a, int b) {
    long long sum = static_cast<long long>(a) + b;
    if (sum > INT_MAX) return INT_MAX;
    if (sum < INT_MIN) return INT_MIN;
    return static_cast<int>(sum);
}

// A count read from the store: a negative one (an older game let a prop count go
// below 0) counts as 0, with one line.
int readCount(const eng::Settings& store, const std::string& name, int def) {
    int value = store.getInt(name, def);
    if (value >= 0) return value;
    ENG_LOGW(kTag, "\"%s\" is stored as %d; it counts as 0", name.c_str(), value);
    return 0;
}

}  // namespace

DataManager::DataManager() {
    eng::Settings& store = eng::Settings::getInstance();
    isMusic = store.getBool(SettingsKey::kIsMusic, true);
    keepDay = store.getInt(SettingsKey::kKeepDay, 0);
    coinNum = readCount(store, SettingsKey::kCoinNum, 0);
    for (int id = 1; id <= 4; ++id) daojuNum[id - 1] = readCount(store, SettingsKey::daojuNum(id), 1);
}

DataManager* DataManager::getInstance() {
    if (!dataManager) dataManager = new DataManager();
    return dataManager;
}

void DataManager::resetInstanceForTests() {
    if (dataManager) dataManager->release();
    dataManager = nullptr;
}

void DataManager::setIsMusic(bool on) {
    isMusic = on;
    eng::Settings::getInstance().setBool(SettingsKey::kIsMusic, on);
    if (on) {
        SoundManager::getInstance()->resumeGameBgMusic();
    } else {
        SoundManager::getInstance()->pauseGameBgMusic();
    }
}

void DataManager::setCoinNum(int delta) {
    // Saturates at INT_MAX: a host reward near the limit must not wrap the balance
    // round to a negative sum (which would then be clamped to 0 and lose everything).
    int sum = saturatingAdd(coinNum, delta);
    coinNum = sum < 0 ? 0 : sum;
    eng::Settings::getInstance().setInt(SettingsKey::kCoinNum, coinNum);
}

int DataManager::getDaojuNum(int id) const {
    if (id < 1 || id > 4) return 0;
    return daojuNum[id - 1];
}

void DataManager::setDaojuNum(int id, int delta) {
    if (id < 1 || id > 4) {
        ENG_LOGW(kTag, "setDaojuNum: no prop %d (props are 1 to 4); nothing changed", id);
        return;
    }
    // Callers check the count before they take one away; one that did not must not
    // leave a debt of props that later gifts silently pay off.
    int& count = daojuNum[id - 1];
    int sum = saturatingAdd(count, delta);
    if (sum < 0) {
        ENG_LOGW(kTag, "setDaojuNum(%d, %d): only %d left; the count stays at 0", id, delta, count);
        sum = 0;
    }
    count = sum;
    eng::Settings::getInstance().setInt(SettingsKey::daojuNum(id), count);
}

bool DataManager::exchangeDaoju(int id, int cost) {
    if (id < 1 || id > 4 || cost < 0) {
        ENG_LOGW(kTag, "exchangeDaoju(%d, %d): no such trade; nothing changed", id, cost);
        return false;
    }
    int& count = daojuNum[id - 1];
    if (coinNum < cost || count == INT_MAX) return false;
    coinNum -= cost;
    ++count;
    eng::Settings::getInstance().setMany(
        eng::Settings::Batch().setInt(SettingsKey::kCoinNum, coinNum).setInt(SettingsKey::daojuNum(id), count));
    return true;
}

void DataManager::addAll(int coins, const int (&props)[4]) {
    // One change of the store: a gift of coins and props, or of several props, never
    // reaches the file in parts (a kill between them would leave half a gift).
    eng::Settings::Batch batch;
    if (coins != 0) {
        const int sum = saturatingAdd(coinNum, coins);
        coinNum = sum < 0 ? 0 : sum;
        batch.setInt(SettingsKey::kCoinNum, coinNum);
    }
    for (int id = 1; id <= 4; ++id) {
        if (props[id - 1] == 0) continue;
        int& count = daojuNum[id - 1];
        const int sum = saturatingAdd(count, props[id - 1]);
        count = sum < 0 ? 0 : sum;
        batch.setInt(SettingsKey::daojuNum(id), count);
    }
    if (!batch.empty()) eng::Settings::getInstance().setMany(batch);
}

void DataManager::setKeepDay(int day) {
    keepDay = day;
    eng::Settings::getInstance().setInt(SettingsKey::kKeepDay, day);
}

bool DataManager::checkNowDay() {
    int today = eng::clock::dayOfYear();
    if (today == keepDay) return false;
    setKeepDay(today);
    return true;
}

void DataManager::grantGift(int giftType) {
    bool navigate = true;   // the gift dialog goes on as after its close button
    bool revive = false;
    switch (giftType) {
        case Gift::kPack200: setCoinNum(200); break;
        case Gift::kPack666: setCoinNum(666); break;
        case Gift::kPack1200: setCoinNum(1200); break;
        case Gift::kPack3800: setCoinNum(3800); break;
        case Gift::kRevive:
            setDaojuNum(4, 3);
            navigate = false;
            revive = true;
            break;
        case Gift::kMenu: addAll(0, {2, 2, 2, 2}); break;
        case Gift::kCoinsAndWindmills: addAll(1200, {0, 0, 0, 2}); break;
        case Gift::kBigCoins: setCoinNum(3800); break;
        case Gift::kInstantRevive:
            navigate = false;
            revive = true;
            break;
        default: break;   // grants nothing, still closes and refreshes
    }
    // The revive continues the run, so the gift dialog then only closes (navigate false).
    if (revive) eng::NotificationCenter::getInstance().post(GIFT_REVIVE);
    SceneManager* scenes = SceneManager::getInstance();
    scenes->closeGiftLayer(navigate);
    scenes->refushGameLayer();
    scenes->refushShopLayer();
}

void DataManager::loadMapData() { mapDataList = UIUtils::getAllMapData(); }

MapData DataManager::getMapDataByMapId(int id) const {
    if (id < 1 || id > rules::kLevelCount || static_cast<std::size_t>(id) > mapDataList.size()) return MapData{};
    return mapDataList[static_cast<std::size_t>(id - 1)];
}
