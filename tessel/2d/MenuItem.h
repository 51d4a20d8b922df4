// The base of the items a Menu tracks touches over: a selected flag, an enabled flag and the callback
// that activation calls. It draws nothing; kinds with images derive from it.
#pragma once

#include <functional>
#include <string>

#include "2d/Node.h"

namespace tessel {

class MenuItem : public Node {
public:
    /// Called with the item that was activated.
    using Callback = std::function<void(Ref*)>;

    /// A new autoreleased, enabled item with the callback (may be empty), or null.
    static MenuItem* create(const Callback& callback = nullptr);

    ~MenuItem() override;

    /// "<MenuItem | tag = %d>" with the tag.
    std::string getDescription() const override;

    /// Anchor point (0.5, 0.5), the callback stored, enabled. Returns true.
    bool initWithCallback(const Callback& callback);

    /// Calls the callback with this item when the item is enabled and a callback is set. The item is
    /// held for the call: the callback may remove it from its menu.
    virtual void activate();
    /// Sets the selected flag; kinds with images change what they show.
    virtual void selected();
    /// Clears the selected flag.
    virtual void unselected();
    virtual bool isEnabled() const { return _enabled; }
    /// Stores the flag; a disabled item is skipped by its menu's hit test and does not activate.
    virtual void setEnabled(bool enabled);
    virtual bool isSelected() const { return _selected; }

    void setCallback(const Callback& callback) { _callback = callback; }

protected:
    MenuItem() = default;

    bool _selected = false;
    bool _enabled = false;
    Callback _callback;
};

} // namespace tessel
