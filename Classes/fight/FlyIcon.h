// The icon of a crushed colour element flying from the board to the character of that colour: the
// character's weapon icon at the element's level, fading out over its 0.4 s flight.
#pragma once

#include "2d/Node.h"

class FlyIcon : public tessel::Node {
public:
    static constexpr float kFlightSeconds = 0.4f;

    /// Colour 0..3, level 0..2; null when init fails.
    static FlyIcon* create(int colour, int level);

    ~FlyIcon() override;

    using tessel::Node::init;
    virtual bool init(int colour, int level);
    virtual int getColour() const { return _colour; }
    virtual int getLevel() const { return _level; }

    /// Moves so as to arrive at the character just as the time runs out; then it leaves.
    void update(float dt) override;

protected:
    FlyIcon() = default;

private:
    int _colour = 0;
    int _level = 0;
    tessel::Node* _icon = nullptr; // child, from the sprite pool
    float _timeLeft = kFlightSeconds;
};
