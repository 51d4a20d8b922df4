#include "fight/FightLayer.h"

#include <algorithm>
#include <new>

#include "data/ParamRecords.h"
#include "level/GameLayer.h"

namespace {
FightLayer* s_instance = nullptr;
constexpr int kDungeonMode = 3;
} // namespace

FightLayer* FightLayer::getInstance() {
    return s_instance;
}

FightLayer* FightLayer::create() {
    auto* layer = new (std::nothrow) FightLayer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

FightLayer::FightLayer() {
    s_instance = this;
}

FightLayer::~FightLayer() {
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

void FightLayer::setDungeonTask(const InstanceTask* task) {
    _dungeonTask = task;
    _movesLeft = task ? task->step : 0;
    for (size_t k = 0; k < _missionProgress.size(); ++k) {
        _missionProgress[k] = task && k < task->aims.size() ? 0 : -1;
    }
}

void FightLayer::addMissionProgress(int kind, int amount) {
    const GameLayer* level = GameLayer::getInstance();
    if (!level || level->getFightMode() != kDungeonMode || !_dungeonTask) {
        return;
    }
    if (kind == -1) {
        _movesLeft -= amount;
        return;
    }
    if (kind < 0 || kind > 8) {
        return;
    }
    for (size_t k = 0; k < _missionProgress.size() && k < _dungeonTask->aims.size(); ++k) {
        const auto& [aimKind, goal] = _dungeonTask->aims[k];
        if (aimKind == kind && _missionProgress[k] >= 0) {
            _missionProgress[k] = std::min(goal, _missionProgress[k] + amount);
            return;
        }
    }
}

int FightLayer::getMissionProgress(int slot) const {
    return slot >= 0 && slot < 4 ? _missionProgress[size_t(slot)] : -1;
}
