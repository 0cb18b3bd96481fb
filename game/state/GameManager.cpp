#include "game/state/GameManager.h"

#include "engine/base/Clock.h"
#include "engine/settings/Settings.h"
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
    if (store.getInt("login_day", 0) != loginDay) {
        // One change of the store: a kill must not leave the new day marked with the
        // old day's counters (they would then stay spent for the whole day).
        store.setMany(eng::Settings::Batch()
                          .setInt("revive_count", 0)
                          .setInt("tian_count", 0)
                          .setInt("online_count", 0)
                          .setBool("is_show_song", false)
                          .setInt("login_day", loginDay));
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

int GameManager::getMaxHigh() const { return eng::Settings::getInstance().getInt("MAX_HIGH", 0); }

void GameManager::setMaxHigh(int high) {
    eng::Settings& store = eng::Settings::getInstance();
    store.setInt("MAX_HIGH", high);
    store.flush();
}

void GameManager::showBanner() { HostBridge::get().call("showBanner"); }

void GameManager::hideBanner() { HostBridge::get().call("hideBanner"); }

void GameManager::showInstl() { HostBridge::get().callInt("showInstl", 1); }
