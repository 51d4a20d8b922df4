// Pans a source handle; completing with stop stops the source.
#pragma once

#include "audio/RSSoundSource.h"
#include "audio/RSTargetPropertyModifier.h"

namespace Resonar {

struct RSSoundSourcePannerAccess {
    static constexpr const char* kTypeName = "RSSoundSource";
    static float get(RSSoundSource& target) { return target.getPan(); }
    static void set(RSSoundSource& target, float value) { target.setPan(value); }
    static void stop(RSSoundSource& target) { target.stop(); }
};

using RSSoundSourcePanner = RSTargetPropertyModifier<RSSoundSource, RSSoundSourcePannerAccess>;

} // namespace Resonar
