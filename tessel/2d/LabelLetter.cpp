/*
 * Keeps one letter's quad up to date inside a shared texture atlas. Position changes and colour
 * changes arrive through separate methods, but both edit the same _quad member and finish by
 * writing it whole to the atlas, so each preserves what the other last set. Drawing is left empty
 * because the quad is drawn with the atlas.
 */
#include "2d/LabelLetter.h"

#include <new>

#include "renderer/TextureAtlas.h"

namespace tessel {

LabelLetter* LabelLetter::create() {
    auto* letter = new (std::nothrow) LabelLetter();
    if (letter != nullptr && letter->init()) {
        letter->autorelease();
        return letter;
    }
    // A letter that failed its init was never autoreleased, so it is deleted directly; deleting
    // null does nothing.
    delete letter;
    return nullptr;
}

LabelLetter* LabelLetter::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    auto* letter = new (std::nothrow) LabelLetter();
    if (letter != nullptr && letter->initWithTexture(texture, rect, rotated)) {
        letter->autorelease();
        return letter;
    }
    delete letter;
    return nullptr;
}

void LabelLetter::draw(Renderer* /*renderer*/, const Mat4& /*transform*/, uint32_t /*flags*/) {}

void LabelLetter::updateTransform() {
    if (isDirty()) {
        if (!_visible) {
            // Four equal corners enclose no area, so the slot stays occupied but shows nothing.
            _quad.bl.vertices = Vec3::ZERO;
            _quad.br.vertices = Vec3::ZERO;
            _quad.tl.vertices = Vec3::ZERO;
            _quad.tr.vertices = Vec3::ZERO;
        } else {
            const Mat4& transform = getNodeToParentTransform();
            float x1 = _offsetPosition.x;
            float y1 = _offsetPosition.y;
            float x2 = x1 + _rect.size.width;
            float y2 = y1 + _rect.size.height;
            // Swapping the edges mirrors the quad, because the texture coordinates stay with their
            // named corners.
            if (_flippedX) {
                std::swap(x1, x2);
            }
            if (_flippedY) {
                std::swap(y1, y2);
            }
            const float* m = transform.m;
            const float z = _positionZ;
            // Applies the 2D part of a column-major matrix: m[0], m[1] and m[4], m[5] are the
            // axes, m[12], m[13] the translation. Depth comes from the node's own z, not from the
            // matrix.
            auto corner = [&](float px, float py) {
                return Vec3(px * m[0] + py * m[4] + m[12], px * m[1] + py * m[5] + m[13], z);
            };
            _quad.bl.vertices = corner(x1, y1);
            _quad.br.vertices = corner(x2, y1);
            _quad.tl.vertices = corner(x1, y2);
            _quad.tr.vertices = corner(x2, y2);
        }
        writeQuadToAtlas();
        // Cleared only after the write, so a clean letter skips the corner work next time.
        _recursiveDirty = false;
        setDirty(false);
    }
    // Runs for a clean letter too, since its children may have changed on their own.
    Node::updateTransform();
}

void LabelLetter::updateColor() {
    if (_textureAtlas == nullptr) {
        return;
    }
    ColorRGBA color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    if (_opacityModifyRGB) {
        // Scales each channel by the opacity: 255 at opacity 128 becomes 128.
        color.r = uint8_t(color.r * _displayedOpacity / 255);
        color.g = uint8_t(color.g * _displayedOpacity / 255);
        color.b = uint8_t(color.b * _displayedOpacity / 255);
    }
    _quad.bl.colors = color;
    _quad.br.colors = color;
    _quad.tl.colors = color;
    _quad.tr.colors = color;
    writeQuadToAtlas();
}

} // namespace tessel
