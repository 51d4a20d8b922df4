// The node that shows a rectangle of a texture: a whole image, a frame of a sprite sheet, or a polygon
// cut out of a sheet. On its own it queues one reused triangles command per frame, which the renderer
// batches with its neighbours of the same material; inside a SpriteBatchNode it keeps its quad, already
// in the batch node's space, in the batch node's texture atlas and draws nothing itself.
// Geometry is in points; texture rectangles of frames and sheets are converted from pixels by the
// director's content scale factor.
#pragma once

#include <cstdint>
#include <string>

#include "2d/Node.h"
#include "2d/PolygonInfo.h"
#include "math/Mat4.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"
#include "renderer/TextureProtocol.h"
#include "renderer/TexturedVertex.h"
#include "renderer/TrianglesCommand.h"

namespace tessel {

class SpriteBatchNode;
class SpriteFrame;
class Texture2D;
class TextureAtlas;

class Sprite : public Node, public TextureProtocol {
public:
    /// The atlas index of a sprite that has no slot in an atlas.
    static constexpr int64_t kIndexNotInitialized = -1;
    /// The texture cache key of the 2 x 2 white image shown by sprites without a texture.
    static constexpr const char* kWhiteImageKey = "/ts_2x2_white_image";

    // Creators: each returns a new autoreleased sprite, or null when its init fails.

    /// No texture (the white image), a zero rectangle.
    static Sprite* createEmpty();
    /// The whole texture.
    static Sprite* createWithTexture(Texture2D* texture);
    /// A rectangle of the texture in points; `rotated` when it lies turned 90 degrees clockwise.
    static Sprite* createWithTextureRect(Texture2D* texture, const Rect& rect, bool rotated = false);
    /// The whole image file, loaded through the director's texture cache; null when it cannot be loaded.
    static Sprite* create(const std::string& filename);
    /// The polygon's triangles over the image it names.
    static Sprite* createWithPolygon(const PolygonInfo& polygonInfo);
    /// The frame; null for a null frame.
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    /// The frame of that name in the sprite-frame cache; null for a name the cache does not know.
    static Sprite* createWithSpriteFrameName(const std::string& frameName);

    /// Releases the texture, the frame and the program state.
    ~Sprite() override;

    /// "<Sprite | Tag = %d, TextureID = %d>" with the tag and the GL name of the texture shown.
    std::string getDescription() const override;

    // --- Node overrides: the transform setters also mark a batched sprite's quad for rebuilding ------

    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    void setScale(float scale) override;
    void setScaleXY(float scaleX, float scaleY) override;
    void setPositionVec(const Vec2& position) override;
    void setPositionXY(float x, float y) override;
    void setPositionZ(float positionZ) override;
    void setSkewX(float skewXDegrees) override;
    void setSkewY(float skewYDegrees) override;
    void setAnchorPoint(const Vec2& anchorPoint) override;
    void setVisible(bool visible) override;
    void setRotation(float rotationDegrees) override;
    void setRotationSkewX(float rotationDegrees) override;
    void setRotationSkewY(float rotationDegrees) override;
    void setIgnoreAnchorPointForPosition(bool ignore) override;
    /// The quad keeps its corners; whether they still span the content box is noted for the culling.
    void setContentSize(const Size& contentSize) override;

    /// While batched, children must be sprites of the batch node's texture; they join the batch too.
    void addChildWithTag(Node* child, int localZOrder, int tag) override;
    void addChildWithName(Node* child, int localZOrder, const std::string& name) override;
    using Node::addChild;
    using Node::addChildWithZ;
    /// While batched the child's quads leave the atlas first.
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(Node* child, int localZOrder) override;
    void sortAllChildren() override;

    /// Queues the triangles command when the sprite may be on screen (self-rendered sprites only).
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    /// Batched sprites: rebuilds the quad in the batch node's space when dirty and writes it to the
    /// atlas, then updates the children.
    void updateTransform() override;

    /// Whether the vertex colours are multiplied by opacity (premultiplied-alpha textures).
    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() const override { return _opacityModifyRGB; }

    /// initWithTexture(null, zero rectangle): the white image. Returns the result.
    bool init() override;
    /// Copies the displayed colour and opacity into every vertex.
    void updateColor() override;

    // --- Sprite operations --------------------------------------------------------------------------

    /// The batch node that draws this sprite, or null when it draws itself.
    SpriteBatchNode* getBatchNode() const { return _batchNode; }
    /// Joins (the batch node's atlas becomes this sprite's) or, with null, leaves a batch; only the
    /// batch node calls it.
    virtual void setBatchNode(SpriteBatchNode* batchNode);

    /// Loads the image through the texture cache (the white image when it cannot be loaded) and shows
    /// all of it.
    virtual void setTexture(const std::string& filename);
    /// A null texture means the white image. A batched sprite keeps showing the batch node's texture.
    void setTexture(Texture2D* texture) override;
    Texture2D* getTexture() const override { return _texture; }

    /// setTextureRect(rect, false, rect size).
    virtual void setTextureRect(const Rect& rect);
    /// Shows the rectangle (points) of the texture; the content size becomes the untrimmed size and the
    /// quad is placed inside it by the frame's trim offset.
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    /// Stores the rectangle the quad vertices are built from (points).
    virtual void setVertexRect(const Rect& rect);

    /// The frame of that name in the sprite-frame cache; nothing for an unknown name.
    virtual void setSpriteFrame(const std::string& frameName);
    /// Shows the frame: its texture, rectangle, rotation, trim offset and polygon.
    virtual void setSpriteFrame(SpriteFrame* frame);
    virtual void setDisplayFrame(SpriteFrame* frame) { setSpriteFrame(frame); }
    /// Whether the frame's rectangle, texture and offset are those shown.
    virtual bool isFrameDisplayed(SpriteFrame* frame) const;
    /// The frame last set; without one, a new autoreleased frame describing what is shown.
    virtual SpriteFrame* getSpriteFrame() const;
    virtual SpriteFrame* getDisplayFrame() const { return getSpriteFrame(); }
    virtual SpriteFrame* displayFrame() const { return getSpriteFrame(); }
    /// Shows frame `frameIndex` of the named animation of the animation cache; an unknown name or an
    /// index outside the animation leaves the sprite unchanged.
    virtual void setDisplayFrameWithAnimationName(const std::string& animationName, int64_t frameIndex);

    /// Whether a batched sprite's quad must be rebuilt and written to the atlas.
    virtual bool isDirty() const { return _dirty; }
    virtual void setDirty(bool dirty) { _dirty = dirty; }

    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    /// The whole texture. False when the node part cannot be set up.
    virtual bool initWithTexture(Texture2D* texture);
    /// The polygon's triangles over the image it names; false when that image cannot be loaded.
    virtual bool initWithPolygon(const PolygonInfo& polygonInfo);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    /// The designated init: texture (null: the white image), rectangle in points, rotation.
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    virtual bool initWithSpriteFrameName(const std::string& frameName);
    /// False when the image cannot be loaded.
    virtual bool initWithFile(const std::string& filename);
    virtual bool initWithFile(const std::string& filename, const Rect& rect);

    /// The quad's texture coordinates for a rectangle of the texture in points.
    virtual void setTextureCoords(const Rect& rect);
    /// The blend function and opacity-modifies-RGB of the texture's alpha kind.
    virtual void updateBlendFunc();
    /// Marks this sprite and its ancestors inside the batch as needing to sort their children.
    virtual void setReorderChildDirtyRecursively();
    /// Sets dirty and recursive dirty on this sprite (to the value) and on every sprite below it (true).
    virtual void setDirtyRecursively(bool value);

    // --- Non-virtual ---------------------------------------------------------------------------------

    /// Mirrors the picture about the content box's vertical (X) or horizontal (Y) centre line.
    void setFlippedX(bool flippedX);
    bool isFlippedX() const { return _flippedX; }
    void setFlippedY(bool flippedY);
    bool isFlippedY() const { return _flippedY; }

    /// The part of the texture shown, in points.
    const Rect& getTextureRect() const { return _rect; }
    bool isTextureRectRotated() const { return _rectRotated; }
    /// Where the quad's bottom-left corner lies inside the content box (points).
    const Vec2& getOffsetPosition() const { return _offsetPosition; }
    /// The quad as the sprite last built it (in its own space, or the batch node's while batched).
    const TexturedQuad& getQuad() const { return _quad; }
    const PolygonInfo& getPolygonInfo() const { return _polygon; }
    /// Copies the polygon in; the sprite then draws its triangles instead of the quad.
    void setPolygonInfo(const PolygonInfo& polygonInfo);

    /// The atlas slot of a batched sprite, or kIndexNotInitialized.
    int64_t getAtlasIndex() const { return _atlasIndex; }
    void setAtlasIndex(int64_t atlasIndex) { _atlasIndex = atlasIndex; }
    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    void setTextureAtlas(TextureAtlas* textureAtlas) { _textureAtlas = textureAtlas; }
    /// Whether the last culling test let the sprite draw.
    bool isInsideBounds() const { return _insideBounds; }

protected:
    Sprite();

    /// Marks the quad for rebuilding after a transform change (once until the next rebuild).
    void markDirtyAfterTransformChange();
    /// The quad's four corners from the offset position and the vertex rectangle, at z 0.
    void rebuildQuadVertices();
    /// Where the quad sits in the content box: the trim offset (mirrored by the flips) from the centre.
    void updateOffsetPosition();
    /// Texture coordinates and offset from the flags, for the batch path, and the quad marked dirty.
    void refreshForBatch();
    /// Holds the program state (retained), bound to this node.
    void setProgramState(GLProgramState* programState);
    /// The texture a batched sprite shows: the atlas's; else its own.
    Texture2D* textureShown() const;
    /// Writes the quad to the atlas slot, when there is one.
    void writeQuadToAtlas();
    /// Sets the triangles command up for this frame's draw with the polygon, material and transform.
    inline void initTrianglesCommand(const Mat4& transform, uint32_t flags);
    /// Queues the sprite's triangles for this frame as draw does once it has found the sprite visible,
    /// for subclasses that decide visibility themselves. Nothing without a texture or in a batch node.
    void queueTriangles(Renderer* renderer, const Mat4& transform, uint32_t flags);
    /// draw's every case but a moved sprite's quad under the default camera (null when another camera
    /// visits), out of line.
    [[gnu::noinline]] void drawInGeneral(Renderer* renderer, const Mat4& transform, uint32_t flags,
                                         const Camera* defaultCamera, const Rect* visibleInWorld);
    /// Whether the sprite draws its own quad and its corners are those of the content box at depth 0,
    /// so that culling by the transformed quad is culling by the content box. Kept, not worked out per
    /// draw: every change of the quad's corners, the polygon or the content size refreshes it.
    bool quadSpansContentBox() const { return _quadSpansContentBox; }
    /// Works the answer above out again; subclasses that write the quad's corners themselves call it.
    void updateQuadSpansContentBox();
    /// Whether the texture's texels the quad shows are all opaque (Texture2D::isOpaqueIn); kept, and
    /// worked out again when the texture or its rectangle changes.
    void updateOpaqueTexels();
    /// The blend function drawn with. Over opaque texels, at full opacity, a source-over blend of a plain
    /// program (its output the vertex colour times the texel) gives every pixel the source's colour
    /// exactly: such a sprite at least a software rasteriser's tile in size draws unblended, which a
    /// rasteriser draws faster and lets it leave out what lies under it. Otherwise the sprite's own.
    [[gnu::noinline]] const BlendFunc& blendFuncOverOpaqueTexels(const Mat4& transform, uint32_t flags) const;

    // Grouped by use rather than by meaning. The dirty marks, the culling result and the cull bounds
    // live in the node's first lines (Node's _dirty, _recursiveDirty, _insideBounds, _cullBounds). Then
    // what a self-rendered sprite's draw reads every frame, the command and right after it the quad,
    // which queueing reads together, and the polygon whose triangles record the draw reads (one run of
    // lines per sprite), then what only texture-rectangle changes and the batch path touch. The draw's
    // run, _batchNode through the polygon's triangles record, is what the parent's visit fetches ahead.
    SpriteBatchNode* _batchNode = nullptr;
    bool _shouldBeHidden = false;
    bool _opacityModifyRGB = false;
    bool _flippedX = false;
    bool _flippedY = false;
    bool _quadSpansContentBox = false;
    // The texels the quad shows (and those around them) are opaque: see blendFuncToDraw.
    bool _opaqueTexels = false;
    Texture2D* _texture = nullptr;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    TrianglesCommand _trianglesCommand;
    TexturedQuad _quad{};
    // Its triangles record comes first; the file name and rectangle after it stay cold.
    PolygonInfo _polygon;
    TextureAtlas* _textureAtlas = nullptr;
    int64_t _atlasIndex = kIndexNotInitialized;
    SpriteFrame* _spriteFrame = nullptr;
    Rect _rect;
    bool _rectRotated = false;
    // The texture's opacity version _opaqueTexels was worked out at.
    uint32_t _opaqueTexelsVersion = 0;
    Vec2 _offsetPosition;
    Vec2 _unflippedOffsetPositionFromCenter;
    Mat4 _transformToBatch;
};

} // namespace tessel
