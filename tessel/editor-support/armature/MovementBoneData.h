// The key frames of one bone in one movement, in time order.
#pragma once

#include <string>

#include "base/Ref.h"
#include "base/RefVector.h"
#include "editor-support/armature/FrameData.h"

namespace mosaic {

class MovementBoneData : public tessel::Ref {
public:
    static MovementBoneData* create();

    MovementBoneData() = default;
    ~MovementBoneData() override = default;

    /// Returns true; changes nothing.
    virtual bool init();

    /// Appends the frame (retained).
    void addFrameData(FrameData* frameData);
    /// The frame at the index; null for an index outside the list.
    FrameData* getFrameData(int index) const;

    /// The bone's start offset as a fraction of a pass.
    float delay = 0.0f;
    /// Factor on the length of the bone's pass.
    float scale = 1.0f;
    /// Total frames.
    float duration = 0.0f;
    std::string name;
    tessel::RefVector<FrameData*> frameList;
};

} // namespace mosaic
