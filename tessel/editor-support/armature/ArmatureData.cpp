/*
 * Creates autoreleased skeletons and files each bone under the name it carries when added, so a
 * later rename is not followed.
 */
#include "editor-support/armature/ArmatureData.h"

#include <new>

namespace mosaic {

ArmatureData* ArmatureData::create() {
    auto* data = new (std::nothrow) ArmatureData();
    if (data && data->init()) {
        data->autorelease();
        return data;
    }
    // Deleting null, after a failed allocation, does nothing.
    delete data;
    return nullptr;
}

bool ArmatureData::init() {
    return true;
}

void ArmatureData::addBoneData(BoneData* boneData) {
    boneDataDic.insert(boneData->name, boneData);
}

BoneData* ArmatureData::getBoneData(const std::string& boneName) const {
    return boneDataDic.at(boneName);
}

} // namespace mosaic
