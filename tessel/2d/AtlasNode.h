// A node that draws a row of equal cells cut from one texture: the texture is a grid of items of one
// size, the node keeps one quad per cell it shows in its own texture atlas and draws them with one quad
// command. LabelAtlas fills the quads; this class holds the texture, colour and blending.
#pragma once

#include <cstdint>

#include "2d/Node.h"
#include "base/Types.h"
#include "renderer/QuadCommand.h"
#include "renderer/TextureProtocol.h"

namespace tessel {

class Renderer;
class Texture2D;
class TextureAtlas;

class AtlasNode : public Node, public TextureProtocol {
public:
    /// Releases the atlas and the program state.
    ~AtlasNode() override;

    /// Cells of itemWidth x itemHeight (points, or texture pixels when the content scale factor is
    /// ignored), an atlas of `quadsToRender` quads over the texture, white colour and the blending of the
    /// texture's alpha. False (logged) when the atlas cannot be made. Once, with the GL context current.
    virtual bool initWithTexture(Texture2D* texture, int itemWidth, int itemHeight, int64_t quadsToRender);

    /// Queues the first getQuadsToDraw() quads of the atlas with one quad command.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    /// With opacity modifying RGB, the colour is scaled by the displayed opacity again.
    void setOpacity(uint8_t opacity) override;
    /// The colour last set when opacity modifies RGB (the node's own colour then holds it scaled by the
    /// displayed opacity); the node's colour otherwise.
    const ColorRGB& getColor() const override;
    void setColor(const ColorRGB& color) override;
    /// Keeps the colour as getColor gave it before the change.
    void setOpacityModifyRGB(bool opacityModifyRGB) override;
    bool isOpacityModifyRGB() const override { return _isOpacityModifyRGB; }

    /// Rebuilds the quads from the node's content; nothing here.
    virtual void updateAtlasValues() {}

    Texture2D* getTexture() const override;
    /// Replaces the atlas's texture; the blending and opacity-modifies-RGB follow its alpha.
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    /// When true, item sizes are texture pixels. Call before the init: the cell counts are worked out
    /// there.
    void setIgnoreContentScaleFactor(bool ignore) { _ignoreContentScaleFactor = ignore; }
    bool isIgnoreContentScaleFactor() const { return _ignoreContentScaleFactor; }

    /// The node's own atlas (null before the init).
    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    /// How many quads of the atlas are drawn, from the first.
    int64_t getQuadsToDraw() const { return _quadsToDraw; }
    void setQuadsToDraw(int64_t quadsToDraw) { _quadsToDraw = quadsToDraw; }
    /// Cells across and down the texture, from the texture size and the item size.
    int getItemsPerRow() const { return _itemsPerRow; }
    int getItemsPerColumn() const { return _itemsPerColumn; }
    int getItemWidth() const { return _itemWidth; }
    int getItemHeight() const { return _itemHeight; }

protected:
    AtlasNode();

    /// Cells across and down: the texture's size (points, or pixels when the content scale factor is
    /// ignored) divided by the item size, truncated.
    void calculateMaxItems();
    /// Premultiplied textures blend (ONE, ONE_MINUS_SRC_ALPHA) with opacity modifying RGB; others
    /// (SRC_ALPHA, ONE_MINUS_SRC_ALPHA) without.
    void updateBlendFunc();
    /// Opacity modifies RGB when the texture's colours are premultiplied.
    void updateOpacityModifyRGB();

    int _itemsPerRow = 0;
    int _itemsPerColumn = 0;
    int _itemWidth = 0;
    int _itemHeight = 0;
    ColorRGB _colorUnmodified{255, 255, 255};
    TextureAtlas* _textureAtlas = nullptr;
    bool _isOpacityModifyRGB = false;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    int64_t _quadsToDraw = 0;
    bool _ignoreContentScaleFactor = false;
    QuadCommand _quadCommand;
};

} // namespace tessel
