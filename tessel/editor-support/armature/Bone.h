// One joint of an armature: it combines its rest values (bone data), the values its tween writes every
// frame and its parent bone's transform into one transform from bone space to armature space, updates
// its shown display with it, then its child bones. It carries the colour, z-order and blend function the
// key frames set and owns the display manager of its displays. The bone is a node child of its armature
// (which draws it and keeps the z-order); the bone tree is its own list of child bones. Main thread only.
#pragma once

#include <string>

#include "2d/Node.h"
#include "base/RefVector.h"
#include "base/Types.h"
#include "editor-support/armature/BaseData.h"
#include "editor-support/armature/DisplayData.h"
#include "editor-support/armature/FrameData.h"
#include "math/Mat4.h"

namespace mosaic {

class Armature;
class BoneData;
class ColliderDetector;
class DisplayManager;
class Tween;

class Bone : public tessel::Node {
public:
    /// A new autoreleased bone of that name; null when init fails.
    static Bone* create(const std::string& name = "");

    /// Deletes the tween, its frame, the display manager and the world values; releases the bone data and
    /// the child armature.
    ~Bone() override;

    bool init() override { return init(""); }
    /// Fresh tween frame, tween, display manager, world values and an empty bone data of its own.
    virtual bool init(const std::string& name);

    /// Only a different value reorders the bone among the armature's children.
    void setLocalZOrder(int z) override;
    /// Recomputes the world values when this bone, its parent or the bone showing its armature changed,
    /// updates the display, then the child bones in order.
    void update(float delta) override;
    /// The armature's node-to-world transform after the bone's own.
    tessel::Mat4 getNodeToWorldTransform() const override;
    /// The display shows the bone's displayed colour and opacity times the tween frame's colour.
    void updateColor() override;

    virtual void setTransformDirty(bool dirty) { _boneTransformDirty = dirty; }
    virtual bool isTransformDirty() const { return _boneTransformDirty; }
    /// Bone space to armature space, as of the last update.
    virtual tessel::Mat4 getNodeToArmatureTransform() const { return _worldTransform; }
    /// The same matrix by reference for the bone's own skins, and whether it is 2D affine (it is unless
    /// the armature showing this one has a 3D transform), so a skin can concatenate as 2 x 3.
    const tessel::Mat4& nodeToArmatureTransform() const { return _worldTransform; }
    bool isNodeToArmatureAffine() const { return _worldTransformIsAffine; }
    /// The collider detector of the shown display, or null.
    virtual ColliderDetector* getColliderDetector() const;

    /// Retains the data, takes its name and z-order and builds the displays it lists.
    virtual void setBoneData(BoneData* boneData);
    virtual BoneData* getBoneData() const { return _boneData; }
    /// Joins the armature (not retained): its animation for the tween, its data version and the bone
    /// that shows it.
    virtual void setArmature(Armature* armature);
    virtual Armature* getArmature() const { return _armature; }
    /// The armature shown as this bone's display (retained), or null.
    virtual void setChildArmature(Armature* childArmature);
    virtual Armature* getChildArmature() const { return _childArmature; }
    virtual DisplayManager* getDisplayManager() const { return _displayManager; }

    /// Keeps the display shown in movements that do not animate this bone.
    virtual void setIgnoreMovementBoneData(bool ignore) { _ignoreMovementBoneData = ignore; }
    virtual bool isIgnoreMovementBoneData() const { return _ignoreMovementBoneData; }
    virtual bool getIgnoreMovementBoneData() const { return isIgnoreMovementBoneData(); }

    /// The blend function of the bone's skin as the key frames set it.
    virtual void setBlendFunc(const tessel::BlendFunc& blendFunc);
    virtual const tessel::BlendFunc& getBlendFunc() const { return _blendFunc; }
    virtual void setBlendDirty(bool dirty) { _blendDirty = dirty; }
    virtual bool isBlendDirty() const { return _blendDirty; }

    /// The values the tween writes (owned by the bone).
    virtual FrameData* getTweenData() const { return &_tweenData; }
    /// The combined values the world transform is built from.
    virtual BaseData* getWorldInfo() const { return &_worldInfo; }

    Tween* getTween() const { return _tween; }
    Bone* getParentBone() const { return _parentBone; }
    /// The child bones, in the order they were added.
    const tessel::RefVector<Bone*>& getChildBones() const { return _childBones; }
    /// Appends the child (retained) once and becomes its parent bone.
    void addChildBone(Bone* child);
    /// Detaches the child (with recursion, its whole subtree too) and hides its display.
    void removeChildBone(Bone* bone, bool recursion);
    /// Detaches this bone from its parent bone, if any.
    void removeFromParent(bool recursion);
    /// Called by the tween at each key frame: the key frame's z-order, on top of the bone data's from
    /// data version 0.3 on.
    void updateZOrder();
    /// Asks the cache for the bone's lines a tween's update writes: the dirty flag and the colour. The
    /// address is all that is read, so a bone not yet in the cache costs no wait.
    void prefetchForTween() const {
        __builtin_prefetch(&_displayedColor);
        __builtin_prefetch(&_boneTransformDirty);
    }
    /// Asks the cache for the bone's own lines its update reads: links, tween frame, world values. The
    /// parent bone calls it ahead; it reads nothing of the bone, so a bone not yet in the cache costs no
    /// wait (the update fetches its skin itself, and bone data is shared by every armature of the rig).
    void prefetchUpdate() const {
        __builtin_prefetch(&_boneData);
        __builtin_prefetch(&_displayRenderNode);
        __builtin_prefetch(&_childBones);
        __builtin_prefetch(&_tweenData.x);
        __builtin_prefetch(&_worldInfo.x);
    }
    /// Asks the cache for what the update of the bone's shown skin reads (the bone's update calls it
    /// first).
    void prefetchShownSkin() const;
    /// Asks the cache for what updateColor writes into the shown skin; worth it once the bone's own
    /// lines have arrived (the tween pass calls it a tween after prefetchForTween).
    void prefetchShownSkinColor() const;
    /// Asks the cache for the bone's lines the armature's draw reads: display, its type and the blend.
    void prefetchDraw() const {
        __builtin_prefetch(&_displayRenderNode);
        __builtin_prefetch(&_blendFunc);
    }
    /// The data version of the owning armature's data.
    float getDataVersion() const { return _dataVersion; }

    // Display shortcuts, forwarded to the display manager. The shown display and its type are kept
    // here as well: every frame's update, colour and draw read them, and the manager is one more object
    // to fetch per bone.
    tessel::Node* getDisplayRenderNode() const { return _displayRenderNode; }
    int getDisplayRenderNodeType() const { return _displayRenderNodeType; }
    /// Called by the display manager whenever its shown display changes, with the shown slot's collider
    /// detector (retained here; null when the slot has none).
    void setShownDisplay(tessel::Node* display, int type, ColliderDetector* collider);
    /// The detector the shown slot had when it was shown: the bone's update moves its contours, and a
    /// bone without contours then pays one load where it would walk manager and slot.
    ColliderDetector* getShownColliderDetector() const { return _shownCollider; }
    void addDisplay(tessel::Node* display, int index);
    void changeDisplayWithIndex(int index, bool force);

    using tessel::Node::removeFromParent;

protected:
    Bone() = default;

private:
    // Re-parenting detaches a bone without hiding its display.
    friend class Armature;

    // Applies the parent's world values: its matrix turns and scales the position, and its position,
    // scales and skews are added on.
    void applyParentTransform(const Bone* parent);

    BoneData* _boneData = nullptr;
    Armature* _armature = nullptr;
    Armature* _childArmature = nullptr;
    DisplayManager* _displayManager = nullptr;
    tessel::Node* _displayRenderNode = nullptr;
    int _displayRenderNodeType = DISPLAY_NONE;
    ColliderDetector* _shownCollider = nullptr;
    bool _ignoreMovementBoneData = false;
    tessel::BlendFunc _blendFunc = tessel::BlendFunc::ALPHA_PREMULTIPLIED;
    bool _blendDirty = false;
    Tween* _tween = nullptr;
    Bone* _parentBone = nullptr;
    bool _boneTransformDirty = true;
    tessel::Mat4 _worldTransform;
    bool _worldTransformIsAffine = true;
    Bone* _armatureParentBone = nullptr;
    float _dataVersion = 0.0f;
    tessel::RefVector<Bone*> _childBones;
    // The tween frame and the world values live in the bone: every update reads both, and objects of
    // their own would be two more places on the heap to wait for. Mutable: the accessors hand them out
    // for writing, as they did when the bone only pointed at them.
    mutable FrameData _tweenData;
    mutable BaseData _worldInfo;
};

} // namespace mosaic
