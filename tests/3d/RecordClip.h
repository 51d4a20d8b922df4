// A skeletal clip built straight from a clip record, for tests that need key times the model generator
// does not write. The clip class keeps its constructor for the bundle path.
#pragma once

#include "3d/Animation3D.h"
#include "3d/AnimationClipData.h"

namespace tessel::test {

class RecordClip : public Animation3D {
public:
    /// A new autoreleased clip of the record's curves.
    static Animation3D* make(const AnimationClipData& record) {
        auto* clip = new RecordClip();
        clip->init(record);
        clip->autorelease();
        return clip;
    }
};

} // namespace tessel::test
