/*
 * Tracks achievements that are claimed in steps. Counters and levels are read from and written to
 * the current save record on each call, so the manager itself holds only the handle of its gold
 * listener. Gold gains arrive through that listener, other progress through addProgress. The level
 * picks the row of kSteps that gives target and reward, and claim moves it on.
 */
#include "data/AchieveMgr.h"

#include "base/Log.h"
#include "data/SaveKeys.h"
#include "data/UserData.h"

namespace {

struct AchieveStep {
    int32_t target;
    int32_t crystals;
};

constexpr AchieveStep kSteps[AchieveMgr::kKindCount][AchieveMgr::kLevelCount] = {
    {{5000, 5}, {50000, 8}, {500000, 10}}, // gold earned
    {{10, 5}, {100, 8}, {1000, 10}},       // endless waves cleared
    {{10, 5}, {20, 8}, {40, 10}},          // weapons obtained
    {{20, 5}, {60, 8}, {100, 10}},         // stages won
    {{1, 5}, {10, 8}, {50, 10}},           // bosses killed
    {{10, 5}, {100, 8}, {300, 10}},        // weapon upgrades
};

const AchieveStep& stepOf(int kind, int32_t level) {
    // Level 3, reached after the third claim, reads row 2 again; a negative level reads row 0.
    const int32_t row = level < 0 ? 0 : (level > 2 ? 2 : level);
    return kSteps[kind][row];
}

} // namespace

AchieveMgr* AchieveMgr::getInstance() {
    static AchieveMgr instance;
    return &instance;
}

void AchieveMgr::countGoldGainsOf(UserData& data) {
    _goldGains = data.addGoldGainListener(this, [this](int32_t amount) { addProgress(0, amount, false); });
}

bool AchieveMgr::validKind(int kind) {
    if (kind < 0 || kind >= kKindCount) {
        tessel::log("achieve: kind %d is not 0..5", kind);
        return false;
    }
    return true;
}

void AchieveMgr::addProgress(int kind, int32_t amount, bool save) {
    if (!validKind(kind)) {
        return;
    }
    UserData* data = UserData::getInstance();
    int32_t& counter = data->current().achCount[kind];
    counter = addSaturating(counter, amount);
    if (save) {
        data->saveAll(true);
    }
}

int32_t AchieveMgr::getProgress(int kind) const {
    return validKind(kind) ? UserData::getInstance()->current().achCount[kind] : 0;
}

int32_t AchieveMgr::getLevel(int kind) const {
    return validKind(kind) ? UserData::getInstance()->current().achLv[kind] : 0;
}

int32_t AchieveMgr::getTarget(int kind) const {
    return validKind(kind) ? stepOf(kind, getLevel(kind)).target : 0;
}

int32_t AchieveMgr::getReward(int kind) const {
    return validKind(kind) ? stepOf(kind, getLevel(kind)).crystals : 0;
}

bool AchieveMgr::isClaimable(int kind) const {
    // The level test ends the claims, because at level 3 the clamped target is still met. A claim
    // does not reset the counter, so 50000 gold allows two claims in a row, for 5000 and for
    // 50000.
    return validKind(kind) && getLevel(kind) < kLevelCount && getProgress(kind) >= getTarget(kind);
}

int AchieveMgr::getClaimableCount() const {
    int count = 0;
    for (int kind = 0; kind < kKindCount; ++kind) {
        count += isClaimable(kind) ? 1 : 0;
    }
    return count;
}

// Does not test isClaimable; that is left to the caller. getReward has to be read before the call:
// for kind 0 at level 0 it gives 5, afterwards 8.
void AchieveMgr::claim(int kind) {
    if (!validKind(kind)) {
        return;
    }
    UserData* data = UserData::getInstance();
    int32_t& level = data->current().achLv[kind];
    level = addSaturating(level, 1);
    data->saveAll(true);
}
