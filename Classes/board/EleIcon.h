// One element on the board: a colour (0..3, levels 0..2), the any-colour piece (4) or a special element
// (5..15). Its looks: an armature of the sprite pool playing the family's movements, a picture under
// it for higher levels and the any-colour piece, and a key's glow and arrow over its column.
#pragma once

#include <string>

#include "2d/Node.h"
#include "board/BoardCell.h"

namespace tessel {
class Sprite;
}
class GameArmtr;
struct ElementStateRes;
struct SpecialEleRes;

class EleIcon : public tessel::Node {
public:
    /// Movement kinds of getEleAniName.
    static constexpr int kIdle = 0;
    static constexpr int kMiss = 1;
    static constexpr int kTouch = 2;

    /// An icon of the type and level, autoreleased; null for a special type without a table row
    /// (logged).
    static EleIcon* create(int type, int level);

    /// The movement of a colour or any-colour icon: "idle_f_l", "miss_f_l", "touch_f_l" (level + 1),
    /// or petrified "shihua_f", "shihua_miss_f", "shihua_touch_f"; f is 4 for the any-colour piece and
    /// for a colour the role id bound to it (the colour itself without a party), plus 1 above 3. Empty
    /// for other kinds.
    static std::string getEleAniName(int type, int level, bool petrified, int kind);

    using tessel::Node::init;
    virtual bool init(int type, int level);
    virtual int getType() const { return _type; }
    virtual void setType(int type) { _type = type; }
    virtual int getLevel() const { return _level; }
    virtual void setLevel(int level) { _level = level; }
    virtual bool isCounting() const { return _counting; }
    virtual void setCounting(bool counting) { _counting = counting; }
    virtual BoardCell getCell() const { return _cell; }
    virtual void setCell(BoardCell cell) { _cell = cell; }
    virtual int getRoundsLeft() const { return _roundsLeft; }
    virtual const ElementStateRes* getState() const { return _state; }
    virtual const SpecialEleRes* getSpecial() const { return _special; }
    virtual bool isMovable() const { return _movable; }
    virtual void setMovable(bool movable) { _movable = movable; }

    void setRowCol(int row, int col) { _cell = {row, col}; }
    /// Rounds total = rounds left = n.
    void setRounds(int n) { _roundsTotal = _roundsLeft = n; }
    int getHitCount() const { return _hitCount; }

    /// Becomes another type and level: special and state cleared, the look rebuilt, and always a
    /// one-shot creation effect.
    void changeType(int type, int level);
    /// Upgrades to level 1 or 2, or with 3 to the any-colour piece; removes a state that upgrades
    /// clear unless asked to keep it. The new look plays after the delay when it is above 0.
    void doAddLv(bool keepState, int level, float delaySeconds);
    /// Leaves the board after the delay (at once for 0 or less).
    void doRemove(float delaySeconds, bool cleanup);
    /// Moves to the cell's centre. Mode -1 is a swap, 0..2 a fall (straight, from the upper left, from
    /// the upper right); a fall into the top row is placed at once and shown after delay + duration.
    void moveToCell(int mode, int row, int col, float delaySeconds, float durationSeconds);

    void select();
    void unselect();
    void playIdleAnim();
    /// Plays the miss movement of colours and the any-colour piece; 0.5 s for every type.
    float playMissAnim(bool petrified);
    void playCreateAnim();
    /// The crush effect of colours and the any-colour piece without a state, on the board layer.
    void playCrushAnim(int variant);
    void playCleanAnim(float delaySeconds, int variant);
    void playCleanEffect(int variant);
    void updateBackground();
    void updateStatePicture();
    void updateSpecialLook();
    /// Keeps a key's column glow and arrow over the key (scheduled every 1/60 s while it has them).
    void followKeyColumn(float dt);

    /// Lays element state id on a colour; false when refused (not a colour, an equal or higher rank
    /// already laid, or no such state).
    bool setState(int id);
    void removeState();
    void clearSpecial();
    bool isCollectible() const;
    /// A hit of the strength: true when it broke the state or the special element (which then leaves
    /// after the delay). Hits below the minimum strength and hits on plain icons change nothing.
    bool hit(int strength, float delaySeconds);
    /// What a match does to the icon: true when it leaves the board (after its 0.5 s miss movement).
    bool crushByMatch();
    /// A match next to a fixed special element (slates excepted): true when it broke.
    bool hitByNeighbour();
    /// Breaks a collectible element at once: true when it broke.
    bool collect();
    /// A fixed special element or a frozen icon stays in its cell.
    bool canFall() const;
    bool canBeHitBy(int strength) const;
    /// One hit of a petrify's own strength, which removes it.
    void hitPetrify();
    /// One monster round of a counting icon: fire burns its colour's character, specials count down and
    /// fire; true when the icon expired and left the board.
    bool tickRound();
    /// The special element's effect, by the table's d column.
    void fireEffect();
    /// A missile from the icon to the fight field (the board's listener sends it).
    void sendFlyWeak(int kind, int slot);
    void playFireAnim();
    /// The colour a stone petrified when it was laid, -1 for none.
    int getLinkedColour() const { return _linkedColour; }
    /// False when the state keeps the icon out of ordinary runs (frozen, petrified).
    bool canMatch() const;
    bool isPetrified() const;

protected:
    EleIcon() = default;
    ~EleIcon() override;

private:
    /// Rounds, the countdown badge and the effect list of a special just laid.
    void setUpSpecial();
    void takeArmature();
    void giveArmatureBack();
    void playLoopedMovement(int kind);
    void addEffectOnIcon(GameArmtr* effect, const std::string& movement);
    void showTipOnce();

    int _type = 0;
    int _level = 0;
    bool _counting = false;
    BoardCell _cell;
    int _roundsLeft = -1;
    const ElementStateRes* _state = nullptr;
    const SpecialEleRes* _special = nullptr;
    bool _movable = true;
    GameArmtr* _armature = nullptr;    // a child; given back to the pool when it leaves
    tessel::Node* _roundTag = nullptr; // a child
    tessel::Sprite* _statePicture = nullptr;
    int _hitCount = 0;
    int _linkedColour = -1; // the colour a stone petrified when laid
    int _roundsTotal = 0;
    tessel::Sprite* _background = nullptr; // a child, or the key's glow on the board layer (retained)
    tessel::Sprite* _keyMarker = nullptr;  // on the board layer (retained)
    bool _isKeyGlow = false;
};
