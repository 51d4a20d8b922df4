/*
 * Builds an armature's bones from loaded data, advances them and draws what they show. A build
 * sets the animation and data first, makes the bones parents first, poses them from the first
 * movement and runs one update before measuring their bounds. Later updates move the animation and
 * then the bone tree, while drawing walks the flat child list in z-order. A bone is held in the
 * name dictionary, in the child list and under a parent bone or in the top bone list, so code that
 * adds or removes bones has to keep these in step.
 */
#include "editor-support/armature/Armature.h"

#include <algorithm>
#include <new>

#include "2d/DrawPrimitives.h"
#include "base/Create.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "editor-support/armature/AnimationData.h"
#include "editor-support/armature/ArmatureAnimation.h"
#include "editor-support/armature/ArmatureData.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "editor-support/armature/Bone.h"
#include "editor-support/armature/BoneData.h"
#include "editor-support/armature/ColliderBody.h"
#include "editor-support/armature/ColliderDetector.h"
#include "editor-support/armature/DecorativeDisplay.h"
#include "editor-support/armature/DisplayManager.h"
#include "editor-support/armature/FrameData.h"
#include "editor-support/armature/MovementBoneData.h"
#include "editor-support/armature/MovementData.h"
#include "editor-support/armature/Skin.h"
#include "math/AffineTransform.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Texture2D.h"

namespace mosaic {

namespace {

constexpr const char* kEmptyArmatureName = "new_armature";

} // namespace

Armature* Armature::create() {
    return tessel::autoreleasedOrNull(new (std::nothrow) Armature(), [](Armature& a) { return a.init(); });
}

Armature* Armature::create(const std::string& name) {
    return tessel::autoreleasedOrNull(new (std::nothrow) Armature(),
                                      [&](Armature& a) { return a.init(name); });
}

Armature* Armature::create(const std::string& name, Bone* parentBone) {
    return tessel::autoreleasedOrNull(new (std::nothrow) Armature(),
                                      [&](Armature& a) { return a.init(name, parentBone); });
}

Armature::Armature() {
    // Its node-to-parent matrix is its own: a visit must ask for it.
    _nodeToParentFromFields = false;
}

Armature::~Armature() {
    // Particle displays point at this armature as their parent without being its children.
    for (auto& [name, bone] : _boneDic) {
        for (DecorativeDisplay* slot : bone->getDisplayManager()->getDecorativeDisplayList()) {
            if (tessel::Node* display = slot->getDisplay();
                display != nullptr && display->getParent() == this) {
                display->setParent(nullptr);
            }
        }
    }
    // The loop above reaches the displays through the bones, so the bones may be let go only after
    // it.
    _boneDic.clear();
    _topBoneList.clear();
    TS_SAFE_RELEASE_NULL(_animation);
    TS_SAFE_RELEASE_NULL(_armatureData);
}

bool Armature::init(const std::string& name, Bone* parentBone) {
    // Stored before any bone is built, so the setArmature call in addBone already finds it.
    // setParentBone, which comes later, has to repeat that call for each bone.
    _parentBone = parentBone;
    return init(name);
}

bool Armature::init(const std::string& name) {
    removeAllChildren();
    TS_SAFE_RELEASE_NULL(_animation);
    _animation = new ArmatureAnimation();
    _animation->init(this);
    // createBone returns a bone that is already in the dictionary, so bones of an earlier init
    // must go first or they would be reused with their old data.
    _boneDic.clear();
    _topBoneList.clear();
    _blendFunc = tessel::BlendFunc::ALPHA_PREMULTIPLIED;
    setName(name);

    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    if (!name.empty()) {
        AnimationData* animationData = manager->getAnimationData(name);
        ArmatureData* armatureData = manager->getArmatureData(name);
        // By this point the previous bones and animation are gone, so a failed init does not leave
        // the former armature in place.
        TS_FAIL_IF(armatureData == nullptr || animationData == nullptr, false,
                   "armature: no %s named '%s' is loaded (add its data file first)",
                   armatureData == nullptr ? "armature data" : "animation data", name.c_str());
        // Both kinds of data must be set before the loop: createBone reads the armature data, and
        // poseFromFirstMovement reads the animation data.
        _animation->setAnimationData(animationData);
        setArmatureData(armatureData);

        // The order of the keys does not matter. A parent made early for the sake of its child
        // comes back as the existing bone when its own key is reached, and is posed then.
        for (const std::string& boneName : armatureData->boneDataDic.keys()) {
            if (Bone* bone = createBone(boneName)) {
                poseFromFirstMovement(bone);
            }
        }
        // A step of zero seconds carries the first pose into the bones without advancing time. It
        // has to come before updateOffsetPoint, which measures the displays.
        update(0.0f);
        updateOffsetPoint();
    } else {
        setName(kEmptyArmatureName);
        ArmatureData* armatureData = ArmatureData::create();
        armatureData->name = kEmptyArmatureName;
        AnimationData* animationData = AnimationData::create();
        animationData->name = kEmptyArmatureName;
        manager->addArmatureData(kEmptyArmatureName, armatureData, "");
        manager->addAnimationData(kEmptyArmatureName, animationData, "");
        setArmatureData(armatureData);
        _animation->setAnimationData(animationData);
    }

    setGLProgramState(tessel::GLProgramState::getOrCreateWithGLProgramName(
        tessel::GLProgram::kShaderNamePositionTextureColor));
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}

// Takes the first key frame of the first listed movement without playing it. With the names "idle"
// and "run", the bone gets frame 0 of "idle". A bone that movement has no keys for stays as
// createBone left it, at display index -1.
void Armature::poseFromFirstMovement(Bone* bone) {
    const AnimationData* animationData = _animation->getAnimationData();
    if (animationData == nullptr || animationData->movementNames.empty()) {
        return;
    }
    const MovementData* movement = animationData->getMovement(animationData->movementNames.front());
    const MovementBoneData* keys =
        movement != nullptr ? movement->getMovementBoneData(bone->getName()) : nullptr;
    if (keys == nullptr || keys->frameList.empty()) {
        return;
    }
    FrameData* first = keys->frameList.at(0);
    bone->getTweenData()->copy(first);
    bone->changeDisplayWithIndex(first->displayIndex, false);
}

Bone* Armature::createBone(const std::string& boneName) {
    std::vector<std::string> pending;
    return createBone(boneName, pending);
}

// Climbs the parent names first and creates the bones on the way back. If a names b as its parent
// and b names a, creating a puts a in pending and asks for b; b finds a there and becomes a top
// bone, and a is then added under b.
Bone* Armature::createBone(const std::string& boneName, std::vector<std::string>& pending) {
    if (Bone* existing = getBone(boneName)) {
        return existing;
    }
    BoneData* boneData = _armatureData != nullptr ? _armatureData->getBoneData(boneName) : nullptr;
    TS_FAIL_IF(boneData == nullptr, nullptr, "armature: '%s' has no bone '%s'", getName().c_str(),
               boneName.c_str());

    std::string parentName = boneData->parentName;
    if (!parentName.empty()) {
        // Data files are meant to be consistent; a bone whose parent is missing or part of a loop is
        // made a top bone rather than recursing for ever.
        if (_armatureData->getBoneData(parentName) == nullptr) {
            tessel::log("armature: '%s': the parent '%s' of bone '%s' names no bone; it becomes a top bone",
                        getName().c_str(), parentName.c_str(), boneName.c_str());
            parentName.clear();
        } else if (parentName == boneName ||
                   std::find(pending.begin(), pending.end(), parentName) != pending.end()) {
            tessel::log("armature: '%s': bone '%s' is its own ancestor through '%s'; it becomes a top bone",
                        getName().c_str(), boneName.c_str(), parentName.c_str());
            parentName.clear();
        } else {
            pending.push_back(boneName);
            // The result is not needed, because addBone looks the parent up by name and makes this
            // bone a top bone if that parent could not be created.
            createBone(parentName, pending);
            // pending holds just the chain of bones waiting for their parents. A name left behind
            // would make a later, valid parent look like a loop.
            pending.pop_back();
        }
    }
    // The parent's creation may have made this bone already (as a parent in a loop).
    if (Bone* existing = getBone(boneName)) {
        return existing;
    }
    Bone* bone = Bone::create(boneName);
    if (bone == nullptr) {
        return nullptr;
    }
    addBone(bone, parentName);
    bone->setBoneData(boneData);
    bone->getDisplayManager()->changeDisplayWithIndex(-1, false);
    return bone;
}

void Armature::addBone(Bone* bone, const std::string& parentName) {
    TS_FAIL_IF(bone == nullptr, , "armature: '%s' given no bone", getName().c_str());
    Bone* parent = parentName.empty() ? nullptr : getBone(parentName);
    if (parent != nullptr) {
        parent->addChildBone(bone);
    } else {
        _topBoneList.pushBack(bone);
    }
    bone->setArmature(this);
    _boneDic.insert(bone->getName(), bone);
    // Nested bones are direct children of the armature node too. This gives draw one flat list
    // whose order is the z-order and not the bone hierarchy.
    addChild(bone);
}

Bone* Armature::getBone(const std::string& name) const {
    return _boneDic.at(name);
}

void Armature::removeBone(Bone* bone, bool recursion) {
    TS_FAIL_IF(bone == nullptr, , "armature: '%s' given no bone to remove", getName().c_str());
    // Keeps the bone alive while the lists below drop their references, since its name is still
    // read and it is passed on after the first of them.
    bone->retain();
    bone->setArmature(nullptr);
    bone->removeFromParent(recursion);
    _topBoneList.eraseObject(bone);
    _boneDic.erase(bone->getName());
    removeChild(bone, true);
    bone->release();
}

void Armature::changeBoneParent(Bone* bone, const std::string& parentName) {
    TS_FAIL_IF(bone == nullptr, , "armature: '%s' given no bone to re-parent", getName().c_str());
    if (Bone* oldParent = bone->getParentBone()) {
        bone->retain();
        oldParent->_childBones.eraseObject(bone);
        bone->_parentBone = nullptr;
        // The extra reference covers the erase from the old parent's list, because the bone is
        // still written to after it.
        bone->release();
    }
    if (parentName.empty()) {
        return;
    }
    Bone* parent = getBone(parentName);
    // A bone named as its own parent is treated like an unknown name and ends up as a top bone.
    if (parent != nullptr && parent != bone) {
        parent->addChildBone(bone);
        _topBoneList.eraseObject(bone);
    } else if (!_topBoneList.contains(bone)) {
        _topBoneList.pushBack(bone);
    }
}

void Armature::setArmatureData(ArmatureData* armatureData) {
    if (armatureData == _armatureData) {
        return;
    }
    // Retained before the old data is released, so new data that only the old data kept alive
    // survives the exchange.
    TS_SAFE_RETAIN(armatureData);
    TS_SAFE_RELEASE(_armatureData);
    _armatureData = armatureData;
}

void Armature::setParentBone(Bone* parentBone) {
    _parentBone = parentBone;
    for (auto& [name, bone] : _boneDic) {
        bone->setArmature(this);
    }
}

// Keeps two anchors in points, one less the offset and one without it. For a content size of 100
// by 50, an offset of (40, 10) and the point (0.5, 0.5), the first is (10, 15) and the second,
// which getAnchorPointInPoints returns, is (50, 25).
void Armature::setAnchorPoint(const tessel::Vec2& point) {
    if (point == _anchorPoint) {
        return;
    }
    _anchorPoint = point;
    _anchorPointInPoints.set(_contentSize.width * point.x - _offsetPoint.x,
                             _contentSize.height * point.y - _offsetPoint.y);
    _realAnchorPointInPoints.set(_contentSize.width * point.x, _contentSize.height * point.y);
    markTransformDirty();
}

void Armature::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void Armature::onExit() {
    Node::onExit();
    unscheduleUpdate();
}

void Armature::update(float dt) {
    _animation->update(dt);
    for (size_t i = 0; i < _topBoneList.size(); ++i) {
        if (i + 1 < _topBoneList.size()) {
            _topBoneList.at(i + 1)->prefetchUpdate();
        }
        _topBoneList.at(i)->update(dt);
    }
    // Cleared last, so that the bones updated above can still see that the armature moved.
    _armatureTransformDirty = false;
}

void Armature::addChildWithTag(tessel::Node* child, int localZOrder, int tag) {
    _drawBonesStale = true;
    Node::addChildWithTag(child, localZOrder, tag);
}

void Armature::addChildWithName(tessel::Node* child, int localZOrder, const std::string& name) {
    _drawBonesStale = true;
    Node::addChildWithName(child, localZOrder, name);
}

void Armature::removeChild(tessel::Node* child, bool cleanup) {
    // _drawBones holds plain pointers, so a removed child must not stay in it. The size test in
    // draw does not catch one removal followed by one addition, which leaves the count unchanged.
    _drawBonesStale = true;
    Node::removeChild(child, cleanup);
}

void Armature::removeAllChildrenWithCleanup(bool cleanup) {
    _drawBonesStale = true;
    Node::removeAllChildrenWithCleanup(cleanup);
}

void Armature::sortAllChildren() {
    // Tested before the base class sorts. Sorting changes the positions but not the count, so only
    // this flag tells draw that its bones no longer match the children.
    if (_reorderChildDirty) {
        _drawBonesStale = true;
    }
    Node::sortAllChildren();
}

// A changed transform has to be noted before the base call brings the matrix up to date. The flag
// is mutable because this getter is const.
const tessel::Mat4& Armature::getNodeToParentTransform() const {
    if (_transformDirty) {
        // The next update refreshes every display.
        _armatureTransformDirty = true;
    }
    return Node::getNodeToParentTransform();
}

void Armature::visit(tessel::Renderer* renderer, const tessel::Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) {
        return;
    }
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    if (!isVisitableByVisitingCamera()) {
        return;
    }
    // draw reads the director's current model-view matrix for the skins, so this armature's matrix
    // must be loaded before it. The pop gives the following nodes their parent's matrix back.
    _director->pushMatrix(tessel::MatrixStackType::ModelView);
    _director->loadMatrix(tessel::MatrixStackType::ModelView, _modelViewTransform);
    sortAllChildren();
    draw(renderer, _modelViewTransform, flags);
    _director->popMatrix(tessel::MatrixStackType::ModelView);
}

void Armature::draw(tessel::Renderer* renderer, const tessel::Mat4& transform, uint32_t flags) {
    // Skins are queued as the quads of this draw, one command per run of one material, under the
    // director's model-view matrix as a skin's own draw would be.
    const size_t count = _children.size();
    _skinBatch.begin(count, _director->getMatrix(tessel::MatrixStackType::ModelView), flags);
    if (_drawBonesStale || _drawBones.size() != count) {
        // The cast reads the node's memory, so that is requested eight children early. With ten
        // children, step 0 requests child 8, step 1 child 9, and later steps none.
        constexpr size_t kNodeAhead = 8;
        _drawBones.resize(count);
        for (size_t i = 0; i < count; ++i) {
            if (i + kNodeAhead < count) {
                __builtin_prefetch(_children.at(i + kNodeAhead));
            }
            _drawBones[i] = dynamic_cast<Bone*>(_children.at(i));
        }
        _drawBonesStale = false;
    }
    // Bones ahead first, then, once a bone has arrived, the skin it shows.
    constexpr size_t kBoneAhead = 4;
    // Must be smaller than kBoneAhead, because the skin is found through the bone: step 0 requests
    // bone 4, and step 2 reads that bone to request its skin.
    constexpr size_t kSkinAhead = 2;
    for (size_t i = 0; i < count; ++i) {
        if (i + kBoneAhead < count && _drawBones[i + kBoneAhead] != nullptr) {
            _drawBones[i + kBoneAhead]->prefetchDraw();
        }
        if (const Bone* ahead = i + kSkinAhead < count ? _drawBones[i + kSkinAhead] : nullptr;
            ahead != nullptr && ahead->getDisplayRenderNodeType() == DISPLAY_SPRITE &&
            ahead->getDisplayRenderNode() != nullptr) {
            static_cast<const Skin*>(ahead->getDisplayRenderNode())->prefetchDraw();
        }
        tessel::Node* child = _children.at(i);
        Bone* bone = _drawBones[i];
        if (bone == nullptr) {
            // The queued quads belong to children earlier in z-order, so they have to be issued
            // before this node draws. The flushes in the switch keep the same order.
            _skinBatch.flush(renderer);
            child->visit(renderer, transform, flags);
            continue;
        }
        tessel::Node* display = bone->getDisplayRenderNode();
        if (display == nullptr) {
            // Nothing is drawn here, so there is no flush, and a run of skins continues across a
            // bone without a display.
            continue;
        }
        switch (bone->getDisplayRenderNodeType()) {
        case DISPLAY_SPRITE: {
            auto* skin = static_cast<Skin*>(display);
            const tessel::BlendFunc& boneBlend = bone->getBlendFunc();
            // A bone's own blend wins when it differs from the premultiplied default, then the
            // armature's. If both are at the default, a texture without premultiplied alpha gets
            // the non-premultiplied blend instead. An additive armature blend is used whatever the
            // texture holds.
            if (!(boneBlend == tessel::BlendFunc::ALPHA_PREMULTIPLIED)) {
                skin->setBlendFunc(boneBlend);
            } else if (_blendFunc == tessel::BlendFunc::ALPHA_PREMULTIPLIED &&
                       skin->getTexture() != nullptr && !skin->getTexture()->hasPremultipliedAlpha()) {
                skin->setBlendFunc(tessel::BlendFunc::ALPHA_NON_PREMULTIPLIED);
            } else {
                skin->setBlendFunc(_blendFunc);
            }
            // The blend is part of the material that separates the runs, so it is set before the
            // skin is added.
            _skinBatch.add(renderer, skin);
            break;
        }
        case DISPLAY_ARMATURE:
            _skinBatch.flush(renderer);
            // Calling draw and not visit loads no matrix for the child armature, so its skins are
            // queued under the matrix already on the director's stack.
            static_cast<Armature*>(display)->draw(renderer, transform, flags);
            break;
        default:
            _skinBatch.flush(renderer);
            display->visit(renderer, transform, flags);
            break;
        }
    }
    // The last run has no later child to flush it.
    _skinBatch.flush(renderer);
}

tessel::Rect Armature::getBoundingBox() const {
    float minX = 0.0f;
    float minY = 0.0f;
    float maxX = 0.0f;
    float maxY = 0.0f;
    bool first = true;
    tessel::Rect box;
    for (tessel::Node* child : _children) {
        const auto* bone = dynamic_cast<const Bone*>(child);
        if (bone == nullptr) {
            continue;
        }
        const tessel::Rect r = bone->getDisplayManager()->getBoundingBox();
        // A zero rectangle stands for nothing to measure; joining it in would stretch the box to
        // the origin.
        if (r.equals(tessel::Rect::ZERO)) {
            continue;
        }
        // The first box replaces the starting zeros. Otherwise a single box from 10 to 20 would be
        // reported as 0 to 20.
        if (first) {
            minX = r.getMinX();
            minY = r.getMinY();
            maxX = r.getMaxX();
            maxY = r.getMaxY();
            first = false;
        } else {
            // Joining a box at (10, 10) of 20 by 20 with one at (-5, 15) of 10 by 30 gives corners
            // (-5, 10) and (30, 45), so a box of 35 by 35.
            minX = std::min(minX, r.getMinX());
            minY = std::min(minY, r.getMinY());
            maxX = std::max(maxX, r.getMaxX());
            maxY = std::max(maxY, r.getMaxY());
        }
        box.setRect(minX, minY, maxX - minX, maxY - minY);
    }
    return tessel::rectApplyTransform(box, getNodeToParentTransform());
}

// For a box at (-40, -10) of 100 by 50, the offset is (40, 10) and the anchor (0.4, 0.2), which
// setAnchorPoint turns into (0, 0) once the offset is taken off. Size and offset must therefore be
// set before the anchor.
void Armature::updateOffsetPoint() {
    const tessel::Rect rect = getBoundingBox();
    setContentSize(rect.size);
    _offsetPoint.set(-rect.origin.x, -rect.origin.y);
    // Guards the divisions below: an armature that shows nothing has a size of zero and keeps its
    // anchor.
    if (rect.size.width != 0.0f && rect.size.height != 0.0f) {
        setAnchorPoint(tessel::Vec2(_offsetPoint.x / rect.size.width, _offsetPoint.y / rect.size.height));
    }
}

void Armature::drawContour() {
    for (auto& [name, bone] : _boneDic) {
        const ColliderDetector* detector = bone->getColliderDetector();
        if (detector == nullptr) {
            continue;
        }
        for (const ColliderBody* body : detector->getColliderBodyList()) {
            // The vertices are drawn as the body holds them; no transform of the armature is
            // applied here.
            const std::vector<tessel::Vec2>& vertices = body->getCalculatedVertexList();
            tessel::DrawPrimitives::drawPoly(vertices.data(), static_cast<unsigned int>(vertices.size()),
                                             true);
        }
    }
}

} // namespace mosaic
