/*
 * Holds the value arithmetic behind armature tweening: plain copies, the difference between two
 * key values, and conversion between colour fields and bytes. A difference is built in steps whose
 * order matters: raw subtraction, then the optional short way round for the skews, then whole
 * extra turns.
 */
#include "editor-support/armature/BaseData.h"

#include <new>
#include <numbers>

namespace mosaic {

namespace {
// 2 pi as a float, the step the limit takes.
constexpr float kTwoPiFloat = 6.2831855f;

// Takes one step only, so differences up to 3 pi in size come into range. From 3.0 to -3.0 the raw
// difference is -6.0, and adding a turn gives about 0.283, the short way round.
float limitSkew(float skew) {
    if (double(skew) > std::numbers::pi) {
        skew -= kTwoPiFloat;
    }
    if (double(skew) < -std::numbers::pi) {
        skew += kTwoPiFloat;
    }
    return skew;
}
} // namespace

BaseData* BaseData::create() {
    auto* data = new (std::nothrow) BaseData();
    if (data) {
        data->autorelease();
    }
    return data;
}

void BaseData::copy(const BaseData* other) {
    x = other->x;
    y = other->y;
    zOrder = other->zOrder;
    skewX = other->skewX;
    skewY = other->skewY;
    scaleX = other->scaleX;
    scaleY = other->scaleY;
    tweenRotate = other->tweenRotate;
    isUseColorInfo = other->isUseColorInfo;
    a = other->a;
    r = other->r;
    g = other->g;
    b = other->b;
}

void BaseData::subtract(const BaseData* from, const BaseData* to, bool limit) {
    x = to->x - from->x;
    y = to->y - from->y;
    skewX = to->skewX - from->skewX;
    skewY = to->skewY - from->skewY;
    scaleX = to->scaleX - from->scaleX;
    scaleY = to->scaleY - from->scaleY;

    // Only the two ends decide: a working object reused for the next span must not keep its colour.
    if (from->isUseColorInfo || to->isUseColorInfo) {
        a = to->a - from->a;
        r = to->r - from->r;
        g = to->g - from->g;
        b = to->b - from->b;
        isUseColorInfo = true;
    } else {
        a = r = g = b = 0;
        isUseColorInfo = false;
    }

    if (limit) {
        skewX = limitSkew(skewX);
        skewY = limitSkew(skewY);
    }

    // Runs after the limit, which would otherwise fold an added turn away. The two skews take
    // opposite signs: a tweenRotate of 1 adds 2 pi to skewX and takes 2 pi from skewY.
    if (to->tweenRotate != 0.0f) {
        const double turns = 2.0 * std::numbers::pi * double(to->tweenRotate);
        skewX = static_cast<float>(double(skewX) + turns);
        skewY = static_cast<float>(double(skewY) - turns);
    }
}

void BaseData::setColor(const tessel::ColorRGBA& color) {
    r = color.r;
    g = color.g;
    b = color.b;
    a = color.a;
}

tessel::ColorRGBA BaseData::getColor() const {
    // The mask wraps instead of clamping: 256 becomes 0 and -1 becomes 255.
    return tessel::ColorRGBA(static_cast<uint8_t>(r & 0xFF), static_cast<uint8_t>(g & 0xFF),
                             static_cast<uint8_t>(b & 0xFF), static_cast<uint8_t>(a & 0xFF));
}

} // namespace mosaic
