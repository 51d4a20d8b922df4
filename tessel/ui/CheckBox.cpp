/*
 * Turns the end of a touch into a flipped selection and reports it through up to three listener
 * forms: a typed callback, the widget's general callback and a member function on a target. Images
 * and drawing come from the base class; this code adds creation, factory registration, event
 * dispatch and copying of listeners to clones.
 */
#include "ui/CheckBox.h"

#include <new>

#include "base/ObjectFactory.h"

namespace tessel::ui {

namespace {
Ref* createCheckBox() {
    return CheckBox::create();
}
const ObjectFactory::TypeEntry s_checkBoxType("CheckBox", &createCheckBox);
} // namespace

CheckBox* CheckBox::create() {
    auto* box = new (std::nothrow) CheckBox();
    if (box != nullptr && box->init()) {
        box->autorelease();
        return box;
    }
    delete box;
    return nullptr;
}

CheckBox* CheckBox::create(const std::string& backGround, const std::string& backGroundSelected,
                           const std::string& cross, const std::string& backGroundDisabled,
                           const std::string& frontCrossDisabled, TextureResType type) {
    auto* box = new (std::nothrow) CheckBox();
    if (box != nullptr &&
        box->init(backGround, backGroundSelected, cross, backGroundDisabled, frontCrossDisabled, type)) {
        box->autorelease();
        return box;
    }
    delete box;
    return nullptr;
}

std::string CheckBox::getDescription() const {
    return "CheckBox";
}

// Replaces the earlier pair; a null target or selector switches this form off. The target must
// outlive the registration.
void CheckBox::addEventListenerCheckBox(Ref* target, SEL_SelectedStateEvent selector) {
    _checkBoxEventListener = target;
    _checkBoxEventSelector = selector;
}

void CheckBox::onTouchEnded(Touch* touch, Event* event) {
    retain(); // the callbacks may remove the box
    // Flipped before the base handles the touch, so whatever that calls sees the new state.
    setSelected(!_isSelected);
    AbstractCheckButton::onTouchEnded(touch, event);
    // Reads the member again, so a change made during the base call is what gets reported.
    dispatchSelectChangedEvent(_isSelected);
    release();
}

void CheckBox::dispatchSelectChangedEvent(bool selected) {
    const EventType type = selected ? EventType::SELECTED : EventType::UNSELECTED;
    // Any callback may drop the last outside reference, and the checks after it still read
    // members.
    retain();
    if (_checkBoxEventCallback) {
        _checkBoxEventCallback(this, type);
    }
    if (_eventCallback) {
        // The general callback gets the type as a number: 0 for selected, 1 for unselected.
        _eventCallback(this, int(type));
    }
    if (_checkBoxEventListener != nullptr && _checkBoxEventSelector != nullptr) {
        (_checkBoxEventListener->*_checkBoxEventSelector)(this, type);
    }
    release();
}

Widget* CheckBox::createCloneInstance() {
    return CheckBox::create();
}

void CheckBox::copySpecialProperties(Widget* model) {
    auto* other = dynamic_cast<CheckBox*>(model);
    if (other == nullptr) {
        return;
    }
    AbstractCheckButton::copySpecialProperties(model);
    // The clone reports to the same listeners as its model; the target is copied as a plain
    // pointer.
    _checkBoxEventListener = other->_checkBoxEventListener;
    _checkBoxEventSelector = other->_checkBoxEventSelector;
    _checkBoxEventCallback = other->_checkBoxEventCallback;
    _eventCallback = other->_eventCallback;
}

} // namespace tessel::ui
