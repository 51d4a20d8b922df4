/*
 * Keeps two views of the bones under one root: a name index that retains its entries, and a list
 * of visible bones that is rebuilt and sorted when its dirty flags are set. visit draws the
 * children first, then the skins in list order, and with debug drawing on it queues two commands,
 * the root's cross and the batch of bone shapes. The queued callbacks read vertex arrays and lists
 * held by this object, so it must outlive them. Bones point back to the root without owning it,
 * which is why the destructor unlinks them.
 */
#include "editor-support/timeline/SkeletonNode.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <new>

#include "base/Director.h"
#include "math/AffineTransform.h"
#include "platform/GLCheck.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"

namespace mosaic::timeline {

using tessel::Node;

SkeletonNode::SkeletonNode() = default;

SkeletonNode::~SkeletonNode() {
    // Bones whose name was taken are not indexed but still point here: unlink every bone of this skeleton.
    for (BoneNode* bone : getAllSubBones()) {
        if (bone->_rootSkeleton == this) {
            bone->_rootSkeleton = nullptr;
        }
    }
    // Each entry holds the retain taken in indexBone. The back pointer is cleared before that
    // retain is given up, as the release may destroy the bone.
    for (auto& entry : _bonesByName) {
        entry.second->_rootSkeleton = nullptr;
        entry.second->release();
    }
    _bonesByName.clear();
    _rootSkeleton = nullptr;
}

SkeletonNode* SkeletonNode::create() {
    auto* skeleton = new (std::nothrow) SkeletonNode();
    if (skeleton && skeleton->init()) {
        skeleton->autorelease();
        return skeleton;
    }
    delete skeleton;
    return nullptr;
}

// The debug sizes are set before updateVertices, which computes the cross from them. The skeleton
// is its own root.
bool SkeletonNode::init() {
    _debugDrawLength = 20;
    _debugDrawWidth = 20;
    updateVertices();
    setGLProgramState(tessel::GLProgramState::getOrCreateWithGLProgramName(
        tessel::GLProgram::kShaderNamePositionColorNoMVP));
    _rootSkeleton = this;
    return true;
}

// --- Name index ----------------------------------------------------------------------------------------

BoneNode* SkeletonNode::getBoneNode(const std::string& name) const {
    const auto it = _bonesByName.find(name);
    return it == _bonesByName.end() ? nullptr : it->second;
}

// A taken name leaves the first bone's entry in place, and the new bone is then not retained, so
// retains and entries stay one to one.
bool SkeletonNode::indexBone(BoneNode* bone) {
    const auto inserted = _bonesByName.emplace(bone->getName(), bone);
    if (inserted.second) {
        bone->retain();
    }
    return inserted.second;
}

bool SkeletonNode::unindexBone(BoneNode* bone) {
    // Only the bone's own entry: a later bone of the same name must not take the first one's out.
    const auto it = _bonesByName.find(bone->getName());
    if (it == _bonesByName.end() || it->second != bone) {
        return false;
    }
    // The entry goes before the release, which may destroy the bone and would otherwise leave a
    // dangling pointer in the index.
    _bonesByName.erase(it);
    bone->release();
    return true;
}

// Does nothing unless the old entry is this bone's and the new name is free. The retain moves
// along with the entry, so there is no retain or release here.
void SkeletonNode::renameBone(BoneNode* bone, const std::string& oldName, const std::string& newName) {
    const auto old = _bonesByName.find(oldName);
    if (old == _bonesByName.end() || old->second != bone || _bonesByName.count(newName) != 0) {
        return;
    }
    _bonesByName.erase(old);
    _bonesByName.emplace(newName, bone);
    _bonesDirty = true;
    _bonesOrderDirty = true;
}

// --- Ordered bones -------------------------------------------------------------------------------------

void SkeletonNode::checkSubBonesDirty() {
    // The rebuild comes first because it refills the list in walking order. Whoever sets
    // _bonesDirty must also set _bonesOrderDirty, as renameBone does, or the new list stays
    // unsorted.
    if (_bonesDirty) {
        updateOrderedAllBones();
        _bonesDirty = false;
    }
    if (_bonesOrderDirty) {
        sortOrderedAllBones();
        _bonesOrderDirty = false;
    }
}

// Walks the bones depth first with its own stack. An invisible bone is never pushed, so everything
// below it is left out too. For visible children A and B, where B has a child C, the list comes
// out as B, C, A.
void SkeletonNode::updateOrderedAllBones() {
    _orderedBones.clear();
    std::vector<BoneNode*> stack;
    for (BoneNode* bone : _childBones) {
        if (bone->isVisible()) {
            stack.push_back(bone);
        }
    }
    while (!stack.empty()) {
        BoneNode* bone = stack.back();
        stack.pop_back();
        _orderedBones.pushBack(bone);
        for (BoneNode* child : bone->_childBones) {
            if (child->isVisible()) {
                stack.push_back(child);
            }
        }
    }
}

void SkeletonNode::sortOrderedAllBones() {
    // std::sort is not stable: bones that compare as equal may end up in either order.
    std::sort(_orderedBones.begin(), _orderedBones.end(), Node::compareChildOrder);
}

// --- Drawing -------------------------------------------------------------------------------------------

void SkeletonNode::visit(tessel::Renderer* renderer, const tessel::Mat4& parentTransform,
                         uint32_t parentFlags) {
    if (!_visible) {
        return;
    }
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    // Paired with popMatrix at the end, so a return added in between would leave the matrix stack
    // one level too deep.
    _director->pushMatrix(tessel::MatrixStackType::ModelView);
    _director->loadMatrix(tessel::MatrixStackType::ModelView, _modelViewTransform);

    if (!_children.empty()) {
        sortAllChildren();
        size_t i = 0;
        for (; i < _children.size(); ++i) {
            Node* child = _children.at(i);
            if (child == nullptr || child->getLocalZOrder() >= 0) {
                break;
            }
            child->visit(renderer, _modelViewTransform, flags);
        }
        for (; i < _children.size(); ++i) {
            _children.at(i)->visit(renderer, _modelViewTransform, flags);
        }
    }

    // Must come before the skins are drawn, so that bones shown, hidden or reordered since the
    // last visit are taken into account once flagged.
    checkSubBonesDirty();
    for (BoneNode* bone : _orderedBones) {
        visitSkins(renderer, bone);
    }

    if (_debugDrawEnabled) {
        draw(renderer, _modelViewTransform, flags);
        _batchCommand.init(_globalZOrder, _modelViewTransform, parentFlags);
        // The callback runs when the renderer reaches the command, so it takes its own copy of the
        // matrix, which the member may no longer hold by then.
        const tessel::Mat4 transform = _modelViewTransform;
        _batchCommand.func = [this, transform]() { batchDrawAllSubBones(transform); };
        renderer->addCommand(&_batchCommand);
    }
    _director->popMatrix(tessel::MatrixStackType::ModelView);
}

void SkeletonNode::batchDrawAllSubBones(const tessel::Mat4& transform) {
    // Checked again because the flags may have been set between visit and the run of this command.
    checkSubBonesDirty();
    _batchedVertexCount = 0;
    for (BoneNode* bone : _orderedBones) {
        batchBoneDrawToSkeleton(bone, this);
    }
    if (!useShapeArrays(transform, _batchedVertices.data(), _batchedColors.data())) {
        return;
    }
    // Each bone shape is a fan of four vertices: with 12 entries the offsets are 0, 4 and 8,
    // giving three separate fans.
    for (int offset = 0; offset < _batchedVertexCount; offset += 4) {
        TS_GL_CHECK(glDrawArrays(GL_TRIANGLE_FAN, offset, 4));
    }
    tessel::Renderer* renderer = _director->getRenderer();
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(_batchedVertexCount);
}

void SkeletonNode::updateVertices() {
    const float length = float(_debugDrawLength);
    const float width = float(_debugDrawWidth);
    const tessel::Vec2 anchor = _anchorPointInPoints;
    // A tall thin diamond, then a wide flat one: a cross at the anchor point.
    const tessel::Vec2 corners[8] = {
        {0.0f, -width / 2.0f}, {length / 8.0f, 0.0f},  {-length / 8.0f, 0.0f}, {0.0f, width / 2.0f},
        {0.0f, -width / 8.0f}, {-length / 2.0f, 0.0f}, {length / 2.0f, 0.0f},  {0.0f, width / 8.0f},
    };
    // At length and width 20 and anchor (0, 0), the first diamond spans 2.5 to each side and 10 up
    // and down, the second 10 to each side and 2.5 up and down.
    for (int i = 0; i < 8; ++i) {
        _crossVertices[i] = corners[i] + anchor;
    }
    markShapeChanged();
}

void SkeletonNode::updateColor() {
    for (tessel::ColorRGBAF& corner : _crossColors) {
        corner = _debugDrawColor;
    }
    markShapeChanged();
}

void SkeletonNode::draw(tessel::Renderer* renderer, const tessel::Mat4& transform, uint32_t flags) {
    _customCommand.init(_globalZOrder, transform, flags);
    _customCommand.func = [this, transform, flags]() { onDraw(transform, flags); };
    renderer->addCommand(&_customCommand);
    // The corners are transformed here, ahead of the queued onDraw, which reads them from
    // _crossViewVertices.
    for (int i = 0; i < 8; ++i) {
        _crossViewVertices[i] = toView(_modelViewTransform, _crossVertices[i], _positionZ);
    }
}

void SkeletonNode::onDraw(const tessel::Mat4& transform, uint32_t) {
    if (!useShapeArrays(transform, _crossViewVertices, _crossColors)) {
        return;
    }
    // Two strips of four keep the diamonds apart; a single strip of eight would add triangles
    // joining them.
    TS_GL_CHECK(glDrawArrays(GL_TRIANGLE_STRIP, 0, 4));
    TS_GL_CHECK(glDrawArrays(GL_TRIANGLE_STRIP, 4, 4));
    tessel::Renderer* renderer = _director->getRenderer();
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(8);
}

tessel::Rect SkeletonNode::getBoundingBox() const {
    bool hasBounds = false;
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
    // The first rectangle replaces the zeros instead of being merged with them. Ranges 10 to 20
    // and 30 to 40 give 10 to 40, where starting from 0 would give 0 to 40.
    auto widen = [&](const tessel::Rect& r) {
        if (!hasBounds) {
            minX = r.getMinX(), minY = r.getMinY(), maxX = r.getMaxX(), maxY = r.getMaxY();
            hasBounds = true;
            return;
        }
        minX = std::min(minX, r.getMinX());
        minY = std::min(minY, r.getMinY());
        maxX = std::max(maxX, r.getMaxX());
        maxY = std::max(maxY, r.getMaxY());
    };
    const tessel::Rect own = getVisibleSkinsRect();
    if (!own.equals(tessel::Rect::ZERO)) {
        widen(own);
    }
    for (BoneNode* bone : getAllSubBones()) {
        const tessel::Rect skins = bone->getVisibleSkinsRect();
        if (skins.equals(tessel::Rect::ZERO)) {
            continue;
        }
        // Bone skins are brought into the skeleton's space before merging, so that the one
        // transform at the end carries the whole box into the parent's space.
        widen(tessel::rectApplyAffineTransform(
            skins, bone->getNodeToParentAffineTransformUpTo(bone->getRootSkeletonNode())));
    }
    const tessel::Rect bounds(minX, minY, maxX - minX, maxY - minY);
    return tessel::rectApplyAffineTransform(bounds, getNodeToParentAffineTransform());
}

} // namespace mosaic::timeline
