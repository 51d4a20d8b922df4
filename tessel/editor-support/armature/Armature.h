// The scene-graph node of a skeletal animation made with the editor: a tree of bones, each showing one
// of its displays, moved by the movements its animation plays. It is built by name from the data the
// armature data manager loaded. The armature draws its bones itself (skins as quads in armature space,
// child armatures directly, other displays visited) and cascades its colour and opacity to them; it
// advances only while it is in the running scene. It can also be the display of another armature's
// bone (a child armature), which then updates and draws it. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "2d/Node.h"
#include "base/RefMap.h"
#include "base/RefVector.h"
#include "base/Types.h"
#include "editor-support/armature/SkinBatch.h"
#include "math/Rect.h"
#include "math/Vec2.h"
#include "renderer/BlendProtocol.h"

namespace mosaic {

class ArmatureAnimation;
class ArmatureData;
class Bone;

class Armature : public tessel::Node, public tessel::BlendProtocol {
public:
    /// An empty armature ("new_armature"); autoreleased.
    static Armature* create();
    /// The armature of that name from the data manager, in the first pose of its first movement; null
    /// (logged) when the manager holds no armature or no animation data of that name.
    static Armature* create(const std::string& name);
    /// The same as the display of another armature's bone.
    static Armature* create(const std::string& name, Bone* parentBone);

    /// Releases the bones, the animation and the armature data.
    ~Armature() override;

    bool init() override { return init(""); }
    /// Builds the bone tree of the named data, or an empty armature for an empty name. False (logged)
    /// when the data manager lacks the armature or its animation.
    virtual bool init(const std::string& name);
    virtual bool init(const std::string& name, Bone* parentBone);

    /// Puts the bone under the named parent bone (a top bone when there is none) and into the armature.
    virtual void addBone(Bone* bone, const std::string& parentName);
    /// The bone of that name, or null.
    virtual Bone* getBone(const std::string& name) const;
    /// Detaches the bone from its parent bone and, when the name is not empty, puts it under that bone
    /// (a top bone when no bone has that name).
    virtual void changeBoneParent(Bone* bone, const std::string& parentName);
    /// Takes the bone out of the armature; with recursion its subtree leaves the bone tree too.
    virtual void removeBone(Bone* bone, bool recursion);

    void setBlendFunc(const tessel::BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const tessel::BlendFunc& getBlendFunc() const override { return _blendFunc; }

    /// The content size and offset from the bones' bounding box, with the anchor put on the armature's
    /// own origin, so the bones stay where the data put them.
    virtual void updateOffsetPoint();
    virtual const tessel::Vec2& getOffsetPoints() const { return _offsetPoint; }
    virtual void setAnimation(ArmatureAnimation* animation) { _animation = animation; }
    virtual ArmatureAnimation* getAnimation() const { return _animation; }
    /// Whether the armature's own transform changed since the last update.
    virtual bool getArmatureTransformDirty() const { return _armatureTransformDirty; }
    /// Debug aid: draws every shown contour as a closed outline, straight to GL.
    virtual void drawContour();
    /// Retains the data: the armature stays valid when the data manager drops its file.
    virtual void setArmatureData(ArmatureData* armatureData);
    virtual ArmatureData* getArmatureData() const { return _armatureData; }
    /// Becomes the display of that bone (null: of none); every bone picks up the change.
    virtual void setParentBone(Bone* parentBone);
    virtual Bone* getParentBone() const { return _parentBone; }
    virtual void setVersion(float version) { _version = version; }
    virtual float getVersion() const { return _version; }
    virtual void setBatchNode(tessel::Node* batchNode) { _batchNode = batchNode; }
    virtual tessel::Node* getBatchNode() const { return _batchNode; }

    // Node overrides.
    void setAnchorPoint(const tessel::Vec2& point) override;
    /// The anchor in points without the offset.
    const tessel::Vec2& getAnchorPointInPoints() const override { return _realAnchorPointInPoints; }
    void onEnter() override;
    void onExit() override;
    /// Draws the bones in their z-order: skins as quads (one command per run of skins of one
    /// material), child armatures directly, other displays visited with the armature's transform.
    void draw(tessel::Renderer* renderer, const tessel::Mat4& transform, uint32_t flags) override;
    /// Loads the armature's model-view transform and draws; the bones are not visited one by one.
    void visit(tessel::Renderer* renderer, const tessel::Mat4& parentTransform,
               uint32_t parentFlags) override;
    /// The bones' displays' box in the parent's space.
    tessel::Rect getBoundingBox() const override;
    /// The animation, then the bone tree from the top bones down.
    void update(float dt) override;
    // The child list changes through these only; each tells the draw to find its bones again.
    void addChildWithTag(tessel::Node* child, int localZOrder, int tag) override;
    void addChildWithName(tessel::Node* child, int localZOrder, const std::string& name) override;
    void removeChild(tessel::Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void sortAllChildren() override;
    const tessel::Mat4& getNodeToParentTransform() const override;

    /// The bone of that name made from the data, its parents first; an existing bone is returned as is.
    Bone* createBone(const std::string& boneName);
    /// Every bone of the armature, direct or nested, by name.
    tessel::RefMap<std::string, Bone*>& getBoneDic() { return _boneDic; }
    const tessel::RefVector<Bone*>& getTopBoneList() const { return _topBoneList; }

protected:
    Armature();

private:
    // createBone with the names whose creation is under way, to find parent loops.
    Bone* createBone(const std::string& boneName, std::vector<std::string>& pending);
    void poseFromFirstMovement(Bone* bone);

    ArmatureData* _armatureData = nullptr;
    tessel::Node* _batchNode = nullptr;
    Bone* _parentBone = nullptr;
    float _version = 0.0f;
    mutable bool _armatureTransformDirty = true;
    tessel::RefMap<std::string, Bone*> _boneDic;
    tessel::RefVector<Bone*> _topBoneList;
    tessel::BlendFunc _blendFunc = tessel::BlendFunc::ALPHA_PREMULTIPLIED;
    tessel::Vec2 _offsetPoint;
    tessel::Vec2 _realAnchorPointInPoints;
    ArmatureAnimation* _animation = nullptr;
    SkinBatch _skinBatch;
    // The draw's children as bones (null for other nodes), found again only after the child list
    // changed: one dynamic_cast per child per frame was the draw's dearest call, and knowing the bones
    // first lets the draw fetch bones and skins a few children ahead.
    std::vector<Bone*> _drawBones;
    bool _drawBonesStale = true;
};

} // namespace mosaic
