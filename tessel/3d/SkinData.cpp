/*
 * Keeps skin bones and extra nodes as two name lists read through one combined index, and finds
 * names by linear search. An extra node's combined index depends on the number of skin bones, so
 * appending a new skin bone shifts the extra indices already handed out, including those stored in
 * childrenOf and rootIndex.
 */
#include "3d/SkinData.h"

#include <algorithm>

namespace tessel {

namespace {

int32_t positionOf(const std::vector<std::string>& names, const std::string& name) {
    auto found = std::find(names.begin(), names.end(), name);
    return found == names.end() ? -1 : static_cast<int32_t>(found - names.begin());
}

} // namespace

void SkinData::reset() {
    boneNames.clear();
    extraNodeNames.clear();
    inverseBindPoses.clear();
    boneTransforms.clear();
    extraNodeTransforms.clear();
    childrenOf.clear();
    rootIndex = -1;
}

void SkinData::addSkinBoneName(const std::string& name) {
    if (positionOf(boneNames, name) < 0) {
        boneNames.push_back(name);
    }
}

void SkinData::addExtraNodeName(const std::string& name) {
    if (positionOf(extraNodeNames, name) < 0) {
        extraNodeNames.push_back(name);
    }
}

int32_t SkinData::getSkinBoneIndex(const std::string& name) const {
    return positionOf(boneNames, name);
}

int32_t SkinData::getBoneIndex(const std::string& name) const {
    int32_t index = positionOf(boneNames, name);
    if (index >= 0) {
        return index;
    }
    index = positionOf(extraNodeNames, name);
    // With 3 skin bones, the extra node at position 1 has the combined index 3 + 1 = 4.
    return index < 0 ? -1 : static_cast<int32_t>(boneNames.size()) + index;
}

const std::string* SkinData::nameAt(int32_t combinedIndex) const {
    if (combinedIndex < 0) {
        return nullptr;
    }
    auto index = static_cast<size_t>(combinedIndex);
    if (index < boneNames.size()) {
        return &boneNames[index];
    }
    index -= boneNames.size();
    return index < extraNodeNames.size() ? &extraNodeNames[index] : nullptr;
}

const Mat4* SkinData::transformAt(int32_t combinedIndex) const {
    if (combinedIndex < 0) {
        return nullptr;
    }
    auto index = static_cast<size_t>(combinedIndex);
    if (index < boneNames.size()) {
        // The name adders do not touch the transform lists, so a named bone may have no transform
        // yet; that gives null.
        return index < boneTransforms.size() ? &boneTransforms[index] : nullptr;
    }
    index -= boneNames.size();
    return index < extraNodeTransforms.size() ? &extraNodeTransforms[index] : nullptr;
}

Mat4* SkinData::transformAt(int32_t combinedIndex) {
    // Reuses the const lookup; this overload is chosen only for a non-const record, so the result
    // may be writable.
    return const_cast<Mat4*>(static_cast<const SkinData*>(this)->transformAt(combinedIndex));
}

} // namespace tessel
