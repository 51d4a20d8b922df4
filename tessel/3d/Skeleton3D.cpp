#include "3d/Skeleton3D.h"

#include <new>

#include "3d/Bone3D.h"
#include "3d/NodeData.h"

namespace tessel {

Skeleton3D* Skeleton3D::create(const std::vector<NodeData*>& skeletonRoots) {
    auto* skeleton = new (std::nothrow) Skeleton3D();
    if (skeleton == nullptr) {
        return nullptr;
    }
    for (const NodeData* root : skeletonRoots) {
        if (root == nullptr) {
            continue;
        }
        Bone3D* bone = skeleton->createBone3D(*root);
        if (bone == nullptr) {
            continue;
        }
        bone->resetPose();
        skeleton->_rootBones.pushBack(bone);
    }
    skeleton->autorelease();
    return skeleton;
}

Skeleton3D::~Skeleton3D() = default;

Bone3D* Skeleton3D::createBone3D(const NodeData& node) {
    Bone3D* bone = Bone3D::create(node.id);
    if (bone == nullptr) {
        return nullptr;
    }
    for (const NodeData* child : node.children) {
        if (child != nullptr) {
            bone->addChildBone(createBone3D(*child));
        }
    }
    _bones.pushBack(bone);
    bone->setRestPose(node.transform);
    return bone;
}

Bone3D* Skeleton3D::getBoneByIndex(size_t index) const {
    return index < _bones.size() ? _bones.at(index) : nullptr;
}

Bone3D* Skeleton3D::getBoneByName(const std::string& name) const {
    for (Bone3D* bone : _bones) {
        if (bone->getName() == name) {
            return bone;
        }
    }
    return nullptr;
}

int Skeleton3D::getBoneIndex(const Bone3D* bone) const {
    for (size_t i = 0; i < _bones.size(); ++i) {
        if (_bones.at(i) == bone) {
            return int(i);
        }
    }
    return -1;
}

Bone3D* Skeleton3D::getRootBone(size_t index) const {
    return index < _rootBones.size() ? _rootBones.at(index) : nullptr;
}

void Skeleton3D::updateBoneMatrix() {
    // The bones have left the cache since the last frame, and the walk reaches each through its parent:
    // asking for all of them first, from the flat list, overlaps the misses the walk would take in turn.
    for (Bone3D* bone : _bones) {
        bone->prefetchMatrices();
    }
    for (Bone3D* root : _rootBones) {
        root->refreshWorldMat();
    }
}

} // namespace tessel
