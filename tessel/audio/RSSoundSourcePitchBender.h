// Bends a source handle's pitch; completing with stop stops the source.
#pragma once

#include "audio/RSSoundSource.h"
#include "audio/RSTargetPropertyModifier.h"

namespace Resonar {

struct RSSoundSourcePitchBenderAccess {
    static constexpr const char* kTypeName = "RSSoundSource";
    static float get(RSSoundSource& target) { return target.getPitch(); }
    static void set(RSSoundSource& target, float value) { target.setPitch(value); }
    static void stop(RSSoundSource& target) { target.stop(); }
};

using RSSoundSourcePitchBender = RSTargetPropertyModifier<RSSoundSource, RSSoundSourcePitchBenderAccess>;

} // namespace Resonar
