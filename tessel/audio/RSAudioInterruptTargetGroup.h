// Passes mute and enable on to a list of targets.
#pragma once

#include <vector>

#include "audio/RSAudioInterruptTarget.h"

namespace Resonar {

class RSAudioInterruptTargetGroup : public RSAudioInterruptTarget {
public:
    /// A new autoreleased group, unmuted and enabled, with no targets.
    static RSAudioInterruptTargetGroup* create();

    ~RSAudioInterruptTargetGroup() override;

    /// Gives the target the group's mute and enabled state, then retains and appends it. Null is ignored.
    void addAudioInterruptTarget(RSAudioInterruptTarget* target);

    /// Takes out (and releases) that very object; nothing happens when it is not a member.
    void removeAudioInterruptTarget(RSAudioInterruptTarget* target);

    /// A new value is recorded and passed to every target in the order they were added.
    bool isMute() const override { return _mute; }
    void setMute(bool mute) override;
    bool isEnabled() const override { return _enabled; }
    void setEnabled(bool enabled) override;

    const std::vector<RSAudioInterruptTarget*>& getTargets() const { return _children; }

private:
    RSAudioInterruptTargetGroup();

    bool _mute = false;
    bool _enabled = true;
    std::vector<RSAudioInterruptTarget*> _children;
};

} // namespace Resonar
