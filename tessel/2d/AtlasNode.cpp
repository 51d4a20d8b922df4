/*
 * Draws quads from a texture atlas that the node owns, using one quad command. The init makes the
 * atlas, takes blending and the opacity rule from the texture's alpha, counts the grid cells and
 * fetches the program state; draw then passes the quads to the renderer. When opacity modifies
 * RGB, setColor keeps the plain colour in _colorUnmodified and gives Node a scaled one, so that
 * setOpacity can scale again from the plain colour without piling up rounding losses.
 */
#include "2d/AtlasNode.h"

#include <algorithm>
#include <new>

#include "base/Director.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

namespace tessel {

AtlasNode::AtlasNode() = default;

AtlasNode::~AtlasNode() {
    TS_SAFE_RELEASE_NULL(_textureAtlas);
    // The node base does not own a program state: this class retained it at init.
    TS_SAFE_RELEASE_NULL(_glProgramState);
}

bool AtlasNode::initWithTexture(Texture2D* texture, int itemWidth, int itemHeight, int64_t quadsToRender) {
    TS_FAIL_IF(itemWidth <= 0 || itemHeight <= 0, false, "atlas node: item size %d x %d must be positive",
               itemWidth, itemHeight);
    _itemWidth = itemWidth;
    _itemHeight = itemHeight;
    _colorUnmodified = ColorRGB(255, 255, 255);
    _isOpacityModifyRGB = true;
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;

    auto* atlas = new (std::nothrow) TextureAtlas();
    if (!atlas || !atlas->initWithTexture(texture, quadsToRender)) {
        // The atlas logged why; this node stays without one.
        delete atlas;
        log("atlas node: cannot make an atlas of %lld quads", static_cast<long long>(quadsToRender));
        return false;
    }
    TS_SAFE_RELEASE(_textureAtlas);
    _textureAtlas = atlas;

    // This call and the two after it reach the texture through the atlas, so the new atlas must
    // already be in place.
    updateBlendFunc();
    updateOpacityModifyRGB();
    calculateMaxItems();
    _quadsToDraw = quadsToRender;

    GLProgramState* state =
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::kShaderNamePositionTextureColorNoMVP);
    // Retained before the old state is released, since the lookup may return the very state this
    // node holds.
    TS_SAFE_RETAIN(state);
    TS_SAFE_RELEASE(_glProgramState);
    _glProgramState = state;
    return true;
}

void AtlasNode::calculateMaxItems() {
    Texture2D* texture = getTexture();
    if (!texture) {
        _itemsPerRow = _itemsPerColumn = 0;
        return;
    }
    const Size size =
        _ignoreContentScaleFactor ? texture->getContentSizeInPixels() : texture->getContentSize();
    // The cast drops a partial cell: a texture 256 wide and 128 high with items of 20 x 32 has 12
    // cells per row (12.8 cut) and 4 per column.
    _itemsPerColumn = static_cast<int>(size.height / static_cast<float>(_itemHeight));
    _itemsPerRow = static_cast<int>(size.width / static_cast<float>(_itemWidth));
}

void AtlasNode::updateBlendFunc() {
    Texture2D* texture = getTexture();
    if (texture && texture->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        // The setter is used instead of the member so that the current colour is applied again
        // under the new rule.
        setOpacityModifyRGB(true);
    } else {
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        setOpacityModifyRGB(false);
    }
}

void AtlasNode::updateOpacityModifyRGB() {
    Texture2D* texture = getTexture();
    // Sets the flag without touching the colour. After updateBlendFunc on the same texture the
    // flag already has this value.
    _isOpacityModifyRGB = texture && texture->hasPremultipliedAlpha();
}

void AtlasNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!_textureAtlas || _quadsToDraw <= 0) {
        return;
    }
    Texture2D* texture = getTexture();
    // A count set beyond the atlas would have the renderer read past its quads.
    const int64_t quadCount = std::min(_quadsToDraw, _textureAtlas->getCapacity());
    _quadCommand.init(_globalZOrder, texture ? texture->getName() : 0, _glProgramState, _blendFunc,
                      _textureAtlas->getQuads(), quadCount, transform, flags);
    renderer->addCommand(&_quadCommand);
}

void AtlasNode::setColor(const ColorRGB& color) {
    _colorUnmodified = color;
    ColorRGB shown = color;
    if (_isOpacityModifyRGB) {
        // Multiplying comes before dividing, as opacity / 255 alone would be 0 in integers for
        // values below 255. A channel of 200 at opacity 128 becomes 25600 / 255 = 100.
        shown.r = static_cast<uint8_t>(shown.r * _displayedOpacity / 255);
        shown.g = static_cast<uint8_t>(shown.g * _displayedOpacity / 255);
        shown.b = static_cast<uint8_t>(shown.b * _displayedOpacity / 255);
    }
    Node::setColor(shown);
}

const ColorRGB& AtlasNode::getColor() const {
    return _isOpacityModifyRGB ? _colorUnmodified : Node::getColor();
}

void AtlasNode::setOpacity(uint8_t opacity) {
    // The node takes the opacity first, because setColor scales by the displayed opacity.
    Node::setOpacity(opacity);
    if (_isOpacityModifyRGB) {
        setColor(_colorUnmodified);
    }
}

void AtlasNode::setOpacityModifyRGB(bool opacityModifyRGB) {
    // Copied: the reference may point at the member the new flag no longer reads.
    const ColorRGB color = getColor();
    _isOpacityModifyRGB = opacityModifyRGB;
    setColor(color);
}

Texture2D* AtlasNode::getTexture() const {
    return _textureAtlas ? _textureAtlas->getTexture() : nullptr;
}

void AtlasNode::setTexture(Texture2D* texture) {
    TS_FAIL_IF(!_textureAtlas, , "atlas node: setTexture before initWithTexture");
    _textureAtlas->setTexture(texture);
    updateBlendFunc();
    updateOpacityModifyRGB();
}

} // namespace tessel
