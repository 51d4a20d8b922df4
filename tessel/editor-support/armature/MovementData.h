// One named movement of an armature (a walk, an attack): its timing and one track per animated bone.
#pragma once

#include <string>

#include "base/Ref.h"
#include "base/RefMap.h"
#include "editor-support/armature/MovementBoneData.h"

namespace mosaic {

class MovementData : public tessel::Ref {
public:
    static MovementData* create();

    MovementData() = default;
    ~MovementData() override = default;

    /// Stores the track under its name (retained), replacing one of that name.
    void addMovementBoneData(MovementBoneData* movementBoneData);
    /// The track of that bone, or null.
    MovementBoneData* getMovementBoneData(const std::string& boneName) const;

    std::string name;
    /// Frames.
    int duration = 0;
    /// Play-speed factor.
    float scale = 1.0f;
    /// Frames of the blend-in from the previous pose.
    int durationTo = 0;
    /// Frames of one pass; 0 takes duration.
    int durationTween = 0;
    bool loop = true;
    int tweenEasing = 0;
    tessel::RefMap<std::string, MovementBoneData*> movementBoneDataDic;
};

} // namespace mosaic
