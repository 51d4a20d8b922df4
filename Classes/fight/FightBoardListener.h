// The fight's side of the board's listener: the party and the fight field of the running fight hear
// the board (the party's attacks, the healer, the power flying to the party, the missiles, the monsters
// waking, the dungeon's missions, keys and tips). It reaches the current party and field, so that a
// board beside a field without a level screen plays as it does in one. The level screen derives from
// it and adds what is its own (the tutorial, the item buttons, the turn timer, the monsters' turn).
#pragma once

#include "board/BoardListener.h"

class FightBoardListener : public BoardListener {
public:
    const InstanceTask* dungeonTask() const override;
    int roleOfColour(int colour) const override;
    bool sayTip(const std::string& key, float seconds) override;
    void onMoveUsed() override;
    void onActivated() override;
    void onIconCrushed(int colour, int level, const tessel::Vec2& world) override;
    void onMatchCrushed(const MatchRecord& match) override;
    bool onPoweredIconMatched(const EleIcon* icon, bool anyColour) override;
    void addMissionProgress(int kind, int amount) override;
    void sendFlyWeak(int kind, int slot, const tessel::Vec2& world) override;
    void onKeyFired(CrushLayer* board) override;

protected:
    FightBoardListener() = default;
    ~FightBoardListener() = default;
    FightBoardListener(const FightBoardListener&) = default;
    FightBoardListener& operator=(const FightBoardListener&) = default;
};
