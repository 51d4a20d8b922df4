// Binds one mesh to the bones of a skeleton named by its model part, and produces the matrix palette the
// skinning programs read: three rows of (bone world matrix x inverse bind pose) a bone.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "3d/Bone3D.h"
#include "base/Ref.h"
#include "base/RefVector.h"
#include "math/Mat4.h"
#include "math/Vec4.h"

namespace tessel {

class Skeleton3D;

class MeshSkin : public Ref {
public:
    /// One inverse bind pose a skin bone, never changed once made: the skins of every sprite of one model
    /// share one block a part, so a frame reads it once for all of them rather than once a sprite.
    using InverseBindPoses = std::shared_ptr<const std::vector<Mat4>>;

    /// A new autoreleased skin over the skeleton (retained) with the bones of those names in order (entry
    /// i is the bone blend index i refers to) and one inverse bind pose a bone, copied into a block of the
    /// skin's own. Null, logged, when the skeleton is null, a name is not one of its bones, or the counts
    /// differ.
    static MeshSkin* create(Skeleton3D* skeleton, const std::vector<std::string>& boneNames,
                            const std::vector<Mat4>& inverseBindPoses);
    /// The same over a shared block, which the skin holds a share of until removeAllBones or its end.
    /// Null, logged, also for a null block.
    static MeshSkin* create(Skeleton3D* skeleton, const std::vector<std::string>& boneNames,
                            InverseBindPoses inverseBindPoses);

    /// Releases the bones and the skeleton.
    ~MeshSkin() override;

    size_t getBoneCount() const { return _skinBones.size(); }
    /// The skin bone at the index, or null past the end.
    Bone3D* getBoneByIndex(size_t index) const;
    /// The index of the bone among the skin's bones (first match), or -1.
    int getBoneIndex(const Bone3D* bone) const;
    Skeleton3D* getSkeleton() const { return _skeleton; }

    /// The palette, recomputed from the bones' world matrices on every call: for bone i, rows 0 to 2 of
    /// world x inverse bind pose at entries 3i to 3i + 2. Valid until the next removeAllBones or the
    /// skin's end; null for a skin without bones.
    const Vec4* getMatrixPalette();
    /// Asks the cache for what getMatrixPalette reads and writes besides the bones' states (the list of
    /// them and the palette rows), for a sprite about to walk its skeleton first.
    void prefetchMatrixPalette() const;
    /// The number of Vec4 in the palette: 3 x the bone count.
    int getMatrixPaletteSize() const { return int(_skinBones.size()) * 3; }

    /// The inverse bind pose of the bone (first match by identity), or the identity for a bone outside the
    /// skin.
    const Mat4& getInverseBindPose(const Bone3D* bone) const;
    /// The block of inverse bind poses, in skin-bone order; null after removeAllBones.
    const InverseBindPoses& getInverseBindPoses() const { return _inverseBindPoses; }

    /// Walking up from the first bone, the last ancestor that is still a skin bone; null without bones.
    Bone3D* getRootBone() const;

    /// Releases every bone and frees the palette.
    void removeAllBones();

protected:
    MeshSkin() = default;

    RefVector<Bone3D*> _skinBones;
    // Each skin bone's frame state, read by the palette's pass instead of the bone.
    std::vector<const Bone3D::FrameState*> _skinStates;
    InverseBindPoses _inverseBindPoses;
    Skeleton3D* _skeleton = nullptr;
    std::vector<Vec4> _matrixPalette;
};

} // namespace tessel
