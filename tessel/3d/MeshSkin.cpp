#include "3d/MeshSkin.h"

#include <new>
#include <utility>

#include "3d/Bone3D.h"
#include "3d/Skeleton3D.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "math/MatrixMath.h"

namespace tessel {

MeshSkin* MeshSkin::create(Skeleton3D* skeleton, const std::vector<std::string>& boneNames,
                           const std::vector<Mat4>& inverseBindPoses) {
    return create(skeleton, boneNames, std::make_shared<const std::vector<Mat4>>(inverseBindPoses));
}

MeshSkin* MeshSkin::create(Skeleton3D* skeleton, const std::vector<std::string>& boneNames,
                           InverseBindPoses inverseBindPoses) {
    TS_FAIL_IF(skeleton == nullptr, nullptr, "mesh skin: no skeleton for a skin of %zu bones",
               boneNames.size());
    TS_FAIL_IF(inverseBindPoses == nullptr, nullptr,
               "mesh skin: no inverse bind poses for a skin of %zu bones", boneNames.size());
    TS_FAIL_IF(boneNames.size() != inverseBindPoses->size(), nullptr,
               "mesh skin: %zu bone names but %zu inverse bind poses", boneNames.size(),
               inverseBindPoses->size());
    // A bone missing from the skeleton would leave a hole in the palette that the blend indices still
    // point at: the model is inconsistent, so the skin is refused.
    for (const std::string& name : boneNames) {
        TS_FAIL_IF(skeleton->getBoneByName(name) == nullptr, nullptr,
                   "mesh skin: bone '%s' is not in the skeleton", name.c_str());
    }
    auto* skin = new (std::nothrow) MeshSkin();
    if (skin == nullptr) {
        return nullptr;
    }
    skin->_skeleton = skeleton;
    skeleton->retain();
    for (const std::string& name : boneNames) {
        Bone3D* bone = skeleton->getBoneByName(name);
        skin->_skinBones.pushBack(bone);
        skin->_skinStates.push_back(bone->getFrameState());
    }
    skin->_inverseBindPoses = std::move(inverseBindPoses);
    skin->autorelease();
    return skin;
}

MeshSkin::~MeshSkin() {
    removeAllBones();
    TS_SAFE_RELEASE(_skeleton);
}

Bone3D* MeshSkin::getBoneByIndex(size_t index) const {
    return index < _skinBones.size() ? _skinBones.at(index) : nullptr;
}

int MeshSkin::getBoneIndex(const Bone3D* bone) const {
    for (size_t i = 0; i < _skinBones.size(); ++i) {
        if (_skinBones.at(i) == bone) {
            return int(i);
        }
    }
    return -1;
}

namespace {

// Every cache line of the bytes; ForWriting is 1 for lines about to be written.
template <int ForWriting> void prefetchLines(const void* start, size_t size) {
    constexpr size_t kLine = 64;
    const char* bytes = static_cast<const char*>(start);
    for (size_t offset = 0; offset < size; offset += kLine) {
        __builtin_prefetch(bytes + offset, ForWriting);
    }
    __builtin_prefetch(bytes + size - 1, ForWriting);
}

} // namespace

const Vec4* MeshSkin::getMatrixPalette() {
    if (_skinBones.empty()) {
        return nullptr;
    }
    _matrixPalette.resize(_skinBones.size() * 3);
    const std::vector<Mat4>& inverseBindPoses = *_inverseBindPoses;
    // Rows 0 to 2 of world x inverse bind pose go straight into the palette: no product matrix between.
    static_assert(sizeof(Vec4) == 4 * sizeof(float));
    // The skeleton has just refreshed the bones: their states give the world matrices without a visit to
    // each bone, which a dirty one still gets.
    for (size_t i = 0; i < _skinBones.size(); ++i) {
        const Bone3D::FrameState& state = *_skinStates[i];
        const Mat4& world = state.worldDirty ? _skinBones.at(i)->getWorldMat() : state.worldMatrix;
        MatrixMath::multiplyThreeRows(world.m, inverseBindPoses[i].m, &_matrixPalette[3 * i].x);
    }
    return _matrixPalette.data();
}

void MeshSkin::prefetchMatrixPalette() const {
    if (!_skinStates.empty()) {
        prefetchLines<0>(_skinStates.data(), _skinStates.size() * sizeof(_skinStates[0]));
    }
    if (!_matrixPalette.empty()) {
        prefetchLines<1>(_matrixPalette.data(), _matrixPalette.size() * sizeof(Vec4));
    }
}

const Mat4& MeshSkin::getInverseBindPose(const Bone3D* bone) const {
    const int index = getBoneIndex(bone);
    return index >= 0 ? (*_inverseBindPoses)[size_t(index)] : Mat4::IDENTITY;
}

Bone3D* MeshSkin::getRootBone() const {
    if (_skinBones.empty()) {
        return nullptr;
    }
    Bone3D* root = _skinBones.at(0);
    while (root->getParentBone() != nullptr && getBoneIndex(root->getParentBone()) >= 0) {
        root = root->getParentBone();
    }
    return root;
}

void MeshSkin::removeAllBones() {
    _skinBones.clear();
    _skinStates.clear();
    _inverseBindPoses.reset();
    _matrixPalette.clear();
    _matrixPalette.shrink_to_fit();
}

} // namespace tessel
