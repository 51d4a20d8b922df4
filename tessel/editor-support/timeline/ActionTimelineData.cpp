/*
 * Makes the autoreleased holder of an action tag in two steps, allocation and then init, deleting
 * the object when init reports failure.
 */
#include "editor-support/timeline/ActionTimelineData.h"

#include <new>

namespace mosaic::timeline {

ActionTimelineData* ActionTimelineData::create(int actionTag) {
    auto* data = new (std::nothrow) ActionTimelineData();
    if (data && data->init(actionTag)) {
        data->autorelease();
        return data;
    }
    delete data;
    return nullptr;
}

bool ActionTimelineData::init(int actionTag) {
    _actionTag = actionTag;
    return true;
}

} // namespace mosaic::timeline
