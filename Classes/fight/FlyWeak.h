// A special element's missile flying from the board: types 0 to 2 harm the party (fire on the
// character of its slot; bomb and lightning once, from the slot-0 missile of the four), type 3 heals the
// first monster on the field. It fades out over its 0.4 s flight and acts on arrival.
#pragma once

#include "2d/Node.h"

class FlyWeak : public tessel::Node {
public:
    static constexpr float kFlightSeconds = 0.4f;

    /// Type 0..3 (another type: null, logged), target team slot, amount (truncated to an integer).
    static FlyWeak* create(int type, int slot, float value);

    using tessel::Node::init;
    virtual bool init(int type, int slot, float value);
    virtual int getType() const { return _type; }
    virtual int getSlot() const { return _slot; }
    virtual int getValue() const { return _value; }

    void update(float dt) override;

    /// The sprite frame of a missile type, null for another type.
    static const char* frameOf(int type);

protected:
    FlyWeak() = default;

private:
    void arrive();

    int _type = 0;
    int _slot = 0;
    int _value = 0;
    tessel::Node* _sprite = nullptr; // child
    float _timeLeft = kFlightSeconds;
};
