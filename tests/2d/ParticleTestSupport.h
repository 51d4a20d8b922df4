// Particle dictionaries for the particle tests: a quiet emitter with every variance 0, so that positions
// and counts can be worked out by hand.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include "base/Value.h"

namespace tessel::test {

/// One particle at most, living 10 s, size 4, opaque white, gravity mode, no speed, no texture.
inline ValueMap quietEmitter(std::initializer_list<std::pair<const char*, Value>> overrides = {}) {
    ValueMap d;
    d["maxParticles"] = Value(1);
    d["duration"] = Value(-1.0f);
    d["particleLifespan"] = Value(10.0f);
    d["startParticleSize"] = Value(4.0f);
    d["finishParticleSize"] = Value(-1.0f);
    for (const char* key : {"startColorRed", "startColorGreen", "startColorBlue", "startColorAlpha",
                            "finishColorRed", "finishColorGreen", "finishColorBlue", "finishColorAlpha"}) {
        d[key] = Value(1.0f);
    }
    d["blendFuncSource"] = Value(1);
    d["blendFuncDestination"] = Value(0x303);
    for (const auto& [key, value] : overrides) {
        d[key] = value;
    }
    return d;
}

} // namespace tessel::test
