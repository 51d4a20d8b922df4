#include "3d/Bone3D.h"

#include <new>

namespace tessel {

Bone3D* Bone3D::create(const std::string& name) {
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
}

Bone3D* Bone3D::getChildBoneByIndex(size_t index) const {
    return index < _childBones.size() ? _childBones.at(index) : nullptr;
}

void Bone3D::resetPose() {
    _localMatrix = _restPose;
    for (Bone3D* child : _childBones) {
        child->resetPose();
    }
}

void Bone3D::setWorldMatDirty(bool dirty) {
    _worldDirty = dirty;
    for (Bone3D* child : _childBones) {
        child->setWorldMatDirty(dirty);
    }
}

const Mat4& Bone3D::getWorldMat() {
    if (_worldDirty) {
        updateLocalMat();
        if (_parent != nullptr) {
            _parent->getWorldMat().multiply(_localMatrix, &_worldMatrix);
        } else {
            _worldMatrix = _localMatrix;
        }
        _worldDirty = false;
    }
    return _worldMatrix;
}

void Bone3D::updateWorldMat() {
    getWorldMat();
    for (Bone3D* child : _childBones) {
        child->updateWorldMat();
    }
}

void Bone3D::refreshWorldMat() {
    // The children are read next and lie elsewhere on the heap: fetch them while this bone's matrices
    // are computed. The parent was refreshed just before, so getWorldMat takes its matrix without
    // walking up again.
    for (Bone3D* child : _childBones) {
        __builtin_prefetch(&child->_worldDirty);
        __builtin_prefetch(&child->_worldMatrix);
    }
    _worldDirty = true;
    getWorldMat();
    for (Bone3D* child : _childBones) {
        child->refreshWorldMat();
    }
}

namespace {

// T x R x S written at once: the rotation's columns scaled, the translation in the last column, each
// element stored once. The same matrix as translating, rotating and scaling in turn, without two full
// products a bone a frame; and no element is read back, so a bone whose line has left the cache costs
// stores only, which do not hold up the next bone.
void writeTranslationRotationScale(const Vec3& t, const Quaternion& q, const Vec3& s, Mat4* out) {
    const float x2 = q.x + q.x;
    const float y2 = q.y + q.y;
    const float z2 = q.z + q.z;
    const float xx2 = q.x * x2;
    const float yy2 = q.y * y2;
    const float zz2 = q.z * z2;
    const float xy2 = q.x * y2;
    const float xz2 = q.x * z2;
    const float yz2 = q.y * z2;
    const float wx2 = q.w * x2;
    const float wy2 = q.w * y2;
    const float wz2 = q.w * z2;
    // The rotation's elements as Mat4::createRotation forms them, so the products match it bit for bit.
    float* d = out->m;
    d[0] = (1.0f - yy2 - zz2) * s.x;
    d[1] = (xy2 + wz2) * s.x;
    d[2] = (xz2 - wy2) * s.x;
    d[3] = 0.0f;
    d[4] = (xy2 - wz2) * s.y;
    d[5] = (1.0f - xx2 - zz2) * s.y;
    d[6] = (yz2 + wx2) * s.y;
    d[7] = 0.0f;
    d[8] = (xz2 + wy2) * s.z;
    d[9] = (yz2 - wx2) * s.z;
    d[10] = (1.0f - xx2 - yy2) * s.z;
    d[11] = 0.0f;
    d[12] = t.x;
    d[13] = t.y;
    d[14] = t.z;
    d[15] = 1.0f;
}

} // namespace

void Bone3D::updateLocalMat() {
    if (_blendSamples.empty()) {
        return;
    }
    float total = 0.0f;
    for (const BlendSample& sample : _blendSamples) {
        total += sample.weight;
    }
    // Actions record positive weights only; a zero sum has nothing to blend by, so the bone keeps its
    // pose rather than collapsing to a zero scale.
    if (total == 0.0f) {
        _blendSamples.clear();
        return;
    }
    Vec3 translation;
    Vec3 scale;
    Quaternion rotation(0, 0, 0, 0);
    if (_blendSamples.size() == 1) {
        translation = _blendSamples[0].translation;
        rotation = _blendSamples[0].rotation;
        scale = _blendSamples[0].scale;
    } else {
        const Quaternion& first = _blendSamples[0].rotation;
        for (const BlendSample& sample : _blendSamples) {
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
    }
    writeTranslationRotationScale(translation, rotation, scale, &_localMatrix);
    _blendSamples.clear();
}

namespace {

// Takes each value given; a null one keeps what the sample has.
void takeValues(Bone3D::BlendSample* sample, const Vec3* translation, const Quaternion* rotation,
                const Vec3* scale, float weight) {
    if (translation != nullptr) {
        sample->translation = *translation;
    }
    if (rotation != nullptr) {
        sample->rotation = *rotation;
    }
    if (scale != nullptr) {
        sample->scale = *scale;
    }
    sample->weight = weight;
}

} // namespace

void Bone3D::setAnimationValue(const Vec3* translation, const Quaternion* rotation, const Vec3* scale,
                               const void* tag, float weight) {
    for (BlendSample& sample : _blendSamples) {
        if (sample.tag == tag) {
            takeValues(&sample, translation, rotation, scale, weight);
            return;
        }
    }
    BlendSample sample;
    takeValues(&sample, translation, rotation, scale, weight);
    sample.tag = tag;
    _blendSamples.push_back(sample);
}

} // namespace tessel
