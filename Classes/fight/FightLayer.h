// The fight field above the board. This holds what the board asks of it so far: the dungeon task of
// the fight and its mission progress with the moves left; monsters, waves and the party's walk come
// with the fight field's own work.
#pragma once

#include <array>

#include "2d/Layer.h"

struct InstanceTask;

class FightLayer : public tessel::Layer {
public:
    /// The current fight field, or null.
    static FightLayer* getInstance();
    static FightLayer* create();

    /// The dungeon task of a dungeon fight, else null.
    virtual const InstanceTask* getDungeonTask() const { return _dungeonTask; }
    /// Starts a dungeon task: its moves and one mission per aim (at most four).
    void setDungeonTask(const InstanceTask* task);

    /// Dungeon fights only: kinds 0..8 add to the first mission of that kind, up to its goal; kind -1
    /// uses up moves. Other kinds and other fight modes change nothing.
    virtual void addMissionProgress(int kind, int amount);

    int getMovesLeft() const { return _movesLeft; }
    /// The progress of mission slot 0..3, -1 for a slot without a mission.
    int getMissionProgress(int slot) const;

protected:
    FightLayer();
    ~FightLayer() override;

private:
    const InstanceTask* _dungeonTask = nullptr; // a row of the tables, which outlive every fight
    int _movesLeft = 0;
    std::array<int, 4> _missionProgress{-1, -1, -1, -1};
};
