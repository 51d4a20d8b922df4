/*
 * Turns a particle property list into a ParticleSettings value and unpacks the texture that such a
 * list may embed. read goes through small typed readers built on lookup, checks the particle count
 * and the emitter mode, and hands over its result only when both are accepted. The embedded image
 * stays text at that stage; decodeEmbeddedImage later takes it through base64, inflateCapped and
 * Image, with limits on both the text and the inflated bytes.
 */
#include "2d/ParticleSettings.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "base/Base64.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "base/MallocBytes.h"
#include "platform/Image.h"

namespace tessel {

namespace {

// A missing key yields one shared null Value, so the readers need no branch of their own. The
// reference to a found entry lasts only as long as the dictionary keeps that entry.
const Value& lookup(const ValueMap& dictionary, const char* key) {
    static const Value kNull;
    const auto it = dictionary.find(key);
    return it == dictionary.end() ? kNull : it->second;
}

float readFloat(const ValueMap& d, const char* key) {
    return lookup(d, key).asFloat();
}

int readInt(const ValueMap& d, const char* key) {
    return lookup(d, key).asInt();
}

// A float as a GL enumerant: truncated, kept inside the unsigned range (a cast of a negative or huge
// float would be undefined).
uint32_t floatToEnum(float value) {
    // Written as a negated comparison so that NaN, for which the comparison is false, also ends as
    // 0.
    if (!(value > 0.0f)) {
        return 0;
    }
    // The maximum rounds up to 4294967296 as a float, so equality must be caught too; the next
    // float below, 4294967040, fits the cast.
    if (value >= float(std::numeric_limits<uint32_t>::max())) {
        return std::numeric_limits<uint32_t>::max();
    }
    return uint32_t(value);
}

ColorRGBAF readColor(const ValueMap& d, const char* red, const char* green, const char* blue,
                     const char* alpha) {
    return {readFloat(d, red), readFloat(d, green), readFloat(d, blue), readFloat(d, alpha)};
}

// Inflates a zlib or gzip block (header detected) into at most `limit` bytes; false when the data is
// corrupt or would unpack beyond the limit. Streaming keeps a bomb from ever taking more than the limit.
bool inflateCapped(const unsigned char* in, size_t inLength, size_t limit, std::vector<unsigned char>* out) {
    z_stream stream{};
    if (inflateInit2(&stream, 15 + 32) != Z_OK) {
        return false;
    }
    out->clear();
    unsigned char chunk[16384];
    stream.next_in = const_cast<unsigned char*>(in);
    stream.avail_in = uInt(inLength);
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        stream.next_out = chunk;
        stream.avail_out = sizeof(chunk);
        status = inflate(&stream, Z_NO_FLUSH);
        // Any other status ends the loop, including Z_BUF_ERROR, which inflate reports when it can
        // make no progress on input that stops early.
        if (status != Z_OK && status != Z_STREAM_END) {
            break;
        }
        const size_t produced = sizeof(chunk) - stream.avail_out;
        // Tested before the append, so out never holds more than limit bytes, while exactly limit
        // is accepted. With 4194304 allowed, 256 full chunks of 16384 fit and one more byte fails.
        if (out->size() + produced > limit) {
            status = Z_MEM_ERROR;
            break;
        }
        out->insert(out->end(), chunk, chunk + produced);
        if (status == Z_OK && produced == 0 && stream.avail_in == 0) {
            status = Z_DATA_ERROR; // truncated: no input left and no end of stream
            break;
        }
    }
    // Reached on success and failure alike once inflateInit2 has succeeded, to free zlib's state.
    // On false, out may still hold the part unpacked so far.
    inflateEnd(&stream);
    return status == Z_STREAM_END;
}

} // namespace

bool ParticleSettings::read(const ValueMap& d, ParticleSettings* out) {
    // Filled locally and moved out at the end, so a refused dictionary leaves the caller's
    // settings as they were.
    ParticleSettings s;
    // Read as a float first so that a huge stored number is refused rather than wrapped.
    const float maxParticles = readFloat(d, "maxParticles");
    // The negated form refuses NaN as well.
    TS_FAIL_IF(!(maxParticles >= 1.0f && maxParticles <= float(kMaxTotalParticles)), false,
               "particle: \"maxParticles\" %g is outside 1..%d", double(maxParticles), kMaxTotalParticles);
    s.totalParticles = readInt(d, "maxParticles");
    // The integer reading is a conversion of its own, so it is checked again before it is used as
    // an array size.
    TS_FAIL_IF(s.totalParticles < 1 || s.totalParticles > kMaxTotalParticles, false,
               "particle: \"maxParticles\" %d is outside 1..%d", s.totalParticles, kMaxTotalParticles);

    s.configName = lookup(d, "configName").asString();
    // A non-empty config name changes how some numbers are read: the source blend factor is
    // truncated from a float, and three radius mode values go through int.
    const bool configured = !s.configName.empty();
    s.angle = readFloat(d, "angle");
    s.angleVar = readFloat(d, "angleVariance");
    s.duration = readFloat(d, "duration");
    s.blendFunc.src =
        configured ? floatToEnum(readFloat(d, "blendFuncSource")) : uint32_t(readInt(d, "blendFuncSource"));
    s.blendFunc.dst = uint32_t(readInt(d, "blendFuncDestination"));
    s.startColor = readColor(d, "startColorRed", "startColorGreen", "startColorBlue", "startColorAlpha");
    s.startColorVar = readColor(d, "startColorVarianceRed", "startColorVarianceGreen",
                                "startColorVarianceBlue", "startColorVarianceAlpha");
    s.endColor = readColor(d, "finishColorRed", "finishColorGreen", "finishColorBlue", "finishColorAlpha");
    s.endColorVar = readColor(d, "finishColorVarianceRed", "finishColorVarianceGreen",
                              "finishColorVarianceBlue", "finishColorVarianceAlpha");
    s.startSize = readFloat(d, "startParticleSize");
    s.startSizeVar = readFloat(d, "startParticleSizeVariance");
    s.endSize = readFloat(d, "finishParticleSize");
    s.endSizeVar = readFloat(d, "finishParticleSizeVariance");
    s.sourcePosition = Vec2(readFloat(d, "sourcePositionx"), readFloat(d, "sourcePositiony"));
    s.positionVar = Vec2(readFloat(d, "sourcePositionVariancex"), readFloat(d, "sourcePositionVariancey"));
    s.startSpin = readFloat(d, "rotationStart");
    s.startSpinVar = readFloat(d, "rotationStartVariance");
    s.endSpin = readFloat(d, "rotationEnd");
    s.endSpinVar = readFloat(d, "rotationEndVariance");

    s.emitterMode = readInt(d, "emitterType");
    // Just the fields of the chosen mode are read; those of the other mode stay at their defaults.
    if (s.emitterMode == 0) {
        s.gravity = Vec2(readFloat(d, "gravityx"), readFloat(d, "gravityy"));
        s.speed = readFloat(d, "speed");
        s.speedVar = readFloat(d, "speedVariance");
        s.radialAccel = readFloat(d, "radialAcceleration");
        s.radialAccelVar = readFloat(d, "radialAccelVariance");
        s.tangentialAccel = readFloat(d, "tangentialAcceleration");
        s.tangentialAccelVar = readFloat(d, "tangentialAccelVariance");
        s.rotationIsDir = lookup(d, "rotationIsDir").asBool();
    } else if (s.emitterMode == 1) {
        // Files written with a config name store these three as whole numbers.
        s.startRadius = configured ? float(readInt(d, "maxRadius")) : readFloat(d, "maxRadius");
        s.startRadiusVar = readFloat(d, "maxRadiusVariance");
        s.endRadius = configured ? float(readInt(d, "minRadius")) : readFloat(d, "minRadius");
        s.endRadiusVar = d.count("minRadiusVariance") != 0 ? readFloat(d, "minRadiusVariance") : 0.0f;
        s.rotatePerSecond =
            configured ? float(readInt(d, "rotatePerSecond")) : readFloat(d, "rotatePerSecond");
        s.rotatePerSecondVar = readFloat(d, "rotatePerSecondVariance");
    } else {
        log("particle: \"emitterType\" %d is neither 0 (gravity) nor 1 (radius)", s.emitterMode);
        return false;
    }

    s.life = readFloat(d, "particleLifespan");
    s.lifeVar = readFloat(d, "particleLifespanVariance");
    s.textureFileName = lookup(d, "textureFileName").asString();
    const auto imageData = d.find("textureImageData");
    s.hasTextureImageData = imageData != d.end();
    if (s.hasTextureImageData) {
        s.textureImageData = imageData->second.asString();
    }
    // Absent means 1, not the usual 0: ParticleSystem::update multiplies movement by this value,
    // so 0 would hold gravity mode particles in place.
    s.yCoordFlipped = d.count("yCoordFlipped") != 0 ? readInt(d, "yCoordFlipped") : 1;
    *out = std::move(s);
    return true;
}

// The text limit is 8388608 characters, while 4 MiB of data needs 5592408 in base64, which leaves
// ample room for line breaks. It also keeps the cast of the text length to unsigned within range.
Image* ParticleSettings::decodeEmbeddedImage(const std::string& base64Text) {
    // Base64 packs 3 bytes in 4 characters; allow line breaks on top.
    TS_FAIL_IF(base64Text.size() > size_t(kMaxEmbeddedImageBytes) * 2, nullptr,
               "particle: \"textureImageData\" is %zu characters, above the limit", base64Text.size());
    unsigned char* decodedBytes = nullptr;
    const int decodedLength = base64DecodeAlloc(reinterpret_cast<const unsigned char*>(base64Text.data()),
                                                unsigned(base64Text.size()), &decodedBytes);
    // Takes over the buffer before the checks, so that the early returns need no free of their
    // own.
    MallocBytes decoded(decodedBytes);
    TS_FAIL_IF(decodedLength <= 0 || decoded == nullptr, nullptr,
               "particle: \"textureImageData\" is not base64");
    std::vector<unsigned char> inflated;
    TS_FAIL_IF(
        !inflateCapped(decoded.get(), size_t(decodedLength), size_t(kMaxEmbeddedImageBytes), &inflated),
        nullptr, "particle: \"textureImageData\" does not inflate (corrupt, or above %lld bytes)",
        static_cast<long long>(kMaxEmbeddedImageBytes));
    auto* image = new (std::nothrow) Image();
    if (image == nullptr) {
        return nullptr;
    }
    // On failure the image is released here, as the caller gets only null; on success its initial
    // reference passes to the caller.
    if (!image->initWithImageData(inflated.data(), int64_t(inflated.size()))) {
        image->release();
        log("particle: \"textureImageData\" holds no image that can be decoded");
        return nullptr;
    }
    return image;
}

} // namespace tessel
