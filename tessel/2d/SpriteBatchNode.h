// Draws any number of sprites of one texture with a single draw call: its sprite children, to any
// depth, keep their quads (in this node's space) in one texture atlas, in drawing order, and the node
// queues one batch command that draws the atlas. Labels and tile layers also place quads here without
// making the sprites children.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "2d/Node.h"
#include "math/Mat4.h"
#include "renderer/BatchCommand.h"
#include "renderer/TextureProtocol.h"

namespace tessel {

class Sprite;
class Texture2D;
class TextureAtlas;

class SpriteBatchNode : public Node, public TextureProtocol {
public:
    /// The atlas capacity used when 0 is asked for.
    static constexpr int64_t kDefaultCapacity = 29;

    /// A batch over the texture with room for `capacity` quads (0: kDefaultCapacity), autoreleased;
    /// null when the atlas cannot be made.
    static SpriteBatchNode* createWithTexture(Texture2D* texture, int64_t capacity = kDefaultCapacity);
    /// The same with the image file loaded through the director's texture cache; null when it cannot.
    static SpriteBatchNode* create(const std::string& imageFile, int64_t capacity = kDefaultCapacity);

    /// Releases the atlas; the sprites belong to the child list.
    ~SpriteBatchNode() override;

    /// "<SpriteBatchNode | tag = %d>".
    std::string getDescription() const override;

    /// Children must be sprites using this node's texture (others are refused with a log line); they and
    /// their sprite children join the atlas.
    void addChildWithTag(Node* child, int localZOrder, int tag) override;
    void addChildWithName(Node* child, int localZOrder, const std::string& name) override;
    using Node::addChild;
    using Node::addChildWithZ;
    /// The child's quads leave the atlas, then it leaves the children.
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    /// Nothing when the child has that z-order already.
    void reorderChild(Node* child, int localZOrder) override;
    /// When the order changed: sorts the tree and renumbers the atlas slots to drawing order.
    void sortAllChildren() override;
    /// Updates the sprites' quads and queues the batch command; nothing without quads.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    /// Sorts, then draws; the children are never visited on their own.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

    /// initWithTexture(a new empty texture, 0).
    bool init() override;

    /// The atlas's texture.
    Texture2D* getTexture() const override;
    /// Replaces the atlas's texture and takes its blend function.
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    /// Makes the atlas (capacity 0: kDefaultCapacity) and takes the texture's blend function. False
    /// (logged) when the atlas cannot be made.
    virtual bool initWithTexture(Texture2D* texture, int64_t capacity = kDefaultCapacity);
    /// initWithTexture with the image file from the texture cache; false when it cannot be loaded.
    virtual bool initWithFile(const std::string& imageFile, int64_t capacity = kDefaultCapacity);

    // --- For sprites, labels and tile layers ------------------------------------------------------

    /// Adds the sprite and its sprite children, depth first, at the end of the atlas.
    void appendChild(Sprite* sprite);
    /// Takes the sprite and its children out of the atlas; they draw on their own again.
    void removeSpriteFromAtlas(Sprite* sprite);
    /// Places the sprite's quad at `index` (later quads move up) without making it a child.
    void insertQuadFromSprite(Sprite* sprite, int64_t index);
    /// Whether the node can join the batch: a sprite of this node's texture whose subtree fits the
    /// atlas; logs otherwise.
    bool acceptChild(Node* child) const;
    /// Asks for the atlas to be renumbered at the next visit.
    void reorderBatch(bool reorder) { _reorderChildDirty = reorder; }

    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    /// Every sprite of the tree in atlas order.
    const std::vector<Sprite*>& getDescendants() const { return _descendants; }

protected:
    SpriteBatchNode() = default;

    /// The blend function and opacity-modifies-RGB of the texture's alpha kind.
    void updateBlendFunc();
    /// Grows the atlas by a third (plus one); false when it cannot grow.
    bool increaseAtlasCapacity();
    /// Numbers the sprite's subtree from *runningIndex on: negative z-order children before their
    /// parent, the others after it.
    void updateAtlasIndex(Sprite* sprite, int64_t* runningIndex);
    void swapQuads(int64_t oldIndex, int64_t newIndex);
    /// Claims *runningIndex for the sprite, swapping its quad there when it was elsewhere.
    void claimIndex(Sprite* sprite, int64_t* runningIndex);

    TextureAtlas* _textureAtlas = nullptr;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    // The atlas draw, reused every frame.
    BatchCommand _batchCommand;
    std::vector<Sprite*> _descendants;
};

} // namespace tessel
