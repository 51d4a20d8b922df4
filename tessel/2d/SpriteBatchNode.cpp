/*
 * Draws a whole tree of sprites that share one texture with a single queued command. Adding a
 * child checks it, hands it to the node tree, then gives it and the sprites below it slots in the
 * texture atlas. While children are added, removed and sorted, slot i of the atlas, entry i of
 * _descendants and the atlas index of that sprite describe the same sprite, so the three have to
 * change together. Each visit sorts first if the order is stale, then draw lets the sprites write
 * their quads and queues the atlas.
 */
#include "2d/SpriteBatchNode.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <utility>

#include "2d/Sprite.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"

namespace tessel {

namespace {

// Sprites in the subtree, the sprite included.
int64_t countSprites(Sprite* sprite) {
    int64_t count = 1;
    for (Node* child : sprite->getChildren()) {
        // A child that is not a sprite is skipped with everything under it, the same walk
        // appendChild makes, so the count equals the slots that will be asked for.
        if (auto* childSprite = dynamic_cast<Sprite*>(child)) {
            count += countSprites(childSprite);
        }
    }
    return count;
}

} // namespace

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, int64_t capacity) {
    auto* batch = new (std::nothrow) SpriteBatchNode();
    if (batch != nullptr && batch->initWithTexture(texture, capacity)) {
        batch->autorelease();
        return batch;
    }
    // Also reached when the allocation failed, where deleting null does nothing. After a failed
    // init the destructor copes with an atlas or program state that was never made.
    delete batch;
    return nullptr;
}

SpriteBatchNode* SpriteBatchNode::create(const std::string& imageFile, int64_t capacity) {
    auto* batch = new (std::nothrow) SpriteBatchNode();
    if (batch != nullptr && batch->initWithFile(imageFile, capacity)) {
        batch->autorelease();
        return batch;
    }
    delete batch;
    return nullptr;
}

SpriteBatchNode::~SpriteBatchNode() {
    // The sprites may outlive this node (another holder retains them): they must not keep our atlas.
    for (Sprite* sprite : _descendants) {
        sprite->setBatchNode(nullptr);
    }
    _descendants.clear();
    TS_SAFE_RELEASE_NULL(_textureAtlas);
    TS_SAFE_RELEASE_NULL(_glProgramState);
}

bool SpriteBatchNode::init() {
    auto* texture = new (std::nothrow) Texture2D();
    TS_FAIL_IF(texture == nullptr, false, "spritebatchnode: no memory for a texture");
    // Capacity 0 is turned into kDefaultCapacity by initWithTexture.
    const bool result = initWithTexture(texture, 0);
    // Gives up the reference from new whether or not the init succeeded.
    texture->release();
    return result;
}

bool SpriteBatchNode::initWithFile(const std::string& imageFile, int64_t capacity) {
    TextureCache* cache = _director->getTextureCache();
    Texture2D* texture = cache != nullptr ? cache->addImage(imageFile) : nullptr;
    TS_FAIL_IF(texture == nullptr, false, "spritebatchnode: cannot load the image '%s'", imageFile.c_str());
    return initWithTexture(texture, capacity);
}

bool SpriteBatchNode::initWithTexture(Texture2D* texture, int64_t capacity) {
    // An existing atlas marks the node as initialised, so a second init is refused before it
    // changes anything.
    TS_FAIL_IF(_textureAtlas != nullptr, false, "spritebatchnode: initialised twice");
    if (capacity == 0) {
        capacity = kDefaultCapacity;
    }
    _blendFunc = (texture != nullptr && !texture->hasPremultipliedAlpha())
                     ? BlendFunc::ALPHA_NON_PREMULTIPLIED
                     : BlendFunc::ALPHA_PREMULTIPLIED;
    _textureAtlas = new (std::nothrow) TextureAtlas();
    TS_FAIL_IF(_textureAtlas == nullptr, false, "spritebatchnode: no memory for the atlas");
    if (!_textureAtlas->initWithTexture(texture, capacity)) {
        TS_SAFE_RELEASE_NULL(_textureAtlas);
        log("spritebatchnode: the atlas of %lld quads could not be made", static_cast<long long>(capacity));
        return false;
    }
    // Decides from the texture the atlas reports, replacing the blend function picked above, and
    // sets opacity-modifies-RGB to match.
    updateBlendFunc();
    _children.reserve(size_t(capacity));
    _descendants.reserve(size_t(capacity));

    GLProgramState* state =
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::kShaderNamePositionTextureColor);
    // Retain comes before release because the new state may be the very object already held, and
    // releasing first could destroy it.
    TS_SAFE_RETAIN(state);
    TS_SAFE_RELEASE(_glProgramState);
    _glProgramState = state;
    if (state != nullptr) {
        state->setNodeBinding(this);
    }
    return true;
}

std::string SpriteBatchNode::getDescription() const {
    // Large enough for any tag: 25 characters before the number, at most 11 for a 32-bit int, the
    // closing bracket and the terminator make 38.
    char text[64];
    std::snprintf(text, sizeof(text), "<SpriteBatchNode | tag = %d>", _tag);
    return text;
}

// --- Texture -----------------------------------------------------------------------------------------

Texture2D* SpriteBatchNode::getTexture() const {
    return _textureAtlas != nullptr ? _textureAtlas->getTexture() : nullptr;
}

void SpriteBatchNode::setTexture(Texture2D* texture) {
    if (_textureAtlas == nullptr) {
        return;
    }
    _textureAtlas->setTexture(texture);
    updateBlendFunc();
}

void SpriteBatchNode::updateBlendFunc() {
    Texture2D* texture = getTexture();
    // No texture at all takes the other branch, the same as a texture without premultiplied alpha.
    if (texture != nullptr && texture->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        setOpacityModifyRGB(true);
    } else {
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        setOpacityModifyRGB(false);
    }
}

// --- Children ----------------------------------------------------------------------------------------

bool SpriteBatchNode::acceptChild(Node* child) const {
    // The cast yields null for a null child as well, so both cases are refused here, and the
    // message then reports kInvalidTag.
    auto* sprite = dynamic_cast<Sprite*>(child);
    TS_FAIL_IF(sprite == nullptr, false, "spritebatchnode: children must be sprites (tag %d refused)",
               child != nullptr ? child->getTag() : kInvalidTag);
    Texture2D* texture = getTexture();
    TS_FAIL_IF(sprite->getTexture() != texture, false,
               "spritebatchnode: a child must use the batch's texture (GL name %u, not %u)",
               texture != nullptr ? texture->getName() : 0u,
               sprite->getTexture() != nullptr ? sprite->getTexture()->getName() : 0u);
    // Counts the whole subtree, since appendChild gives every sprite in it a slot. With 10 quads
    // in the atlas, a sprite with two sprite children needs 13.
    const int64_t needed = _textureAtlas->getTotalQuads() + countSprites(sprite);
    TS_FAIL_IF(needed > TextureAtlas::kMaxCapacity, false,
               "spritebatchnode: %lld quads would not fit the atlas (at most %lld)",
               static_cast<long long>(needed), static_cast<long long>(TextureAtlas::kMaxCapacity));
    return true;
}

void SpriteBatchNode::addChildWithTag(Node* child, int localZOrder, int tag) {
    // Checked before the node tree is touched, so a refused child leaves both the tree and the
    // atlas as they were. The static_cast below relies on this check having found a sprite.
    if (!acceptChild(child)) {
        return;
    }
    Node::addChildWithTag(child, localZOrder, tag);
    appendChild(static_cast<Sprite*>(child));
}

void SpriteBatchNode::addChildWithName(Node* child, int localZOrder, const std::string& name) {
    if (!acceptChild(child)) {
        return;
    }
    Node::addChildWithName(child, localZOrder, name);
    appendChild(static_cast<Sprite*>(child));
}

void SpriteBatchNode::removeChild(Node* child, bool cleanup) {
    if (child == nullptr || child->getParent() != this) {
        return;
    }
    // The atlas goes first: the child list may hold the last reference to the sprite, and this
    // call still has to read its index and its children.
    removeSpriteFromAtlas(static_cast<Sprite*>(child));
    Node::removeChild(child, cleanup);
}

void SpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup) {
    // Covers sprites at every depth, not just direct children, and runs while the child list still
    // keeps them alive.
    for (Sprite* sprite : _descendants) {
        sprite->setBatchNode(nullptr);
    }
    Node::removeAllChildrenWithCleanup(cleanup);
    _descendants.clear();
    _textureAtlas->removeAllQuads();
}

void SpriteBatchNode::reorderChild(Node* child, int localZOrder) {
    TS_FAIL_IF(child == nullptr, , "spritebatchnode: reorderChild of a null node");
    // An unchanged order returns early, which avoids a needless re-sort.
    if (child->getLocalZOrder() == localZOrder) {
        return;
    }
    Node::reorderChild(child, localZOrder);
}

// --- Atlas -------------------------------------------------------------------------------------------

bool SpriteBatchNode::increaseAtlasCapacity() {
    const int64_t capacity = _textureAtlas->getCapacity();
    // Grows by about a third: 29 becomes 120 / 3 = 40, then 40 becomes 164 / 3 = 54. The added 4
    // lets even a capacity of 0 grow, to 1. At the maximum the clamp makes the result equal to the
    // old capacity, which the next check reports as full.
    const int64_t grown = std::min<int64_t>((capacity * 4 + 4) / 3, TextureAtlas::kMaxCapacity);
    TS_FAIL_IF(grown <= capacity, false, "spritebatchnode: the atlas is full at %lld quads",
               static_cast<long long>(capacity));
    return _textureAtlas->resizeCapacity(grown);
}

void SpriteBatchNode::appendChild(Sprite* sprite) {
    // Slots are handed out at the end, parent before children, whatever their z order; this flag
    // makes the next sortAllChildren put them in drawing order.
    _reorderChildDirty = true;
    sprite->setBatchNode(this);
    sprite->setDirty(true);
    if (_textureAtlas->getTotalQuads() == _textureAtlas->getCapacity() && !increaseAtlasCapacity()) {
        // No slot: the sprite stays out of the atlas and draws nothing until there is room.
        return;
    }
    _descendants.push_back(sprite);
    // The new last position in _descendants doubles as the atlas slot, which is how the two stay
    // in step.
    const auto index = int64_t(_descendants.size()) - 1;
    sprite->setAtlasIndex(index);
    _textureAtlas->insertQuad(sprite->getQuad(), index);
    for (Node* child : sprite->getChildren()) {
        if (auto* childSprite = dynamic_cast<Sprite*>(child)) {
            appendChild(childSprite);
        }
    }
}

void SpriteBatchNode::removeSpriteFromAtlas(Sprite* sprite) {
    // Read up front, so the steps below do not depend on what leaving the batch does to the
    // sprite's own index.
    const int64_t index = sprite->getAtlasIndex();
    if (index >= 0 && index < _textureAtlas->getTotalQuads()) {
        _textureAtlas->removeQuadAtIndex(index);
    }
    sprite->setBatchNode(nullptr);

    // The index normally names the sprite's entry directly; the linear search is for an index that
    // does not match.
    auto it = (index >= 0 && size_t(index) < _descendants.size() && _descendants[size_t(index)] == sprite)
                  ? _descendants.begin() + index
                  : std::find(_descendants.begin(), _descendants.end(), sprite);
    if (it != _descendants.end()) {
        // Closes the gap in the numbering: when slot 2 of 5 goes, the sprites at 3 and 4 become 2
        // and 3.
        for (auto later = it + 1; later != _descendants.end(); ++later) {
            (*later)->setAtlasIndex((*later)->getAtlasIndex() - 1);
        }
        _descendants.erase(it);
    }
    // The children stay attached to their sprite and only lose their slots. Each call reads an
    // index already lowered by the removals before it.
    for (Node* child : sprite->getChildren()) {
        if (auto* childSprite = dynamic_cast<Sprite*>(child)) {
            removeSpriteFromAtlas(childSprite);
        }
    }
}

void SpriteBatchNode::insertQuadFromSprite(Sprite* sprite, int64_t index) {
    TS_FAIL_IF(sprite == nullptr || index < 0, ,
               "spritebatchnode: insertQuadFromSprite of a null sprite or slot %lld",
               static_cast<long long>(index));
    // Loops because one growth step may not reach the index; it ends when the index is within
    // capacity and a slot is free. If growth fails, the sprite has not been touched yet.
    while (index >= _textureAtlas->getCapacity() ||
           _textureAtlas->getTotalQuads() == _textureAtlas->getCapacity()) {
        if (!increaseAtlasCapacity()) {
            return;
        }
    }
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    _textureAtlas->insertQuad(sprite->getQuad(), index);
    // The quad just inserted is the one the sprite last built. Marking it dirty makes
    // updateTransform rebuild it in batch space and write it to the slot.
    sprite->setDirty(true);
    sprite->updateTransform();
}

void SpriteBatchNode::sortAllChildren() {
    if (!_reorderChildDirty) {
        return;
    }
    Node::sortAllChildren();
    // The lists further down must be in order before any slot is assigned, because
    // updateAtlasIndex takes a sprite's first child to be its lowest.
    for (Node* child : _children) {
        child->sortAllChildren();
    }
    int64_t index = 0;
    for (Node* child : _children) {
        updateAtlasIndex(static_cast<Sprite*>(child), &index);
    }
    _reorderChildDirty = false;
}

void SpriteBatchNode::claimIndex(Sprite* sprite, int64_t* runningIndex) {
    const int64_t oldIndex = sprite->getAtlasIndex();
    sprite->setAtlasIndex(*runningIndex);
    // Whichever sprite sits in the wanted slot moves to the one given up. With A, B, C in slots 0
    // to 2 and the sorted order C, A, B: C swaps with A, giving C, B, A; A swaps with B, giving C,
    // A, B; B is then already in place.
    if (oldIndex != *runningIndex && oldIndex >= 0) {
        swapQuads(oldIndex, *runningIndex);
    }
    ++*runningIndex;
}

// Numbers a subtree in drawing order: children with negative z, then the sprite, then the rest.
// Starting at slot 5 with children at z -1, 0 and 2, the child at -1 gets 5, the sprite 6 and the
// others 7 and 8.
void SpriteBatchNode::updateAtlasIndex(Sprite* sprite, int64_t* runningIndex) {
    const RefVector<Node*>& children = sprite->getChildren();
    if (children.empty()) {
        claimIndex(sprite, runningIndex);
        return;
    }
    bool claimed = false;
    if (children.at(0)->getLocalZOrder() >= 0) {
        claimIndex(sprite, runningIndex);
        claimed = true;
    }
    for (Node* child : children) {
        if (!claimed && child->getLocalZOrder() >= 0) {
            claimIndex(sprite, runningIndex);
            claimed = true;
        }
        // A plain node a sprite had before it joined the batch holds no slot.
        if (auto* childSprite = dynamic_cast<Sprite*>(child)) {
            updateAtlasIndex(childSprite, runningIndex);
        }
    }
    // Every child has a negative z, so the sprite comes after them all and is drawn on top.
    if (!claimed) {
        claimIndex(sprite, runningIndex);
    }
}

void SpriteBatchNode::swapQuads(int64_t oldIndex, int64_t newIndex) {
    const auto count = int64_t(_descendants.size());
    TS_FAIL_IF(oldIndex < 0 || newIndex < 0 || oldIndex >= count || newIndex >= count, ,
               "spritebatchnode: swap of slots %lld and %lld among %lld", static_cast<long long>(oldIndex),
               static_cast<long long>(newIndex), static_cast<long long>(count));
    TexturedQuad* quads = _textureAtlas->getQuads();
    std::swap(quads[oldIndex], quads[newIndex]);
    // Only the displaced sprite is renumbered here; claimIndex has already given the moving one
    // its new index. This must precede the swap of entries, while newIndex still names the
    // displaced sprite.
    _descendants[size_t(newIndex)]->setAtlasIndex(oldIndex);
    std::swap(_descendants[size_t(oldIndex)], _descendants[size_t(newIndex)]);
}

// --- Drawing -----------------------------------------------------------------------------------------

void SpriteBatchNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) {
        return;
    }
    // Sorting comes before draw, so that the sprites write their quads to their final slots.
    sortAllChildren();
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    if (isVisitableByVisitingCamera()) {
        _director->pushMatrix(MatrixStackType::ModelView);
        _director->loadMatrix(MatrixStackType::ModelView, _modelViewTransform);
        draw(renderer, _modelViewTransform, flags);
        _director->popMatrix(MatrixStackType::ModelView);
    }
}

void SpriteBatchNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (_textureAtlas == nullptr || _textureAtlas->getTotalQuads() == 0) {
        return;
    }
    // Brings dirty quads up to date before the command is queued. Only direct children are called,
    // as each sprite updates its own children.
    for (Node* child : _children) {
        child->updateTransform();
    }
    GLProgram* program = _glProgramState != nullptr ? _glProgramState->getGLProgram() : nullptr;
    _batchCommand.init(_globalZOrder, program, _blendFunc, _textureAtlas, transform, flags);
    // The renderer receives a pointer to a member, so the command does not vanish when draw
    // returns.
    renderer->addCommand(&_batchCommand);
}

} // namespace tessel
