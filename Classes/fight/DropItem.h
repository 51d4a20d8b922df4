// A coin that bursts out of a killed monster, bounces once with its shadow on the ground, then flies to
// one character and adds its gold to the save data. A coin taken off the field before it arrives pays
// its gold as it leaves the running scene: no coin is lost in flight.
#pragma once

#include "2d/Node.h"

namespace tessel {
class Sprite;
}

class DropItem : public tessel::Node {
public:
    static constexpr float kSpeed = 500.0f; ///< points per second towards the character

    /// Kind 0: 100 gold, 1: 10 gold, 2: 1 gold; null for another kind (logged) or a failed init.
    static DropItem* create(int kind);

    ~DropItem() override;

    using tessel::Node::init;
    virtual bool init(int kind);
    virtual int getTargetSlot() const { return _targetSlot; }
    int getKind() const { return _kind; }
    bool isPaid() const { return _paid; }
    /// Gold of a coin kind.
    static int goldOf(int kind);

    /// Moves the shadow too, so that it stays on the target character's ground line.
    void setPositionXY(float x, float y) override;
    void update(float dt) override;
    void onExit() override;

protected:
    DropItem() = default;

private:
    void pay();
    tessel::Vec2 targetPoint() const;
    void placeShadow();

    int _targetSlot = 0;
    int _kind = 0;
    tessel::Sprite* _shadow = nullptr; // child
    tessel::Node* _coin = nullptr;     // child, from the sprite pool
    bool _paid = false;
};
