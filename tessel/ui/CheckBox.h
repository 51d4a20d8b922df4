// The check box: a two-state button whose selection flips when a touch it claimed ends, wherever the
// finger is then, and which reports the new state to its listeners.
#pragma once

#include <functional>

#include "ui/AbstractCheckButton.h"

namespace tessel::ui {

class CheckBox : public AbstractCheckButton {
public:
    enum class EventType { SELECTED = 0, UNSELECTED = 1 };
    using CheckBoxCallback = std::function<void(Ref* sender, EventType type)>;
    /// The older listener form: a member function called on a target that is not retained.
    using SEL_SelectedStateEvent = void (Ref::*)(Ref* sender, EventType type);

    /// A new autoreleased, unselected check box; null when init fails.
    static CheckBox* create();
    /// The same, with the five images loaded (empty names load nothing).
    static CheckBox* create(const std::string& backGround, const std::string& backGroundSelected,
                            const std::string& cross, const std::string& backGroundDisabled,
                            const std::string& frontCrossDisabled,
                            TextureResType type = TextureResType::LOCAL);

    /// "CheckBox".
    std::string getDescription() const override;
    /// Replaces the typed callback; an empty function clears it.
    void addEventListener(const CheckBoxCallback& callback) { _checkBoxEventCallback = callback; }
    void addEventListenerCheckBox(Ref* target, SEL_SelectedStateEvent selector);

protected:
    CheckBox() = default;

    void onTouchEnded(Touch* touch, Event* event) override;
    void dispatchSelectChangedEvent(bool selected) override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

private:
    Ref* _checkBoxEventListener = nullptr;
    SEL_SelectedStateEvent _checkBoxEventSelector = nullptr;
    CheckBoxCallback _checkBoxEventCallback;
};

} // namespace tessel::ui
