#include "3d/Skeleton3D.h"

#include <new>
#include <unordered_map>
#include <utility>

#include "3d/NodeData.h"
#include "base/Log.h"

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
        if (bone != nullptr) {
            skeleton->_rootBones.pushBack(bone);
        }
    }
    // The new bones have no frame state yet: they take theirs from one block before anything reads them.
    if (!skeleton->gatherFrameStates()) {
        log("skeleton: no memory for the frame states of %zu bones", skeleton->_bones.size());
        delete skeleton;
        return nullptr;
    }
    for (Bone3D* root : skeleton->_rootBones) {
        root->resetPose();
    }
    skeleton->autorelease();
    return skeleton;
}

namespace {

// How far ahead of the walk its states are asked for: far enough for their misses to arrive in time, and
// few enough lines (three a state) for the cache to keep them until they are used.
constexpr size_t kStatesAhead = 16;

// Appends the bone and its subtree in pre-order.
void appendPreOrder(Bone3D* bone, std::vector<Bone3D*>* order) {
    order->push_back(bone);
    for (size_t i = 0; i < bone->getChildBoneCount(); ++i) {
        appendPreOrder(bone->getChildBoneByIndex(i), order);
    }
}

} // namespace

bool Skeleton3D::gatherFrameStates() {
    std::vector<Bone3D*> order;
    for (Bone3D* root : _rootBones) {
        appendPreOrder(root, &order);
    }
    if (order.empty()) {
        return true;
    }
    auto block = std::make_shared<Bone3D::FrameStateBlock>(order.size());
    if (block->states == nullptr) {
        return false;
    }
    std::unordered_map<const Bone3D*, int32_t> indices;
    for (size_t i = 0; i < order.size(); ++i) {
        Bone3D* bone = order[i];
        bone->adoptFrameState(block, &block->states[i]);
        // Pre-order: a parent always comes before its children.
        const auto parent = indices.find(bone->getParentBone());
        block->states[i].parentIndex = parent != indices.end() ? parent->second : -1;
        indices.emplace(bone, int32_t(i));
    }
    // Adopting is no change of the tree; the block starts out describing it.
    block->treeChanged = false;
    _walkOrder = std::move(order);
    _frameStates = std::move(block);
    return true;
}

Skeleton3D::~Skeleton3D() = default;

Bone3D* Skeleton3D::createBone3D(const NodeData& node) {
    Bone3D* bone = Bone3D::createWithoutFrameState(node.id);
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
    if (_frameStates == nullptr || _frameStates->treeChanged) {
        // A tree changed since the skeleton was made (or has no block): walk the bones themselves.
        for (Bone3D* root : _rootBones) {
            root->refreshWorldMat();
        }
        return;
    }
    // What refreshing each root computes, bone by bone in the same order, read from the block alone: its
    // states lie one after the other, parents first, so the walk streams through them.
    Bone3D::FrameState* states = _frameStates->states.get();
    const size_t count = _frameStates->size;
    // The block has left the cache since the last frame: asking for the states ahead of the walk lets
    // their misses overlap instead of stalling the walk's stores one line at a time.
    const auto prefetchState = [&](size_t i) {
        const char* lines = reinterpret_cast<const char*>(&states[i]);
        for (size_t offset = 0; offset < sizeof(Bone3D::FrameState); offset += 64) {
            __builtin_prefetch(lines + offset, 1);
        }
    };
    for (size_t i = 0; i < count && i < kStatesAhead; ++i) {
        prefetchState(i);
    }
    for (size_t i = 0; i < count; ++i) {
        if (i + kStatesAhead < count) {
            prefetchState(i + kStatesAhead);
        }
        Bone3D::FrameState& state = states[i];
        const Mat4* parentWorld = state.parentIndex >= 0 ? &states[state.parentIndex].worldMatrix : nullptr;
        if (state.recorded == Bone3D::kOneSample) {
            Bone3D::takeOneSampleUnder(&state, parentWorld);
        } else {
            if (state.recorded == Bone3D::kManySamples) {
                _walkOrder[i]->updateLocalMat();
            }
            Bone3D::setWorldFromLocal(&state, parentWorld);
        }
        state.worldDirty = false;
    }
}

} // namespace tessel
