// One image drawn at any size with its corners kept: cut by cap insets into nine slices, the corners
// unscaled, the edges stretched along their side and the centre both ways. Handles trimmed and rotated
// sheet frames, ".9.png" images that carry their own insets, a grey state for disabled widgets, and the
// colour and opacity cascade to the slices. The slices are kept and visited by the node itself, not as
// children.
#pragma once

#include <string>

#include "2d/Node.h"
#include "base/RefVector.h"
#include "renderer/BlendProtocol.h"

namespace tessel {
class Sprite;
class SpriteFrame;
class Texture2D;
} // namespace tessel

namespace tessel::ui {

class Scale9Sprite : public Node, public BlendProtocol {
public:
    enum class State { NORMAL = 0, GRAY = 1 };

    /// An empty nine-slice sprite, autoreleased; null when allocation fails.
    static Scale9Sprite* create();
    /// The whole image file; null (logged) when it cannot be loaded.
    static Scale9Sprite* createWithFile(const std::string& file, const Rect& capInsets = Rect::ZERO);
    /// The frame of that name in the sprite-frame cache; null (logged) for an unknown name.
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name,
                                                   const Rect& capInsets = Rect::ZERO);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect::ZERO);

    ~Scale9Sprite() override;

    bool init() override;
    /// False when the file cannot be loaded (logged).
    virtual bool initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets);
    virtual bool initWithFile(const std::string& file, const Rect& capInsets = Rect::ZERO);
    virtual bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect::ZERO);
    /// False for a name the sprite-frame cache does not hold.
    virtual bool initWithSpriteFrameName(const std::string& name, const Rect& capInsets = Rect::ZERO);
    /// The full form: the sprite's texture, the frame's rectangle (points), rotation, trim offset and
    /// untrimmed size. True also without a sprite (nothing is drawn then).
    virtual bool init(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                      const Size& originalSize, const Rect& capInsets);
    virtual bool init(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool init(Sprite* sprite, const Rect& rect, const Rect& capInsets);

    /// Replaces the image and its slices; false without a sprite. The colour and opacity are kept.
    virtual bool updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                                  const Size& originalSize, const Rect& capInsets);
    virtual bool updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual void setSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect::ZERO);

    /// New insets (rectangle of the centre in the untrimmed frame); the content size stays.
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return _capInsets; }
    void setPreferredSize(const Size& size);
    const Size& getPreferredSize() const { return _preferredSize; }
    /// Off: the image is one plain sprite at its natural size, anchored like this node.
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    /// NORMAL or GRAY (the "ShaderUIGrayScale" program); kept across new slices.
    void setState(State state);
    State getState() const { return _brightState; }
    /// The whole image, or null.
    Sprite* getSprite() const { return _scale9Image; }
    const Size& getOriginalSize() const { return _originalSize; }
    float getInsetLeft() const { return _insetLeft; }
    float getInsetTop() const { return _insetTop; }
    float getInsetRight() const { return _insetRight; }
    float getInsetBottom() const { return _insetBottom; }
    /// The slices that exist, in creation order (centre, top, bottom, left, right, then the corners).
    const RefVector<Sprite*>& getSlices() const { return _protectedChildren; }

    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    virtual void setFlippedX(bool flippedX);
    virtual bool isFlippedX() const { return _flippedX; }
    virtual void setFlippedY(bool flippedY);
    virtual bool isFlippedY() const { return _flippedY; }
    void setScaleX(float scaleX) override;
    float getScaleX() const override;
    void setScaleY(float scaleY) override;
    float getScaleY() const override;
    void setScale(float scale) override;
    float getScale() const override;
    void setScaleXY(float scaleX, float scaleY) override;

    void setAnchorPoint(const Vec2& anchorPoint) override;
    void setContentSize(const Size& contentSize) override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void onExitTransitionDidStart() override;
    void cleanup() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const ColorRGB& parentColor) override;
    void setCameraMask(uint16_t mask, bool applyChildren = true) override;
    void disableCascadeOpacity() override;
    void disableCascadeColor() override;

    /// Places the slices when something moved them, and sorts them; the visit calls it.
    void prepareSlicesForVisit();

protected:
    Scale9Sprite();

    void cleanupSlicedSprites();
    void createSlicedSprites();
    void updatePositions();
    void adjustNoScale9ImagePosition();
    void updateBlendFuncForTexture(Texture2D* texture);
    void updateBlendFunc();

    bool _spritesGenerated = false;
    Rect _spriteRect;
    bool _spriteFrameRotated = false;
    Rect _capInsetsInternal;
    bool _positionsAreDirty = true;
    Sprite* _scale9Image = nullptr;
    Sprite* _topLeftSprite = nullptr;
    Sprite* _topSprite = nullptr;
    Sprite* _topRightSprite = nullptr;
    Sprite* _leftSprite = nullptr;
    Sprite* _centerSprite = nullptr;
    Sprite* _rightSprite = nullptr;
    Sprite* _bottomLeftSprite = nullptr;
    Sprite* _bottomSprite = nullptr;
    Sprite* _bottomRightSprite = nullptr;
    bool _scale9Enabled = true;
    BlendFunc _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    Size _topLeftSize;
    Size _centerSize;
    Size _bottomRightSize;
    Vec2 _centerOffset;
    Size _originalSize;
    Vec2 _offset;
    Size _preferredSize;
    Rect _capInsets;
    float _insetLeft = 0.0f;
    float _insetTop = 0.0f;
    float _insetRight = 0.0f;
    float _insetBottom = 0.0f;
    RefVector<Sprite*> _protectedChildren;
    bool _reorderProtectedChildDirty = false;
    bool _flippedX = false;
    bool _flippedY = false;
    bool _isPatch9 = false;
    State _brightState = State::NORMAL;
};

} // namespace tessel::ui
