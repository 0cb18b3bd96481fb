#include "game/state/GameManager.h"

#include "engine/base/Clock.h"
#include "engine/settings/Settings.h"
#include "game/names/SettingsKeys.h"
#include "game/state/HostBridge.h"

namespace {
GameManager* instance = nullptr;
}

GameManager* GameManager::getInstance() {
    if (!instance) {
        instance = new GameManager();
        instance->init();
    }
    return instance;
}

void GameManager::resetInstanceForTests() {
    delete instance;
    instance = nullptr;
}

void GameManager::init() {
    eng::Settings& store = eng::Settings::getInstance();
    loginDay = eng::clock::dayOfYear();
    // The daily counters start again on the first start of a new day. Only the day of
    // the year is compared, and only here: a process running past midnight keeps the
    // old day's counters until it is started again.
    if (store.getInt(SettingsKey::kLoginDay, 0) != loginDay) {
        // One change of the store: a kill must not leave the new day marked with the
        // old day's counters (they would then stay spent for the whole day).
        store.setMany(eng::Settings::Batch()
                          .setInt(SettingsKey::kReviveCount, 0)
                          .setInt(SettingsKey::kTianCount, 0)
                          .setInt(SettingsKey::kOnlineCount, 0)
                          .setBool(SettingsKey::kIsShowSong, false)
                          .setInt(SettingsKey::kLoginDay, loginDay));
        store.flush();
    }
    selfSwitch = 0;
    allowInstl = true;
    hostSwitch = 1;
    newRecordFlag = false;
    rewardNum = 0;
    closeAd1Flag = 0;
    lastHigh = 0;
}

int GameManager::getMaxHigh() const { return eng::Settings::getInstance().getInt(SettingsKey::kMaxHigh, 0); }

void GameManager::setMaxHigh(int high) {
    eng::Settings& store = eng::Settings::getInstance();
    store.setInt(SettingsKey::kMaxHigh, high);
    store.flush();
}

namespace {

// One more use of a daily count below `limit`, stored and made durable; false when
// the day's uses are spent.
bool takeDaily(const char* name, int limit) {
    eng::Settings& store = eng::Settings::getInstance();
    const int used = store.getInt(name, 0);
    if (used >= limit) return false;
    store.setInt(name, used + 1);
    store.flush();
    return true;
}

}  // namespace

bool GameManager::takeReviveOffer() { return takeDaily(SettingsKey::kReviveCount, kReviveOffersPerDay); }

// Counted when the pop-up is scheduled, not when it shows.
bool GameManager::takeTianPopUp() { return takeDaily(SettingsKey::kTianCount, kTianPopUpsPerDay); }

bool GameManager::takeDailyNotice() {
    eng::Settings& store = eng::Settings::getInstance();
    if (store.getBool(SettingsKey::kIsShowSong, false)) return false;
    store.setBool(SettingsKey::kIsShowSong, true);
    store.flush();
    return true;
}

void GameManager::showBanner() { HostBridge::get().call("showBanner"); }

void GameManager::hideBanner() { HostBridge::get().call("hideBanner"); }

void GameManager::showInstl() { HostBridge::get().callInt("showInstl", 1); }
