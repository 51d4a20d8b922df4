/*
 * Implements a bone of a skeletal animation, a node that sorts its children into bones and skins
 * beside the base class's child list. While the bone has a root skeleton, adding, removing,
 * renaming, hiding or reordering bones is passed on to that skeleton through its index and its
 * dirty flags. A bone outside a skeleton draws its own debug shape and skins in visit. Inside one,
 * visit leaves both out, and visitSkins and batchBoneDrawToSkeleton do that work from the bone's
 * stored model-view matrix, so the matrix must be current by then.
 */
#include "editor-support/timeline/BoneNode.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <new>
#include <vector>

#include "base/Director.h"
#include "editor-support/timeline/SkeletonNode.h"
#include "math/AffineTransform.h"
#include "math/Vec4.h"
#include "platform/GLCheck.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

namespace mosaic::timeline {

using tessel::Node;

namespace {

// The bone and the bones below it that join or leave a skeleton with it: the walk stops at a nested
// skeleton, which keeps itself and its own bones (re-rooting them would leave the nested skeleton
// indexing nothing and rebuilding its drawing list from stale flags).
std::vector<BoneNode*> bonesOwnedWith(BoneNode* bone) {
    std::vector<BoneNode*> result;
    std::vector<BoneNode*> stack(bone->getChildBones().begin(), bone->getChildBones().end());
    while (!stack.empty()) {
        BoneNode* next = stack.back();
        stack.pop_back();
        if (dynamic_cast<SkeletonNode*>(next) != nullptr) {
            continue;
        }
        result.push_back(next);
        stack.insert(stack.end(), next->getChildBones().begin(), next->getChildBones().end());
    }
    // The starting bone is added without the skeleton test, so callers deal with a nested skeleton
    // before they call this.
    result.push_back(bone);
    return result;
}

} // namespace

BoneNode::BoneNode() = default;

BoneNode::~BoneNode() = default;

BoneNode* BoneNode::create() {
    auto* bone = new (std::nothrow) BoneNode();
    if (bone && bone->init()) {
        bone->autorelease();
        return bone;
    }
    delete bone;
    return nullptr;
}

bool BoneNode::init() {
    _debugDrawLength = 50;
    _debugDrawWidth = 20;
    // The corners are computed from the two sizes above, so those must be set first.
    updateVertices();
    updateColor();
    // toView already applies the model-view matrix to the corners, so the program must not apply
    // it a second time.
    setGLProgramState(tessel::GLProgramState::getOrCreateWithGLProgramName(
        tessel::GLProgram::kShaderNamePositionColorNoMVP));
    return true;
}

// --- Children ------------------------------------------------------------------------------------------

void BoneNode::addChildWithTag(Node* child, int localZOrder, int tag) {
    addToChildrenList(child);
    Node::addChildWithTag(child, localZOrder, tag);
}

void BoneNode::addChildWithName(Node* child, int localZOrder, const std::string& name) {
    addToChildrenList(child);
    Node::addChildWithName(child, localZOrder, name);
}

void BoneNode::removeChild(Node* child, bool cleanup) {
    // Stops a node that is not a child here from going further; otherwise a bone belonging
    // elsewhere could lose its root skeleton.
    if (child == nullptr || _children.getIndex(child) < 0) {
        return;
    }
    // Done while _children still holds the child, so the pointer stays valid during the
    // bookkeeping.
    removeFromChildrenList(child);
    Node::removeChild(child, cleanup);
}

void BoneNode::addToChildrenList(Node* child) {
    if (child == nullptr) {
        return;
    }
    if (auto* bone = dynamic_cast<BoneNode*>(child)) {
        addToBoneList(bone);
    } else {
        addToSkinList(child);
    }
}

void BoneNode::removeFromChildrenList(Node* child) {
    if (child == nullptr) {
        return;
    }
    if (auto* bone = dynamic_cast<BoneNode*>(child)) {
        removeFromBoneList(bone);
    } else {
        removeFromSkinList(child);
    }
}

void BoneNode::addToBoneList(BoneNode* bone) {
    _childBones.pushBack(bone);
    SkeletonNode* skeleton = _rootSkeleton;
    // Without a skeleton there is nothing to index yet. The bones below are picked up by
    // bonesOwnedWith when an ancestor joins a skeleton.
    if (skeleton == nullptr) {
        return;
    }
    // A nested skeleton keeps its own bones; the outer one only has to collect them again.
    if (dynamic_cast<SkeletonNode*>(bone) != nullptr || bone->_rootSkeleton != nullptr) {
        skeleton->_bonesDirty = true;
        skeleton->_bonesOrderDirty = true;
        return;
    }
    for (BoneNode* joined : bonesOwnedWith(bone)) {
        joined->_rootSkeleton = skeleton;
        // The skeleton's lists are marked for rebuilding when indexBone reports true for at least
        // one of the joining bones.
        if (skeleton->indexBone(joined)) {
            skeleton->_bonesDirty = true;
            skeleton->_bonesOrderDirty = true;
        }
    }
}

void BoneNode::removeFromBoneList(BoneNode* bone) {
    if (SkeletonNode* skeleton = _rootSkeleton) {
        // A nested skeleton keeps its root and its index, so the outer one just has to rebuild its
        // lists without it.
        if (dynamic_cast<SkeletonNode*>(bone) != nullptr) {
            skeleton->_bonesDirty = true;
            skeleton->_bonesOrderDirty = true;
        } else {
            for (BoneNode* left : bonesOwnedWith(bone)) {
                if (left->_rootSkeleton == nullptr) {
                    continue;
                }
                left->_rootSkeleton = nullptr;
                if (skeleton->unindexBone(left)) {
                    skeleton->_bonesDirty = true;
                    skeleton->_bonesOrderDirty = true;
                }
            }
        }
    }
    // Comes last because the walk above still reads the bone and its children, and this drops the
    // list's hold on it.
    _childBones.eraseObject(bone);
}

void BoneNode::addToSkinList(Node* skin) {
    _boneSkins.pushBack(skin);
    if (auto* blended = dynamic_cast<tessel::BlendProtocol*>(skin)) {
        // A new skin takes over the bone's blend function, so skins added before and after a
        // setBlendFunc call match.
        if (blended->getBlendFunc() != _blendFunc) {
            blended->setBlendFunc(_blendFunc);
        }
    }
}

void BoneNode::removeFromSkinList(Node* skin) {
    _boneSkins.eraseObject(skin);
}

// Walks the tree with a stack instead of recursion and, unlike bonesOwnedWith, also enters nested
// skeletons. The last child comes first: with children A and B, the result holds B, then
// everything below B, then A.
tessel::RefVector<BoneNode*> BoneNode::getAllSubBones() const {
    tessel::RefVector<BoneNode*> result;
    std::vector<BoneNode*> stack(_childBones.begin(), _childBones.end());
    while (!stack.empty()) {
        BoneNode* bone = stack.back();
        stack.pop_back();
        result.pushBack(bone);
        stack.insert(stack.end(), bone->_childBones.begin(), bone->_childBones.end());
    }
    return result;
}

// --- Skins ---------------------------------------------------------------------------------------------

void BoneNode::addSkin(Node* skin, bool display) {
    addSkin(skin, display, false);
}

void BoneNode::addSkin(Node* skin, bool display, bool hideOthers) {
    if (skin == nullptr) {
        return;
    }
    // The others are hidden before the new skin joins the list, so its own visibility depends on
    // display alone.
    if (hideOthers) {
        for (Node* held : _boneSkins) {
            held->setVisible(false);
        }
    }
    // Goes through addToChildrenList, which sorts by type: a BoneNode passed in here ends up among
    // the child bones, not the skins.
    addChildWithName(skin, skin->getLocalZOrder(), skin->getName());
    skin->setVisible(display);
}

// With hideOthers, a skin that is not held by this bone, or null, leaves every skin hidden.
void BoneNode::displaySkin(Node* skin, bool hideOthers) {
    for (Node* held : _boneSkins) {
        if (held == skin) {
            held->setVisible(true);
        } else if (hideOthers) {
            held->setVisible(false);
        }
    }
}

// Names need not be unique: each skin with a matching name is shown, and with hideOthers the rest
// are hidden.
void BoneNode::displaySkin(const std::string& skinName, bool hideOthers) {
    for (Node* held : _boneSkins) {
        if (held->getName() == skinName) {
            held->setVisible(true);
        } else if (hideOthers) {
            held->setVisible(false);
        }
    }
}

tessel::RefVector<Node*> BoneNode::getVisibleSkins() const {
    tessel::RefVector<Node*> visible;
    for (Node* skin : _boneSkins) {
        if (skin->isVisible()) {
            visible.pushBack(skin);
        }
    }
    return visible;
}

void BoneNode::setBlendFunc(const tessel::BlendFunc& blendFunc) {
    // An unchanged value returns early, so a skin that was given a different blend function
    // directly keeps it.
    if (blendFunc == _blendFunc) {
        return;
    }
    _blendFunc = blendFunc;
    for (Node* skin : _boneSkins) {
        if (auto* blended = dynamic_cast<tessel::BlendProtocol*>(skin)) {
            blended->setBlendFunc(blendFunc);
        }
    }
}

// --- Debug shape ---------------------------------------------------------------------------------------

void BoneNode::setDebugDrawLength(float length) {
    // The fraction is cut off: 12.9 is stored as 12.
    _debugDrawLength = static_cast<int>(length);
    updateVertices();
}

void BoneNode::setDebugDrawWidth(float width) {
    _debugDrawWidth = static_cast<int>(width);
    updateVertices();
}

void BoneNode::setDebugDrawColor(const tessel::ColorRGBAF& color) {
    _debugDrawColor = color;
    updateColor();
}

void BoneNode::markShapeChanged() {
    _contentSizeDirty = true;
    markTransformDirty();
}

void BoneNode::markSkeletonBonesDirty() {
    if (_rootSkeleton) {
        _rootSkeleton->_bonesDirty = true;
        _rootSkeleton->_bonesOrderDirty = true;
    }
}

void BoneNode::updateVertices() {
    const float length = float(_debugDrawLength);
    const float width = float(_debugDrawWidth);
    const tessel::Vec2 anchor = _anchorPointInPoints;
    // A kite from the anchor point along the x axis, widest at a tenth of its length.
    _shapeVertices[0] = tessel::Vec2(0.1f * length + anchor.x, -0.5f * width + anchor.y);
    _shapeVertices[1] = anchor;
    _shapeVertices[2] = tessel::Vec2(0.1f * length + anchor.x, 0.5f * width + anchor.y);
    _shapeVertices[3] = tessel::Vec2(length + anchor.x, anchor.y);
    markShapeChanged();
}

void BoneNode::updateColor() {
    for (tessel::ColorRGBAF& corner : _shapeColors) {
        corner = _debugDrawColor;
    }
    markShapeChanged();
}

// --- Node overrides ------------------------------------------------------------------------------------

void BoneNode::setLocalZOrder(int z) {
    Node::setLocalZOrder(z);
    // A new z-order changes the drawing order but not which bones belong to the skeleton, so
    // _bonesDirty stays as it is.
    if (_rootSkeleton) {
        _rootSkeleton->_bonesOrderDirty = true;
    }
}

void BoneNode::setVisible(bool visible) {
    // Avoids making the skeleton collect its bones again when nothing changes.
    if (visible == _visible) {
        return;
    }
    Node::setVisible(visible);
    markSkeletonBonesDirty();
}

void BoneNode::setName(const std::string& name) {
    // Copied before the base class overwrites it, because renameBone needs both the old and the
    // new name.
    const std::string oldName = getName();
    Node::setName(name);
    if (_rootSkeleton) {
        _rootSkeleton->renameBone(this, oldName, name);
    }
}

void BoneNode::setContentSize(const tessel::Size& contentSize) {
    Node::setContentSize(contentSize);
    // The kite starts at _anchorPointInPoints, so it is computed again after the base class has
    // taken the new size.
    updateVertices();
}

void BoneNode::setAnchorPoint(const tessel::Vec2& anchorPoint) {
    Node::setAnchorPoint(anchorPoint);
    updateVertices();
}

void BoneNode::sortAllChildren() {
    if (_reorderChildDirty) {
        std::sort(_childBones.begin(), _childBones.end(), Node::compareChildOrder);
        // visitSkins walks _boneSkins and not _children, so this list needs its own sort for a
        // changed order to show.
        std::sort(_boneSkins.begin(), _boneSkins.end(), Node::compareChildOrder);
        Node::sortAllChildren();
    }
}

void BoneNode::visit(tessel::Renderer* renderer, const tessel::Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) {
        return;
    }
    // Must run before the matrix is loaded and passed on to the children below, which rely on the
    // bone's current _modelViewTransform.
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    _director->pushMatrix(tessel::MatrixStackType::ModelView);
    _director->loadMatrix(tessel::MatrixStackType::ModelView, _modelViewTransform);

    // Inside a skeleton the shape is left to batchBoneDrawToSkeleton, so drawing it here as well
    // would show it twice.
    const bool drawsShape = isVisitableByVisitingCamera() && _debugDrawEnabled && _rootSkeleton == nullptr;
    // Inside a skeleton the skeleton draws the skins, in its own order.
    auto visitsChild = [this](Node* child) {
        // Child bones are still visited inside a skeleton, which refreshes the matrices that
        // visitSkins and batchBoneDrawToSkeleton read later.
        return _rootSkeleton == nullptr || _boneSkins.getIndex(child) < 0;
    };
    if (!_children.empty()) {
        sortAllChildren();
        // The index is shared by both loops, so the second goes on where the first stopped.
        // Children with z-orders -1, 0 and 2 are drawn as -1, then the shape, then 0 and 2; this
        // relies on the sort above.
        size_t i = 0;
        for (; i < _children.size(); ++i) {
            Node* child = _children.at(i);
            if (child == nullptr || child->getLocalZOrder() >= 0) {
                break;
            }
            if (visitsChild(child)) {
                child->visit(renderer, _modelViewTransform, flags);
            }
        }
        if (drawsShape) {
            draw(renderer, _modelViewTransform, flags);
        }
        for (; i < _children.size(); ++i) {
            Node* child = _children.at(i);
            if (visitsChild(child)) {
                child->visit(renderer, _modelViewTransform, flags);
            }
        }
    } else if (drawsShape) {
        draw(renderer, _modelViewTransform, flags);
    }
    _director->popMatrix(tessel::MatrixStackType::ModelView);
}

void BoneNode::draw(tessel::Renderer* renderer, const tessel::Mat4& transform, uint32_t flags) {
    _customCommand.init(_globalZOrder, transform, flags);
    // Runs later, when the renderer processes its queue, so it holds copies of the matrix and
    // flags. The command and the view corners are members because they must outlive this call.
    _customCommand.func = [this, transform, flags]() { onDraw(transform, flags); };
    renderer->addCommand(&_customCommand);
    for (int i = 0; i < 4; ++i) {
        _shapeViewVertices[i] = toView(_modelViewTransform, _shapeVertices[i], _positionZ);
    }
}

tessel::Vec3 BoneNode::toView(const tessel::Mat4& modelView, const tessel::Vec2& corner, float z) {
    tessel::Vec4 point(corner.x, corner.y, z, 1.0f);
    modelView.transformVector(&point);
    // Dividing by w returns the point to three dimensions; under a purely affine matrix w stays 1
    // and the division changes nothing.
    return tessel::Vec3(point.x / point.w, point.y / point.w, point.z / point.w);
}

bool BoneNode::useShapeArrays(const tessel::Mat4& transform, const tessel::Vec3* viewVertices,
                              const tessel::ColorRGBAF* colors) {
    // Without a program state nothing is set up, and the false result makes onDraw skip its draw
    // call.
    if (_glProgramState == nullptr) {
        return false;
    }
    tessel::GLProgram* program = _glProgramState->getGLProgram();
    program->use();
    program->setUniformsForBuiltins(transform);
    tessel::GLStateCache::enableVertexAttribs((1u << tessel::GLProgram::VERTEX_ATTRIB_POSITION) |
                                              (1u << tessel::GLProgram::VERTEX_ATTRIB_COLOR));
    // With no buffer bound, OpenGL reads the pointers below as client memory; with one bound it
    // would take them as offsets into that buffer. The arrays must therefore stay alive until the
    // draw call.
    TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, 0));
    TS_GL_CHECK(glVertexAttribPointer(tessel::GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0,
                                      viewVertices));
    TS_GL_CHECK(
        glVertexAttribPointer(tessel::GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, 0, colors));
    tessel::GLStateCache::blendFunc(_blendFunc.src, _blendFunc.dst);
    return true;
}

void BoneNode::onDraw(const tessel::Mat4& transform, uint32_t) {
    if (!useShapeArrays(transform, _shapeViewVertices, _shapeColors)) {
        return;
    }
    TS_GL_CHECK(glDrawArrays(GL_TRIANGLE_FAN, 0, 4));
    tessel::Renderer* renderer = _director->getRenderer();
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(4);
}

// Draws the skins of the given bone, not of this one, under that bone's own matrix. A hidden bone
// hides its skins whatever their own visibility.
void BoneNode::visitSkins(tessel::Renderer* renderer, BoneNode* bone) {
    if (bone == nullptr || !bone->isVisible()) {
        return;
    }
    _director->pushMatrix(tessel::MatrixStackType::ModelView);
    _director->loadMatrix(tessel::MatrixStackType::ModelView, bone->_modelViewTransform);
    if (!bone->_boneSkins.empty()) {
        bone->sortAllChildren();
        // Flag 1 (transform dirty): the skins were not visited with the bone and must recompute.
        for (Node* skin : bone->_boneSkins) {
            skin->visit(renderer, bone->_modelViewTransform, 1u);
        }
    }
    _director->popMatrix(tessel::MatrixStackType::ModelView);
}

void BoneNode::batchBoneDrawToSkeleton(BoneNode* bone, SkeletonNode* drawingSkeleton) {
    if (bone == nullptr || drawingSkeleton == nullptr || !bone->isVisitableByVisitingCamera()) {
        return;
    }
    const int count = drawingSkeleton->_batchedVertexCount;
    // Both arrays grow together, so one size check covers them. With 100 entries and a count of 92
    // there is still room; at 96 the check needs 104, and they grow to 196.
    if (drawingSkeleton->_batchedVertices.size() < size_t(count) + 8) {
        drawingSkeleton->_batchedVertices.resize(size_t(count) + 100);
        drawingSkeleton->_batchedColors.resize(size_t(count) + 100);
    }
    for (int i = 0; i < 4; ++i) {
        drawingSkeleton->_batchedVertices[size_t(count + i)] =
            toView(bone->_modelViewTransform, bone->_shapeVertices[i], bone->_positionZ);
        drawingSkeleton->_batchedColors[size_t(count + i)] = bone->_shapeColors[i];
    }
    // The count, not the array size, marks how many entries are filled; the rest is spare room.
    drawingSkeleton->_batchedVertexCount = count + 4;
}

// --- Bounds, colour and opacity ------------------------------------------------------------------------

tessel::Rect BoneNode::getVisibleSkinsRect() const {
    tessel::Rect result = tessel::Rect::ZERO;
    bool hasBounds = false;
    tessel::Vec2 minimum;
    tessel::Vec2 maximum;
    if (_debugDrawEnabled && _rootSkeleton != nullptr && _rootSkeleton->isDebugDrawEnabled()) {
        minimum = tessel::Vec2(0.0f, 0.0f);
        maximum = tessel::Vec2(float(_debugDrawLength), float(_debugDrawWidth));
        hasBounds = true;
    }
    for (Node* skin : _boneSkins) {
        const tessel::Rect box = skin->getBoundingBox();
        // Hidden skins do not count, and an empty box is skipped because it would stretch the
        // bounds to the origin.
        if (!skin->isVisible() || box.equals(tessel::Rect::ZERO)) {
            continue;
        }
        // The first box sets both corners, so the union does not start from default values. Boxes
        // spanning (10, 10) to (30, 30) and (0, 15) to (5, 20) give origin (0, 10) and size 30 by
        // 20.
        if (!hasBounds) {
            minimum = tessel::Vec2(box.getMinX(), box.getMinY());
            maximum = tessel::Vec2(box.getMaxX(), box.getMaxY());
            hasBounds = true;
        } else {
            minimum = tessel::Vec2(std::min(minimum.x, box.getMinX()), std::min(minimum.y, box.getMinY()));
            maximum = tessel::Vec2(std::max(maximum.x, box.getMaxX()), std::max(maximum.y, box.getMaxY()));
        }
        result = tessel::Rect(minimum.x, minimum.y, maximum.x - minimum.x, maximum.y - minimum.y);
    }
    return result;
}

tessel::Rect BoneNode::getBoundingBox() const {
    // The skins' boxes are in the bone's own space, so the union is carried over into the space of
    // the bone's parent.
    return tessel::rectApplyAffineTransform(getVisibleSkinsRect(), getNodeToParentAffineTransform());
}

void BoneNode::updateDisplayedOpacity(uint8_t) {
    if (!_cascadeOpacityEnabled) {
        return;
    }
    // Passes the opacity to the skins alone; the bones in _childBones receive nothing from here.
    for (Node* skin : _boneSkins) {
        skin->updateDisplayedOpacity(_displayedOpacity);
    }
}

void BoneNode::updateDisplayedColor(const tessel::ColorRGB&) {
    if (!_cascadeColorEnabled) {
        return;
    }
    for (Node* skin : _boneSkins) {
        skin->updateDisplayedColor(_displayedColor);
    }
}

void BoneNode::disableCascadeOpacity() {
    for (Node* skin : _boneSkins) {
        // Full opacity stands for a parent that no longer fades the skins, as white does for
        // colour in disableCascadeColor.
        skin->updateDisplayedOpacity(255);
    }
}

void BoneNode::disableCascadeColor() {
    for (Node* skin : _boneSkins) {
        skin->updateDisplayedColor(tessel::ColorRGB(255, 255, 255));
    }
}

} // namespace mosaic::timeline
