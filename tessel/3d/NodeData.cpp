/*
 * Empties the records and frees the trees they own: deleting a node runs its destructor, which
 * resets it and so deletes its own children and parts, down to the leaves.
 */
#include "3d/NodeData.h"

namespace tessel {

void ModelData::reset() {
    boneNames.clear();
    inverseBindPoses.clear();
}

void NodeData::reset() {
    id.clear();
    transform = Mat4::IDENTITY;
    for (NodeData* child : children) {
        delete child;
    }
    // Without this, a second reset, such as the destructor's, would delete the same children
    // again.
    children.clear();
    for (ModelData* part : modelParts) {
        delete part;
    }
    modelParts.clear();
}

void NodeDatas::reset() {
    for (NodeData* node : skeletonRoots) {
        delete node;
    }
    skeletonRoots.clear();
    for (NodeData* node : modelNodes) {
        delete node;
    }
    modelNodes.clear();
}

} // namespace tessel
