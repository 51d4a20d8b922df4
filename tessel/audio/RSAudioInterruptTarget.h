// What the audio module mutes and enables as one: the sound engine, source handles, long audio sources
// and groups of them.
#pragma once

#include "base/Ref.h"

namespace Resonar {

class RSAudioInterruptTarget : public tessel::Ref {
public:
    virtual bool isMute() const = 0;
    virtual void setMute(bool mute) = 0;
    virtual bool isEnabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
};

} // namespace Resonar
