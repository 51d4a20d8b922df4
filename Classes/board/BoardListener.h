// What the board tells its owner and asks of it: the board knows nothing of the party, the monsters
// or the level screen above it. Every answer and report has a default, the board alone: no party (a
// colour is its own character), no mission, no tutorial, and a turn handed over stays with the owner
// until it calls CrushLayer::startPlayerTurn. Main thread.
#pragma once

#include <string>

#include "math/Vec2.h"

struct InstanceTask;
struct MatchRecord;
class CrushLayer;
class EleIcon;

class BoardListener {
public:
    /// The tutorial's boards are laid out on purpose: slates are generated, stuck boards stay stuck,
    /// and no tip is said.
    virtual bool isTutorial() const { return false; }
    /// The dungeon task whose preset cells and key the board lays out when it is built; null for none.
    virtual const InstanceTask* dungeonTask() const { return nullptr; }
    /// The character whose icons are of a colour 0..3 (their looks follow it).
    virtual int roleOfColour(int colour) const { return colour; }

    /// The board waits for a touch (the player's turn starts or goes on).
    virtual void onWaitingForTouch() {}
    /// Two icons begin to swap.
    virtual void onSwapStarted() {}
    /// A character says a strings key over the board for the seconds; false when no one could say it.
    virtual bool sayTip(const std::string& /*key*/, float /*seconds*/) { return false; }

    /// A swap matched: it used a move. Told before the board wakes and crushes.
    virtual void onMoveUsed() {}
    /// Every icon began counting rounds (a move was made, or the monsters' turn began early).
    virtual void onActivated() {}
    /// The swapped match began to crush (the end of the player's part of the turn).
    virtual void onSwapCrushing() {}
    /// A matched colour icon was crushed at a point of the world: its power flies to the party.
    virtual void onIconCrushed(int /*colour*/, int /*level*/, const tessel::Vec2& /*world*/) {}
    /// One match of the last crush, after its icons went (the party's attack and its character's cry).
    virtual void onMatchCrushed(const MatchRecord& /*match*/) {}
    /// Before a crush, a matched colour icon of level 1 or more (any level when the any-colour piece was
    /// swapped): the healer of its colour may react; true when the party reports an effect.
    virtual bool onPoweredIconMatched(const EleIcon* /*icon*/, bool /*anyColour*/) { return false; }
    /// A dungeon mission's progress: kinds 0..8 (colours crushed 0..3, a key 4, ice 6 and 7, thorns 8).
    virtual void addMissionProgress(int /*kind*/, int /*amount*/) {}
    /// A special element's effect off the board: a weakness or strength of a kind flies from the world
    /// point to a party slot (-1 to the monsters).
    virtual void sendFlyWeak(int /*kind*/, int /*slot*/, const tessel::Vec2& /*world*/) {}
    /// A key fired (on the board, when there is one).
    virtual void onKeyFired(CrushLayer* /*board*/) {}

    /// The board found no match after a fall: its turn ends and the owner's begins; the board takes
    /// no touch until the owner calls CrushLayer::startPlayerTurn.
    virtual void onTurnEnded(CrushLayer& /*board*/) {}
    /// One frame of the board while the owner has the turn.
    virtual void onOwnerTurnFrame(CrushLayer& /*board*/) {}

protected:
    BoardListener() = default;
    ~BoardListener() = default;
    BoardListener(const BoardListener&) = default;
    BoardListener& operator=(const BoardListener&) = default;
};
