// The skin record: a reader's intermediate from which the older bundle layouts build their skeleton
// nodes. Skin bones and extra skeleton nodes share one combined index: i < boneNames.size() names
// boneNames[i], a larger i names extraNodeNames[i - boneNames.size()].
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "math/Mat4.h"

namespace tessel {

struct SkinData {
    /// In blend-index order.
    std::vector<std::string> boneNames;
    /// Skeleton nodes that are no skin bones, in the order first met.
    std::vector<std::string> extraNodeNames;
    /// One per bone name.
    std::vector<Mat4> inverseBindPoses;
    /// Local transform of each skin bone; identity where the file gives none.
    std::vector<Mat4> boneTransforms;
    /// Local transform of each extra node, in extraNodeNames order.
    std::vector<Mat4> extraNodeTransforms;
    /// Combined parent index -> combined child indices, in file order.
    std::map<int32_t, std::vector<int32_t>> childrenOf;
    /// Combined index of the root, -1 when none.
    int32_t rootIndex = -1;

    /// Empties every list and the map; no root.
    void reset();

    /// Appends the name unless that list already holds it.
    void addSkinBoneName(const std::string& name);
    void addExtraNodeName(const std::string& name);

    /// Position of the name among the skin bones, or -1.
    int32_t getSkinBoneIndex(const std::string& name) const;
    /// Combined index of the name (skin bones first, then extra nodes), or -1. The first equal name wins.
    int32_t getBoneIndex(const std::string& name) const;
    /// The name at a combined index, or null when the index names nothing.
    const std::string* nameAt(int32_t combinedIndex) const;
    /// The local transform at a combined index, or null when the index has none.
    const Mat4* transformAt(int32_t combinedIndex) const;
    /// The local transform at a combined index, writable, or null.
    Mat4* transformAt(int32_t combinedIndex);
};

} // namespace tessel
