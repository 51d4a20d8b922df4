// One armature skeleton: its bones by name and the data version of the file it came from.
#pragma once

#include <string>

#include "base/Ref.h"
#include "base/RefMap.h"
#include "editor-support/armature/BoneData.h"

namespace mosaic {

class ArmatureData : public tessel::Ref {
public:
    static ArmatureData* create();

    ArmatureData() = default;
    ~ArmatureData() override = default;

    /// Returns true.
    bool init();

    /// Stores the bone under its name (retained), replacing a bone of that name.
    void addBoneData(BoneData* boneData);
    /// The bone of that name, or null.
    BoneData* getBoneData(const std::string& boneName) const;

    std::string name;
    tessel::RefMap<std::string, BoneData*> boneDataDic;
    float dataVersion = 0.1f;
};

} // namespace mosaic
