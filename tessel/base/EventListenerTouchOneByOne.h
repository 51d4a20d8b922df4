// A touch listener that sees touches one at a time, claims a touch when it begins and can swallow it.
#pragma once

#include <functional>
#include <vector>

#include "base/EventListener.h"

namespace tessel {

class Touch;

class EventListenerTouchOneByOne : public EventListener {
public:
    static const ListenerID kListenerID; // "__ts_touch_one_by_one"

    /// A new autoreleased listener with no callbacks, or null.
    static EventListenerTouchOneByOne* create();

    /// When set, a touch this listener claimed is hidden from every listener after it.
    void setSwallowTouches(bool needSwallow) { _needSwallow = needSwallow; }
    bool isSwallowTouches() const { return _needSwallow; }

    /// Available once onTouchBegan is set.
    bool checkAvailable() override;
    EventListenerTouchOneByOne* clone() override;

    /// Returning true claims the touch: this listener then receives its later phases.
    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    /// The touches this listener claimed and still follows, in order of claiming; not retained.
    const std::vector<Touch*>& getClaimedTouches() const { return _claimedTouches; }

protected:
    EventListenerTouchOneByOne();
    bool init();

private:
    std::vector<Touch*> _claimedTouches;
    bool _needSwallow = false;

    friend class EventDispatcher;
};

} // namespace tessel
