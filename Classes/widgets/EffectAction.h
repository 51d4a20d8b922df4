// Drives one of the game's shader effects on a sprite over the action's duration: the gradual hide
// (type 0) and show (1), the alpha sweep backwards (2) and forwards (3), and the normal look (4).
#pragma once

#include "2d/ActionInterval.h"

namespace tessel {
class Sprite;
}

class EffectAction : public tessel::ActionInterval {
public:
    /// keepShader: install no program state at start, only drive the sprite's "time". Null when
    /// allocation fails.
    static EffectAction* create(int type, bool keepShader, float durationSeconds);

    /// Installs the effect's program state (unless keepShader); a target that is not a sprite is logged
    /// and the action then changes nothing.
    void startWithTarget(tessel::Node* target) override;
    /// Writes "time" (t, or 1 - t for type 2) into the sprite's current program state.
    void update(float time) override;

protected:
    EffectAction() = default;
    bool init(int type, bool keepShader, float durationSeconds);

private:
    bool _keepShader = false;
    int _type = 0;
    tessel::Sprite* _sprite = nullptr; // the target, while running
};
