// The action tag of a node read from a layout file, through which a timeline finds the node it animates.
#pragma once

#include "base/Ref.h"

namespace mosaic::timeline {

class ActionTimelineData : public tessel::Ref {
public:
    /// A new autoreleased holder of the tag, or null when allocation fails.
    static ActionTimelineData* create(int actionTag);

    ~ActionTimelineData() override = default;

    virtual void setActionTag(int actionTag) { _actionTag = actionTag; }
    virtual int getActionTag() const { return _actionTag; }
    /// Stores the tag; always succeeds.
    virtual bool init(int actionTag);

protected:
    ActionTimelineData() = default;

    int _actionTag = 0;
};

} // namespace mosaic::timeline
