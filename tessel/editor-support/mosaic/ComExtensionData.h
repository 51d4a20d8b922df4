// The component every node read from a layout file carries: the editor's action tag (which binds the
// node to its timelines) and the free custom-property text, for which the node itself has no place.
#pragma once

#include <string>

#include "2d/Component.h"

namespace mosaic {

namespace timeline {
class ActionTimelineData;
}

class ComExtensionData : public tessel::Component {
public:
    /// The name every reader looks the component up and removes it by.
    static constexpr const char* kComponentName = "ComExtensionData";

    /// A new autoreleased component with action tag 0 and no custom property; null when init fails.
    static ComExtensionData* create();
    /// The object factory's creation function for "ComExtensionData".
    static tessel::Ref* createInstance();

    ~ComExtensionData() override;

    /// Makes the tag holder; false when it cannot be allocated.
    bool init() override;
    void onEnter() override {}
    void onExit() override;
    void onAdd() override {}
    void onRemove() override {}

    virtual void setCustomProperty(const std::string& text) { _customProperty = text; }
    virtual std::string getCustomProperty() const { return _customProperty; }
    /// Without a tag holder (init not run) the tag is dropped and reads as 0.
    virtual void setActionTag(int actionTag);
    virtual int getActionTag() const;

protected:
    ComExtensionData();

private:
    std::string _customProperty;
    timeline::ActionTimelineData* _timelineData = nullptr;
};

} // namespace mosaic
