// The bone trees of a skinned model, built from its skeleton node records: every bone in post-order and
// the roots, with the per-frame recomputation of their matrices.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "3d/Bone3D.h"
#include "base/Ref.h"
#include "base/RefVector.h"

namespace tessel {

class NodeData;

class Skeleton3D : public Ref {
public:
    /// A new autoreleased skeleton with one bone a node of each tree, every local matrix at its rest
    /// pose; an empty list gives a skeleton without bones. Null entries are skipped. Null, logged, when
    /// the bones' frame states cannot be allocated.
    static Skeleton3D* create(const std::vector<NodeData*>& skeletonRoots);

    /// Releases every bone.
    ~Skeleton3D() override;

    size_t getBoneCount() const { return _bones.size(); }
    /// The bone at the index of the post-order list, or null past the end.
    Bone3D* getBoneByIndex(size_t index) const;
    /// The first bone in post-order whose name equals `name` exactly, or null.
    Bone3D* getBoneByName(const std::string& name) const;
    /// The bone's index in the post-order list, or -1.
    int getBoneIndex(const Bone3D* bone) const;

    size_t getRootCount() const { return _rootBones.size(); }
    /// The root at the index, in the order of the root records, or null past the end.
    Bone3D* getRootBone(size_t index) const;

    /// Marks every bone dirty and recomputes every local and world matrix once, parents first; the
    /// recorded samples are consumed.
    void updateBoneMatrix();

protected:
    Skeleton3D() = default;

    /// The bone of the record and of its subtree; each bone joins the list after its descendants.
    Bone3D* createBone3D(const NodeData& node);
    /// Gives the new bones their frame states from one block, in the order of the walk (each tree in
    /// pre-order, parents before children), with each state's parent index. False when the block cannot
    /// be allocated.
    bool gatherFrameStates();

    RefVector<Bone3D*> _bones;
    RefVector<Bone3D*> _rootBones;
    // The bones in the block's order (retained through _bones), and the block their states lie in.
    std::vector<Bone3D*> _walkOrder;
    std::shared_ptr<Bone3D::FrameStateBlock> _frameStates;
};

} // namespace tessel
