/*
 * Turns a string into a row of textured quads, one per byte, in the texture atlas held by the base
 * node. Setting the text stores it, grows the atlas if needed, rebuilds positions, texture
 * coordinates and colours, and then sets how many quads are drawn. A colour change takes a shorter
 * path that rewrites the corner colours only. Both paths stop at the smaller of the byte count and
 * the atlas capacity, so neither writes past the quad array.
 */
#include "2d/LabelAtlas.h"

#include <algorithm>
#include <new>

#include "base/Director.h"
#include "base/Macros.h"
#include "base/TextJoin.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TexturedVertex.h"

namespace tessel {

LabelAtlas::LabelAtlas() = default;

LabelAtlas* LabelAtlas::create() {
    auto* label = new (std::nothrow) LabelAtlas();
    if (label) {
        label->autorelease();
    }
    return label;
}

bool LabelAtlas::initWithString(const std::string& text, Texture2D* texture, int itemWidth, int itemHeight,
                                int firstChar) {
    if (!AtlasNode::initWithTexture(texture, itemWidth, itemHeight, static_cast<int64_t>(text.size()))) {
        return false;
    }
    // Must be set before setString, whose rebuild subtracts it from each byte to find the cell.
    _mapStartChar = firstChar;
    setString(text);
    return true;
}

void LabelAtlas::setString(const std::string& text) {
    const int64_t length = static_cast<int64_t>(text.size());
    // The atlas only grows here; a shorter text keeps the larger capacity, and _quadsToDraw hides
    // the leftover quads.
    if (_textureAtlas && _textureAtlas->getCapacity() < length) {
        _textureAtlas->resizeCapacity(length);
    }
    _string = text;
    updateAtlasValues();
    setContentSize(
        Size(static_cast<float>(length) * static_cast<float>(_itemWidth), static_cast<float>(_itemHeight)));
    // A failed resize leaves fewer slots than bytes: draw only what the atlas holds.
    _quadsToDraw = _textureAtlas ? std::min(length, _textureAtlas->getCapacity()) : 0;
}

void LabelAtlas::updateAtlasValues() {
    // Also guards the division and modulo by _itemsPerRow below.
    if (_itemsPerRow == 0 || !_textureAtlas) {
        return;
    }
    Texture2D* texture = getTexture();
    const int64_t length = std::min(static_cast<int64_t>(_string.size()), _textureAtlas->getCapacity());
    const float textureWide = static_cast<float>(texture->getPixelsWide());
    const float textureHigh = static_cast<float>(texture->getPixelsHigh());
    // Texture coordinates are fractions of the pixel size, so cells are scaled to pixels for them,
    // while the vertex positions use the unscaled item size.
    const float scale = _ignoreContentScaleFactor ? 1.0f : _director->getContentScaleFactor();
    const float cellWidthInPixels = static_cast<float>(_itemWidth) * scale;
    const float cellHeightInPixels = static_cast<float>(_itemHeight) * scale;
    const float itemWidth = static_cast<float>(_itemWidth);
    const float itemHeight = static_cast<float>(_itemHeight);
    const ColorRGBA color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);

    TexturedQuad* quads = _textureAtlas->getQuads();
    for (int64_t i = 0; i < length; ++i) {
        const unsigned char byte = static_cast<unsigned char>(_string[static_cast<size_t>(i)]);
        // Bytes below the first character wrap round to far cells, as the map's users expect.
        const int cell = (static_cast<int>(byte) - _mapStartChar) & 0xFF;
        // With first character 32 and 16 cells per row, byte 65 gives cell 33: row 2, column 1.
        // Byte 10 gives -22, which the mask turns into cell 234: row 14, column 10.
        const int row = cell / _itemsPerRow;
        const int column = cell % _itemsPerRow;

        const float left = static_cast<float>(column) * cellWidthInPixels / textureWide;
        const float right = left + cellWidthInPixels / textureWide;
        const float top = static_cast<float>(row) * cellHeightInPixels / textureHigh;
        const float bottom = top + cellHeightInPixels / textureHigh;

        const float x0 = static_cast<float>(i) * itemWidth;
        TexturedQuad& quad = quads[i];
        // Row 0 lies at texture coordinate 0 and rows grow with it, while y grows upwards, so the
        // upper corners take the smaller coordinate.
        quad.tl = {Vec3(x0, itemHeight, 0.0f), color, Vec2(left, top)};
        quad.tr = {Vec3(x0 + itemWidth, itemHeight, 0.0f), color, Vec2(right, top)};
        quad.bl = {Vec3(x0, 0.0f, 0.0f), color, Vec2(left, bottom)};
        quad.br = {Vec3(x0 + itemWidth, 0.0f, 0.0f), color, Vec2(right, bottom)};
    }
    if (length > 0) {
        _textureAtlas->setDirty(true);
        // The quads were written straight into the array, so the atlas's own count is raised here
        // to cover them. It is not lowered for a shorter text.
        const int64_t missing = length - _textureAtlas->getTotalQuads();
        if (missing > 0) {
            _textureAtlas->increaseTotalQuadsWith(missing);
        }
    }
}

void LabelAtlas::updateColor() {
    if (!_textureAtlas) {
        return;
    }
    ColorRGBA color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    if (_isOpacityModifyRGB) {
        // Integer arithmetic that rounds down: red 200 at opacity 128 becomes 25600 / 255 = 100.
        color.r = static_cast<uint8_t>(color.r * _displayedOpacity / 255);
        color.g = static_cast<uint8_t>(color.g * _displayedOpacity / 255);
        color.b = static_cast<uint8_t>(color.b * _displayedOpacity / 255);
    }
    const int64_t length = std::min(static_cast<int64_t>(_string.size()), _textureAtlas->getCapacity());
    TexturedQuad* quads = _textureAtlas->getQuads();
    for (int64_t i = 0; i < length; ++i) {
        // Works on a copy so that positions and texture coordinates are handed back unchanged with
        // the new colour.
        TexturedQuad quad = quads[i];
        quad.tl.colors = quad.tr.colors = quad.bl.colors = quad.br.colors = color;
        _textureAtlas->updateQuad(quad, i);
    }
}

std::string LabelAtlas::getDescription() const {
    // The text is the label's own: no format may come from it.
    return tessel::joinText("<LabelAtlas | Tag = ", _tag, ", Label = '", _string, "'>");
}

} // namespace tessel
