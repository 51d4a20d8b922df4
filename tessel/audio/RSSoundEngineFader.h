// Fades the sound engine's master gain; completing with stop stops every sound.
#pragma once

#include "audio/RSSoundEngine.h"
#include "audio/RSTargetPropertyModifier.h"

namespace Resonar {

struct RSSoundEngineFaderAccess {
    static constexpr const char* kTypeName = "RSSoundEngine";
    static float get(RSSoundEngine& target) { return target.getMasterGain(); }
    static void set(RSSoundEngine& target, float value) { target.setMasterGain(value); }
    static void stop(RSSoundEngine& target) { target.stopAllSounds(); }
};

using RSSoundEngineFader = RSTargetPropertyModifier<RSSoundEngine, RSSoundEngineFaderAccess>;

} // namespace Resonar
