// What a particle property list says, read into plain values without touching GL, so that the reading
// can be checked (and fuzzed) apart from the node that simulates and draws the particles.
#pragma once

#include <cstdint>
#include <string>

#include "base/Types.h"
#include "base/Value.h"
#include "math/Vec2.h"

namespace tessel {

class Image;

struct ParticleSettings {
    /// The most particles a system may hold: beyond it a corrupt or hostile "maxParticles" would make
    /// the arrays and quads take hundreds of megabytes (about 200 bytes per particle).
    static constexpr int kMaxTotalParticles = 65536;
    /// The largest embedded image file accepted once inflated; a particle texture is small, and a larger
    /// result is a decompression bomb.
    static constexpr int64_t kMaxEmbeddedImageBytes = 4 * 1024 * 1024;

    int totalParticles = 0;
    std::string configName;
    float angle = 0, angleVar = 0;
    float duration = 0;
    BlendFunc blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    ColorRGBAF startColor, startColorVar, endColor, endColorVar;
    float startSize = 0, startSizeVar = 0, endSize = 0, endSizeVar = 0;
    Vec2 sourcePosition, positionVar;
    float startSpin = 0, startSpinVar = 0, endSpin = 0, endSpinVar = 0;
    /// 0 gravity, 1 radius.
    int emitterMode = 0;
    // Gravity mode.
    Vec2 gravity;
    float speed = 0, speedVar = 0;
    float radialAccel = 0, radialAccelVar = 0;
    float tangentialAccel = 0, tangentialAccelVar = 0;
    bool rotationIsDir = false;
    // Radius mode.
    float startRadius = 0, startRadiusVar = 0, endRadius = 0, endRadiusVar = 0;
    float rotatePerSecond = 0, rotatePerSecondVar = 0;
    float life = 0, lifeVar = 0;
    std::string textureFileName;
    bool hasTextureImageData = false;
    /// Base64 of a zlib- or gzip-compressed image file.
    std::string textureImageData;
    int yCoordFlipped = 1;

    /// Reads the dictionary; missing keys read as 0, "" or false, numbers may be stored as integers,
    /// reals or strings. False (logged) when "maxParticles" is below 1 or above kMaxTotalParticles, or
    /// "emitterType" is neither 0 nor 1. The image data is kept as text, not decoded. Any thread.
    static bool read(const ValueMap& dictionary, ParticleSettings* outSettings);

    /// Decodes "textureImageData": base64, inflated (zlib or gzip, at most kMaxEmbeddedImageBytes), then
    /// decoded as an image file. A new image the caller releases, or null (logged) when any step fails.
    static Image* decodeEmbeddedImage(const std::string& base64Text);
};

} // namespace tessel
