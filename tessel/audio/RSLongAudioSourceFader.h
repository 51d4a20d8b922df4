// Fades a long audio source's volume; completing with stop pauses it.
#pragma once

#include "audio/RSLongAudioSource.h"
#include "audio/RSTargetPropertyModifier.h"

namespace Resonar {

struct RSLongAudioSourceFaderAccess {
    static constexpr const char* kTypeName = "RSLongAudioSource";
    static float get(RSLongAudioSource& target) { return target.getVolume(); }
    static void set(RSLongAudioSource& target, float value) { target.setVolume(value); }
    static void stop(RSLongAudioSource& target) { target.pause(); }
};

using RSLongAudioSourceFader = RSTargetPropertyModifier<RSLongAudioSource, RSLongAudioSourceFaderAccess>;

} // namespace Resonar
