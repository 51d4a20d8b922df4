// The board of a fight: 7 rows by 8 columns of element icons under the fight field. It owns the grid,
// the tables of the last match search, the fall plan and the state machine of the player's turn; it
// turns the engine's touches into the board's own custom events for the waiting states, and runs the
// current state every frame. It tells its owner (the level screen) what happens through its listener
// and hands it the turn when no match is left. One board at a time, reached through getInstance.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "2d/Layer.h"
#include "board/BoardCell.h"
#include "board/BoardSnapshot.h"
#include "board/MatchRecord.h"
#include "board/StateMachine.h"

namespace tessel {
class EventCustom;
class EventListenerCustom;
class EventListenerTouchOneByOne;
class LayerColor;
class Node;
class Touch;
} // namespace tessel
namespace mosaic {
class Armature;
}
class BoardListener;
class EleIcon;

/// The board's custom touch events, which only the waiting states receive.
extern const char* const kBoardTouchBegin;
extern const char* const kBoardTouchMoved;
extern const char* const kBoardTouchEnded;
extern const char* const kBoardTouchCancelled;

class CrushLayer : public tessel::Layer {
public:
    static constexpr float kCellSize = 76.0f;
    static constexpr float kBoardWidth = 608.0f;
    static constexpr float kBoardHeight = 532.0f;

    /// The current board, or null.
    static CrushLayer* getInstance();
    /// A board that reports to the listener (which outlives it); without one, to nobody.
    static CrushLayer* create(BoardListener* listener = nullptr);
    /// The board's listener; one that answers for nobody when the board has none.
    BoardListener& getListener() const;
    /// A listener that goes before the board leaves it (null: nobody).
    void setListener(BoardListener* listener) { _listener = listener; }
    /// The current board's listener; the one that answers for nobody without a board.
    static BoardListener& currentListener();

    bool init() override;
    /// Runs the current state's per-frame step.
    void update(float dt) override;

    bool onTouchBegan(tessel::Touch* touch, tessel::Event* event) override;
    void onTouchMoved(tessel::Touch* touch, tessel::Event* event) override;
    void onTouchEnded(tessel::Touch* touch, tessel::Event* event) override;
    void onTouchCancelled(tessel::Touch* touch, tessel::Event* event) override;
    /// Hands one of the four board events to the current state.
    void onCustomEvent(tessel::EventCustom* event);

    virtual bool isFallDone() const { return _fallDone; }
    virtual void setFallDone(bool done) { _fallDone = done; }
    virtual BoardCell getFirstCell() const { return _firstCell; }
    virtual void setFirstCell(BoardCell cell) { _firstCell = cell; }
    virtual BoardCell getSecondCell() const { return _secondCell; }
    virtual void setSecondCell(BoardCell cell) { _secondCell = cell; }
    virtual int getMatchCount() const { return _matchCount; }
    virtual void setMatchCount(int count) { _matchCount = count; }
    virtual StateMachine<CrushLayer>* getStateMachine() const { return _stateMachine.get(); }
    virtual EleIcon* const* getGrid() const { return _grid.data(); }
    virtual const int32_t* getMatchOfCell() const { return _matchOfCell.data(); }
    virtual const MatchRecord* getMatches() const { return _matches.data(); }
    virtual const int32_t* getCrushedCounts() const { return _crushedCounts.data(); }
    virtual tessel::LayerColor* getOverlay() const { return _overlay; }
    virtual tessel::Node* getBoardNode() const { return _boardNode; }

    // Geometry in the board layer's space (design points).
    /// (visible width / 2 - 304, (boardAreaHeight - 532) / 2), from the visible size now.
    tessel::Vec2 getBoardOrigin() const;
    /// The centre of a cell.
    tessel::Vec2 getCellPosition(int row, int col) const;
    /// The cell under a point; (-1, -1) off the board (its right and top edges are outside).
    BoardCell getCellAtPosition(const tessel::Vec2& point) const;

    /// The icon of a cell, or null (an empty cell, or one off the board).
    EleIcon* getEleIcon(int row, int col) const;
    /// Puts an icon into a cell's slot of the grid (null empties it); the layer's children own icons.
    void setEleIcon(int row, int col, EleIcon* icon);
    /// Exchanges the icons of the first and second cells in the grid and their stored cells.
    void swapIcons();

    /// Runs the call after the delay on the board, tagged as the flow (the settlement stops it).
    void runFlow(float seconds, std::function<void()> call);
    /// The player's turn ends: the owner has the turn (and the board's frames) until startPlayerTurn.
    void endTurn();
    /// The board waits for a touch again.
    void startPlayerTurn();

    /// Fills every -1 of the type table with generated types (see generateBoard in BoardGenerator.h);
    /// the tutorial fight gets slates.
    static void generateBoard(int32_t* types, const int32_t* locked, int candidateCount, int pickFrom,
                              int pickTo);
    /// Searches the board for matches and fills its match tables; true when something matched or a
    /// collectible special element stands on the bottom row.
    bool checkCrush();
    /// Whether the first and second cells may be swapped.
    bool canSwap() const;
    /// Whether some swap of two adjacent movable icons would match.
    bool hasPossibleMove() const;
    /// An icon of type 0..4, not frozen, whose movable flag is set.
    static bool isEleMovable(const EleIcon* icon);
    /// Every icon starts counting monster rounds, and the listener hears it (the monsters wake).
    bool activateAll();

    /// Destroys the matched cells: flying icons for the colours, the upgrade of a big match's pivot,
    /// hits on the specials next to the matches; 0.4 s later each record's sound and attack. True when
    /// any cell was matched.
    bool doCrush();
    /// Counts crushed icons of a colour 0..3 (a negative delta only) for the magpie tasks and the
    /// colour's mission.
    void addCrushedCount(int colour, int delta);
    /// Collectible specials standing on the bottom row break; true when any went.
    bool removeCollected();
    /// The healer reacts to its colour's matched icons; true when the listener reports an effect.
    bool triggerHealer();
    /// Plans the fall and the new icons' types into the column queues; false when no new icon enters
    /// (the queues are then untouched).
    bool planRefill();
    /// Moves and creates the icons as planned; the fall-done flag is clear until the last move ends.
    void doFall();
    /// Whether some empty cell would be filled by the first pass of a fall.
    bool needsFall() const;
    /// Match count 0, the refill planned and the fall started (the fall-done flag ends it).
    void refill();
    const std::vector<int32_t>& getColumnQueue(int col) const { return _columnQueues[size_t(col)]; }
    /// Frees a colour and removes the petrify of its icons; nothing for -1.
    void unpetrifyColour(int colour);
    /// Petrifies a random free colour and its icons; the colour, or -1 when all four already are.
    int petrifyRandomColour();
    /// Mode 0: the state on the eight neighbours of the cell; mode 1: on count random cells.
    void spreadState(int state, int count, int mode, BoardCell cell);
    /// A thorn eye's (kind 4) new elements of the type: with a count of 2 or more on up to four free
    /// colour neighbours, with 1 on one free colour icon touching the eye or its thorns.
    void spawnThorns(int kind, int type, int count, BoardCell cell);
    /// The flood fill of spawnThorns: 1 the eye and thorns, -1 free colour icons touching them, -2 others.
    void markReachable(int row, int col, int32_t* marks) const;
    /// Turns one random colour icon into the any-colour piece (20 tries).
    void makeAnyColour();
    /// A monster's skill: ice (state 1 or 2) in pattern p 1..5, or fire (state 0) on p random icons.
    void coverRandomCells(int state, int p);
    /// A monster's skill: count special elements of type kind + 5 on plain colour icons (20 tries);
    /// elements that fall go to the top row.
    void replaceRandomCells(int kind, int count);
    /// Regenerates the free colour icons in place (specials, states and locked cells kept) until the
    /// board has a move; answers whether it has one now.
    bool refreshStuckBoard();

    /// Turns a free colour icon of the top row, from a random column on, into a key that lasts the
    /// rounds; nothing when the top row has none.
    void spawnKey(int rounds);

    bool isColourPetrified(int colour) const;
    void setColourPetrified(int colour, bool petrified);

    /// Icons that carry round effects; the list retains them.
    void addEffectIcon(EleIcon* icon);
    /// Removes the first occurrence and releases it.
    void removeEffectIcon(EleIcon* icon);
    const std::vector<EleIcon*>& getEffectIcons() const { return _effectIcons; }
    /// A hit from off the board (the party's strike) on an icon of the grid: true when its state or
    /// special element broke; a broken special element leaves its cell free for the next fall.
    bool hitFromOutside(EleIcon* icon, int strength, float delaySeconds);
    /// A one-shot effect armature ended: back to the pool and off the board.
    void onEffectArmatureEvent(mosaic::Armature* armature, int movementType, const std::string& movementName);

protected:
    CrushLayer();
    ~CrushLayer() override;

private:
    void buildBoard();
    void applyDungeonPresets(int32_t* types, std::vector<BoardCell>* outPresetCells, int* outContent) const;
    bool isTakingTouches() const;
    void post(const char* eventName, tessel::Touch* touch);
    /// The board's types (-2 for an empty cell) and locked flags.
    void fillSnapshot(BoardSnapshot& snapshot) const;
    /// 1 where the cell is empty or its icon can fall.
    void fillCanFall(uint8_t* canFall) const;
    /// The listener hears each colour record of the last crush.
    void onCrushDone(const std::vector<MatchRecord>& records);
    void hitNeighbour(int row, int col);

    BoardListener* _listener = nullptr;
    bool _fallDone = true;
    BoardCell _firstCell;
    BoardCell _secondCell;
    int _matchCount = 0;
    std::unique_ptr<StateMachine<CrushLayer>> _stateMachine;
    std::array<EleIcon*, board::kCells> _grid{};
    std::array<int32_t, board::kCells> _matchOfCell{};
    std::array<MatchRecord, board::kMaxMatches> _matches{};
    std::array<int32_t, 4> _crushedCounts{};
    tessel::LayerColor* _overlay = nullptr;
    tessel::Node* _boardNode = nullptr;
    std::vector<EleIcon*> _effectIcons;
    std::array<std::vector<int32_t>, board::kColumns> _columnQueues;
    std::array<bool, 4> _petrifiedColours{};

    tessel::EventListenerTouchOneByOne* _touchListener = nullptr;
    std::array<tessel::EventListenerCustom*, 4> _customListeners{};
    // The finger that began the current touch: others are claimed and ignored.
    intptr_t _activeTouchId = -1;
    bool _hasActiveTouch = false;
};
