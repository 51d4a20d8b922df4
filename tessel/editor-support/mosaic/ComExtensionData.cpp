/*
 * Holds a node's action tag in a reference-counted ActionTimelineData and forwards the tag calls
 * to it. create runs init, which makes that holder, before it hands out the component; the
 * destructor releases it.
 */
#include "editor-support/mosaic/ComExtensionData.h"

#include <new>

#include "base/ObjectFactory.h"
#include "editor-support/timeline/ActionTimelineData.h"

namespace mosaic {

namespace {
const tessel::ObjectFactory::TypeEntry s_comExtensionDataType("ComExtensionData",
                                                              &ComExtensionData::createInstance);
}

ComExtensionData::ComExtensionData() {
    _name = kComponentName;
}

ComExtensionData::~ComExtensionData() {
    if (_timelineData) {
        _timelineData->release();
    }
}

ComExtensionData* ComExtensionData::create() {
    auto* component = new (std::nothrow) ComExtensionData();
    if (component && component->init()) {
        component->autorelease();
        return component;
    }
    delete component;
    return nullptr;
}

tessel::Ref* ComExtensionData::createInstance() {
    return create();
}

bool ComExtensionData::init() {
    auto* data = timeline::ActionTimelineData::create(0);
    if (!data) {
        return false;
    }
    // The component's own reference, paired with the release in the destructor. A repeated init
    // swaps in a fresh holder with tag 0 and drops the old one.
    data->retain();
    if (_timelineData) {
        _timelineData->release();
    }
    _timelineData = data;
    return true;
}

void ComExtensionData::onExit() {
    // onRemove is virtual and empty in this class, so leaving has an effect only where a subclass
    // overrides it.
    onRemove();
}

void ComExtensionData::setActionTag(int actionTag) {
    if (_timelineData) {
        _timelineData->setActionTag(actionTag);
    }
}

int ComExtensionData::getActionTag() const {
    return _timelineData ? _timelineData->getActionTag() : 0;
}

} // namespace mosaic
