// A node that follows one bone of a 3D sprite's skeleton: whatever is added to it sits inside the bone's
// world matrix, under the node's own position, rotation and scale.
#pragma once

#include "2d/Node.h"
#include "math/Mat4.h"

namespace tessel {

class Bone3D;

class AttachNode : public Node {
public:
    /// A new autoreleased node following the bone (not retained: the sprite's skeleton owns it).
    static AttachNode* create(Bone3D* attachBone);

    ~AttachNode() override;

    /// The bone's world matrix times the node's own local transform, recomputed on every call (the bone
    /// moves without the node knowing).
    const Mat4& getNodeToParentTransform() const override;

    /// Visits with the transform marked dirty, so that the model-view is rebuilt every frame.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

    Bone3D* getAttachBone() const { return _attachBone; }

    // The world-to-node transform is the node's own: the inverse of the node-to-world transform, which
    // includes the bone through getNodeToParentTransform.

protected:
    AttachNode();

    Bone3D* _attachBone = nullptr;
    mutable Mat4 _transformToParent;
};

} // namespace tessel
