/*
 * Turns the values a tween writes into a bone's matrix, then passes the result to the shown
 * display and down the bone tree. The tween frame is copied into the world values, joined with the
 * rest values for newer data, adjusted by the node's own position, scale and rotation, and finally
 * combined with the parent's world values. A dirty flag decides whether that work is done, and
 * children read their parent's flag, so parents update first. The tween and display manager come
 * from init, which has to run before bone data or an armature is set.
 */
#include "editor-support/armature/Bone.h"

#include <algorithm>
#include <new>

#include "base/Log.h"
#include "base/Macros.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/ArmatureData.h"
#include "editor-support/armature/BoneData.h"
#include "editor-support/armature/ColliderDetector.h"
#include "editor-support/armature/DecorativeDisplay.h"
#include "editor-support/armature/DisplayFactory.h"
#include "editor-support/armature/DisplayManager.h"
#include "editor-support/armature/FrameData.h"
#include "editor-support/armature/Skin.h"
#include "editor-support/armature/TransformHelp.h"
#include "editor-support/armature/Tween.h"

namespace mosaic {

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;

// Multiplies as int before dividing, so a factor of 255 leaves the channel unchanged and 128 by
// 128 gives 16384 / 255, cut to 64.
uint8_t scaledChannel(int channel, int factor) {
    return uint8_t(std::clamp(channel * factor / 255, 0, 255));
}

} // namespace

Bone* Bone::create(const std::string& name) {
    auto* bone = new (std::nothrow) Bone();
    if (bone != nullptr && bone->init(name)) {
        bone->autorelease();
        return bone;
    }
    delete bone;
    return nullptr;
}

Bone::~Bone() {
    // The displays first: hiding a child armature calls back into this bone.
    TS_SAFE_RELEASE_NULL(_displayManager);
    TS_SAFE_RELEASE(_tween);
    TS_SAFE_RELEASE(_boneData);
    TS_SAFE_RELEASE(_childArmature);
    TS_SAFE_RELEASE(_shownCollider);
}

bool Bone::init(const std::string& name) {
    setName(name);
    // A second init starts again from the values of a fresh frame.
    const FrameData fresh;
    _tweenData.copy(&fresh);
    _worldInfo.copy(&fresh);
    TS_SAFE_RELEASE(_tween);
    _tween = new Tween();
    _tween->init(this);
    TS_SAFE_RELEASE(_displayManager);
    _displayManager = new DisplayManager();
    _displayManager->init(this);
    TS_SAFE_RELEASE(_boneData);
    _boneData = new BoneData();
    return true;
}

// The display list is rebuilt even when the same data is set again; only the reference counting is
// skipped then.
void Bone::setBoneData(BoneData* boneData) {
    TS_FAIL_IF(boneData == nullptr, , "armature: bone '%s' given no bone data", getName().c_str());
    if (boneData != _boneData) {
        boneData->retain();
        TS_SAFE_RELEASE(_boneData);
        _boneData = boneData;
    }
    setName(_boneData->name);
    // Stored as it is: the armature's next sort of its children puts the bone in place.
    _localZOrder = _boneData->zOrder;
    _displayManager->initDisplayList(_boneData);
}

// Leaving an armature clears the link to the bone showing it, but the tween's animation and the
// data version stay as they were. An armature without data counts as version 0, so the rest values
// are not combined in update.
void Bone::setArmature(Armature* armature) {
    _armature = armature;
    if (armature != nullptr) {
        _tween->setAnimation(armature->getAnimation());
        _dataVersion =
            armature->getArmatureData() != nullptr ? armature->getArmatureData()->dataVersion : 0.0f;
        _armatureParentBone = armature->getParentBone();
    } else {
        _armatureParentBone = nullptr;
    }
}

void Bone::setChildArmature(Armature* childArmature) {
    if (childArmature == _childArmature) {
        return;
    }
    // The old child forgets its parent bone before the release below, which may drop its last
    // reference.
    if (childArmature == nullptr && _childArmature != nullptr) {
        _childArmature->setParentBone(nullptr);
    }
    TS_SAFE_RETAIN(childArmature);
    TS_SAFE_RELEASE(_childArmature);
    _childArmature = childArmature;
}

void Bone::setLocalZOrder(int z) {
    if (z != _localZOrder) {
        Node::setLocalZOrder(z);
    }
}

// The dirty mark is set only on a real change, so key frames repeating the same blend function
// cost nothing further.
void Bone::setBlendFunc(const tessel::BlendFunc& blendFunc) {
    if (!(blendFunc == _blendFunc)) {
        _blendFunc = blendFunc;
        _blendDirty = true;
    }
}

void Bone::addChildBone(Bone* child) {
    TS_FAIL_IF(child == nullptr || child == this, , "armature: bone '%s' cannot take that child bone",
               getName().c_str());
    if (_childBones.empty()) {
        _childBones.reserve(4);
    }
    if (!_childBones.contains(child)) {
        _childBones.pushBack(child);
        child->_parentBone = this;
    }
}

void Bone::removeChildBone(Bone* bone, bool recursion) {
    if (bone == nullptr || !_childBones.contains(bone)) {
        return;
    }
    // Kept alive to the end: the list may hold the last reference.
    bone->retain();
    // Works on a copy of the list, because each recursive call erases from the bone's own list.
    // Without recursion the subtree stays attached to the removed bone.
    if (recursion) {
        const tessel::RefVector<Bone*> grandchildren = bone->_childBones;
        for (Bone* child : grandchildren) {
            bone->removeChildBone(child, true);
        }
    }
    bone->_parentBone = nullptr;
    bone->getDisplayManager()->setCurrentDecorativeDisplay(nullptr);
    _childBones.eraseObject(bone);
    bone->release();
}

void Bone::removeFromParent(bool recursion) {
    if (_parentBone != nullptr) {
        _parentBone->removeChildBone(this, recursion);
    }
}

void Bone::applyParentTransform(const Bone* parent) {
    const float* m = parent->_worldTransform.m;
    const BaseData* p = &parent->_worldInfo;
    // Both old coordinates are saved first, since each new one needs both. With a parent at (10,
    // 0) turned by 90 degrees, m[0] and m[5] are 0, m[1] is 1 and m[4] is -1, so a local (5, 0)
    // becomes (10, 5).
    const float x = _worldInfo.x;
    const float y = _worldInfo.y;
    // The rotation-scale part of the parent's matrix with the parent's world position, not the
    // matrix's translation.
    _worldInfo.x = x * m[0] + y * m[4] + p->x;
    _worldInfo.y = x * m[1] + y * m[5] + p->y;
    _worldInfo.scaleX *= p->scaleX;
    _worldInfo.scaleY *= p->scaleY;
    _worldInfo.skewX += p->skewX;
    _worldInfo.skewY += p->skewY;
}

// The cast relies on every shown display of type DISPLAY_SPRITE being a Skin, as updateColor does
// too.
void Bone::prefetchShownSkin() const {
    if (_displayRenderNodeType == DISPLAY_SPRITE && _displayRenderNode != nullptr) {
        static_cast<const Skin*>(_displayRenderNode)->prefetchArmatureTransform();
    }
}

void Bone::prefetchShownSkinColor() const {
    if (_displayRenderNodeType == DISPLAY_SPRITE && _displayRenderNode != nullptr) {
        static_cast<const Skin*>(_displayRenderNode)->prefetchColor();
    }
}

void Bone::update(float delta) {
    // The skin is read after the world values are computed, the first child after this bone's whole
    // work (the loop below fetches the later ones): both waits hide behind that work.
    prefetchShownSkin();
    if (!_childBones.empty()) {
        _childBones.at(0)->prefetchUpdate();
    }
    // A moved parent makes this bone dirty as well. The parent's flag is still set here because
    // its own update clears it only after its children have run.
    if (_parentBone != nullptr) {
        _boneTransformDirty = _boneTransformDirty || _parentBone->isTransformDirty();
    }
    if (_armatureParentBone != nullptr && !_boneTransformDirty) {
        _boneTransformDirty = _armatureParentBone->isTransformDirty();
    }
    if (_boneTransformDirty) {
        // Starts again from the tween frame each time, since the steps below change the world
        // values in place and would otherwise pile up from frame to frame.
        _worldInfo.copy(&_tweenData);
        if (_dataVersion >= COMBINED_DATA_VERSION) {
            // Both the data and the frame carry a scale of 1 at rest.
            TransformHelp::nodeConcat(_worldInfo, *_boneData);
            _worldInfo.scaleX -= 1.0f;
            _worldInfo.scaleY -= 1.0f;
        }
        // The node's own transform comes on top of the animation: position adds, scale multiplies,
        // and rotation is turned from degrees into radians. The skews take opposite signs, so 90
        // on both rotations adds about 1.571 to skewX and takes it from skewY.
        _worldInfo.x += _position.x;
        _worldInfo.y += _position.y;
        _worldInfo.scaleX *= _scaleX;
        _worldInfo.scaleY *= _scaleY;
        _worldInfo.skewX += _rotationZ_X * kRadiansPerDegree;
        _worldInfo.skewY -= _rotationZ_Y * kRadiansPerDegree;
        // Only a bone without a parent bone takes the values of the bone showing the armature;
        // deeper bones receive them through their parent's world values.
        if (_parentBone != nullptr) {
            applyParentTransform(_parentBone);
        } else if (_armatureParentBone != nullptr) {
            applyParentTransform(_armatureParentBone);
        }
        TransformHelp::nodeToMatrix(_worldInfo, _worldTransform);
        _worldTransformIsAffine = true;
        // For an armature shown inside another bone, its own transform is applied after the
        // bone's. It goes into the matrix only, not into the world values, so the two positions
        // can differ. The affine test is needed again because the armature's matrix may be 3D.
        if (_armatureParentBone != nullptr && _armature != nullptr) {
            _worldTransform = _armature->getNodeToParentTransform() * _worldTransform;
            _worldTransformIsAffine = TransformHelp::isAffine2D(_worldTransform);
        }
    }
    // A bone that did not change still has to refresh its display when the whole armature moved.
    const bool armatureMoved = _armature != nullptr && _armature->getArmatureTransformDirty();
    DisplayFactory::updateDisplay(this, delta, _boneTransformDirty || armatureMoved);
    // By index, the size read again each time: nothing here should change the tree, but a listener may.
    for (size_t i = 0; i < _childBones.size(); ++i) {
        if (i + 1 < _childBones.size()) {
            _childBones.at(i + 1)->prefetchUpdate();
        }
        _childBones.at(i)->update(delta);
    }
    // Cleared last, because the display update and the children above depend on the flag still
    // being set.
    _boneTransformDirty = false;
}

tessel::Mat4 Bone::getNodeToWorldTransform() const {
    if (_armature == nullptr) {
        return _worldTransform;
    }
    return _armature->getNodeToWorldTransform() * _worldTransform;
}

// Multiplies the node's displayed colour and opacity by the tween frame's. A displayed opacity of
// 200 with a tween alpha of 128 gives 25600 / 255, cut to 100.
void Bone::updateColor() {
    tessel::Node* display = _displayRenderNode;
    if (display == nullptr) {
        return;
    }
    // Key frames and overshooting curves may leave 0..255: clamped before narrowing to bytes.
    const int r = std::clamp(_tweenData.r, 0, 255);
    const int g = std::clamp(_tweenData.g, 0, 255);
    const int b = std::clamp(_tweenData.b, 0, 255);
    const int a = std::clamp(_tweenData.a, 0, 255);
    const tessel::ColorRGB color(scaledChannel(_displayedColor.r, r), scaledChannel(_displayedColor.g, g),
                                 scaledChannel(_displayedColor.b, b));
    const uint8_t opacity = scaledChannel(_displayedOpacity, a);
    if (_displayRenderNodeType == DISPLAY_SPRITE) {
        static_cast<Skin*>(display)->setColorAndOpacity(color, opacity);
    } else {
        display->setColor(color);
        display->setOpacity(opacity);
    }
}

// From the combined version on, the key frame's z-order is an offset: 5 in the bone data and 2 in
// the frame give 7. Older data uses the frame's 2 alone.
void Bone::updateZOrder() {
    if (_dataVersion >= COMBINED_DATA_VERSION) {
        setLocalZOrder(_tweenData.zOrder + _boneData->zOrder);
    } else {
        setLocalZOrder(_tweenData.zOrder);
    }
}

// Asks the display manager for its current slot at each call, unlike getShownColliderDetector,
// which returns the pointer stored by setShownDisplay.
ColliderDetector* Bone::getColliderDetector() const {
    DecorativeDisplay* shown = _displayManager->getCurrentDecorativeDisplay();
    return shown != nullptr ? shown->getColliderDetector() : nullptr;
}

// The display is stored without a retain, so the display manager must report a change before the
// old node goes away. The detector is retained, the new one before the old is released.
void Bone::setShownDisplay(tessel::Node* display, int type, ColliderDetector* collider) {
    _displayRenderNode = display;
    _displayRenderNodeType = type;
    if (collider != _shownCollider) {
        TS_SAFE_RETAIN(collider);
        TS_SAFE_RELEASE(_shownCollider);
        _shownCollider = collider;
    }
}

void Bone::addDisplay(tessel::Node* display, int index) {
    _displayManager->addDisplay(display, index);
}

void Bone::changeDisplayWithIndex(int index, bool force) {
    _displayManager->changeDisplayWithIndex(index, force);
}

} // namespace mosaic
