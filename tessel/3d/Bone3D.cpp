#include "3d/Bone3D.h"

#include <cstddef>
#include <new>
#include <utility>

#include "math/MatrixMath.h"

namespace tessel {

// A sample's translation, rotation and scale are the ten floats of a pose, one after the other.
static_assert(offsetof(Bone3D::BlendSample, rotation) == 3 * sizeof(float) &&
              offsetof(Bone3D::BlendSample, scale) == 7 * sizeof(float));
// The samples' line, then the two matrices, each on a line of its own.
static_assert(offsetof(Bone3D::FrameState, localMatrix) == 64 &&
              offsetof(Bone3D::FrameState, worldMatrix) == 128);

Bone3D* Bone3D::create(const std::string& name) {
    auto block = std::make_shared<FrameStateBlock>(1);
    if (block->states == nullptr) {
        return nullptr;
    }
    Bone3D* bone = createWithoutFrameState(name);
    if (bone != nullptr) {
        bone->_state = &block->states[0];
        bone->_stateBlock = std::move(block);
    }
    return bone;
}

Bone3D* Bone3D::createWithoutFrameState(const std::string& name) {
    auto* bone = new (std::nothrow) Bone3D();
    if (bone == nullptr) {
        return nullptr;
    }
    bone->_name = name;
    bone->autorelease();
    return bone;
}

Bone3D::~Bone3D() {
    // The children may outlive us through other owners: cut their back links.
    for (Bone3D* child : _childBones) {
        if (child->_parent == this) {
            child->_parent = nullptr;
        }
    }
}

void Bone3D::addChildBone(Bone3D* bone) {
    if (bone == nullptr || _childBones.contains(bone)) {
        return;
    }
    _childBones.pushBack(bone);
    bone->_parent = this;
    markTreeChanged();
    bone->markTreeChanged();
}

Bone3D* Bone3D::getChildBoneByIndex(size_t index) const {
    return index < _childBones.size() ? _childBones.at(index) : nullptr;
}

void Bone3D::adoptFrameState(std::shared_ptr<FrameStateBlock> block, FrameState* state) {
    if (_state != nullptr && state != _state) {
        *state = *_state;
    }
    _state = state;
    _stateBlock = std::move(block);
}

void Bone3D::resetPose() {
    _state->localMatrix = _restPose;
    for (Bone3D* child : _childBones) {
        child->resetPose();
    }
}

void Bone3D::setWorldMatDirty(bool dirty) {
    _state->worldDirty = dirty;
    for (Bone3D* child : _childBones) {
        child->setWorldMatDirty(dirty);
    }
}

const Mat4& Bone3D::computeWorldMat() {
    updateLocalMat();
    FrameState& state = *_state;
    setWorldFromLocal(&state, _parent != nullptr ? &_parent->getWorldMat() : nullptr);
    state.worldDirty = false;
    return state.worldMatrix;
}

void Bone3D::updateWorldMat() {
    getWorldMat();
    for (Bone3D* child : _childBones) {
        child->updateWorldMat();
    }
}

void Bone3D::refreshWorldMat() {
    const Mat4& world = computeWorldMat();
    for (Bone3D* child : _childBones) {
        child->refreshWorldMatUnder(*this, world);
    }
}

void Bone3D::refreshWorldMatUnder(const Bone3D& caller, const Mat4& callerWorld) {
    // A bone listed under another bone than its parent (added as a child twice) takes the general
    // path, which asks its own parent.
    if (_parent != &caller) {
        refreshWorldMat();
        return;
    }
    // The parent's matrix was just computed, so it is taken as it is: what getWorldMat would compute,
    // without asking the parent again.
    updateLocalMat();
    FrameState& state = *_state;
    setWorldFromLocal(&state, &callerWorld);
    state.worldDirty = false;
    for (Bone3D* child : _childBones) {
        child->refreshWorldMatUnder(*this, state.worldMatrix);
    }
}

void Bone3D::updateLocalMat() {
    FrameState& state = *_state;
    if (state.recorded == kNoSample) {
        return;
    }
    if (state.recorded == kOneSample) {
        takeOneSample(&state);
        return;
    }
    float total = 0.0f;
    for (const BlendSample& sample : _moreSamples) {
        total += sample.weight;
    }
    // Actions record positive weights only; a zero sum has nothing to blend by, so the bone keeps its
    // pose rather than collapsing to a zero scale.
    if (total != 0.0f) {
        blendSamples(total);
    }
    _moreSamples.clear();
    state.recorded = kNoSample;
}

void Bone3D::blendSamples(float total) {
    Vec3 translation;
    Vec3 scale;
    Quaternion rotation(0, 0, 0, 0);
    const Quaternion& first = _moreSamples[0].rotation;
    for (const BlendSample& sample : _moreSamples) {
        float weight = sample.weight / total;
        translation += sample.translation * weight;
        scale += sample.scale * weight;
        // q and -q are one rotation: take each sample on the first sample's side, or two samples of one
        // rotation could cancel out. (Testing the running sum instead never fires: it always lies on
        // the first sample's side.)
        const Quaternion& q = sample.rotation;
        const float dot = first.x * q.x + first.y * q.y + first.z * q.z + first.w * q.w;
        if (dot < 0.0f) {
            weight = -weight;
        }
        rotation.x += sample.rotation.x * weight;
        rotation.y += sample.rotation.y * weight;
        rotation.z += sample.rotation.z * weight;
        rotation.w += sample.rotation.w * weight;
    }
    rotation.normalize();
    // T x R x S written at once, without two full products a bone a frame.
    const float t[3] = {translation.x, translation.y, translation.z};
    const float s[3] = {scale.x, scale.y, scale.z};
    MatrixMath::translationRotationScale(t, rotation.x, rotation.y, rotation.z, rotation.w, s,
                                         _state->localMatrix.m);
}

void Bone3D::addAnimationValue(const Vec3* translation, const Quaternion* rotation, const Vec3* scale,
                               const void* tag, float weight) {
    FrameState& state = *_state;
    if (state.recorded == kNoSample) {
        recordFirstSample(translation, rotation, scale, tag, weight);
        return;
    }
    if (state.recorded == kOneSample) {
        if (state.firstSample.tag == tag) {
            takeValues(&state.firstSample, translation, rotation, scale, weight);
            return;
        }
        // A second recorder this frame: the samples move to the list, the first one ahead.
        _moreSamples.clear();
        _moreSamples.push_back(state.firstSample);
    } else {
        for (BlendSample& sample : _moreSamples) {
            if (sample.tag == tag) {
                takeValues(&sample, translation, rotation, scale, weight);
                return;
            }
        }
    }
    BlendSample sample;
    takeValues(&sample, translation, rotation, scale, weight);
    sample.tag = tag;
    _moreSamples.push_back(sample);
    state.recorded = kManySamples;
}

} // namespace tessel
