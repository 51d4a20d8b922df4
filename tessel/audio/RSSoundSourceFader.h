// Fades a source handle's gain; completing with stop stops the source.
#pragma once

#include "audio/RSSoundSource.h"
#include "audio/RSTargetPropertyModifier.h"

namespace Resonar {

struct RSSoundSourceFaderAccess {
    static constexpr const char* kTypeName = "RSSoundSource";
    static float get(RSSoundSource& target) { return target.getGain(); }
    static void set(RSSoundSource& target, float value) { target.setGain(value); }
    static void stop(RSSoundSource& target) { target.stop(); }
};

using RSSoundSourceFader = RSTargetPropertyModifier<RSSoundSource, RSSoundSourceFaderAccess>;

} // namespace Resonar
