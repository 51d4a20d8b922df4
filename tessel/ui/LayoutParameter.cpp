/*
 * Creates layout parameters and copies their values. The base class holds the one clone, which
 * calls two virtual methods: createCloneInstance picks the class and copyProperties fills in the
 * values. A new subclass therefore has to override both, or its clones lose their class or their
 * added fields.
 */
#include "ui/LayoutParameter.h"

#include <new>

#include "base/Create.h"

namespace tessel::ui {

LayoutParameter* LayoutParameter::create() {
    return autoreleased(new (std::nothrow) LayoutParameter());
}

LayoutParameter* LayoutParameter::clone() {
    LayoutParameter* copy = createCloneInstance();
    if (copy != nullptr) {
        copy->copyProperties(this);
    }
    return copy;
}

LayoutParameter* LayoutParameter::createCloneInstance() {
    return LayoutParameter::create();
}

void LayoutParameter::copyProperties(LayoutParameter* model) {
    if (model != nullptr) {
        _margin = model->_margin;
    }
}

LinearLayoutParameter* LinearLayoutParameter::create() {
    return autoreleased(new (std::nothrow) LinearLayoutParameter());
}

LayoutParameter* LinearLayoutParameter::createCloneInstance() {
    return LinearLayoutParameter::create();
}

// The base call takes the margin from a model of any kind; the gravity keeps its present value
// unless the model is linear too. A null model changes nothing, since the cast of null also gives
// null.
void LinearLayoutParameter::copyProperties(LayoutParameter* model) {
    LayoutParameter::copyProperties(model);
    if (auto* linear = dynamic_cast<LinearLayoutParameter*>(model)) {
        _linearGravity = linear->_linearGravity;
    }
}

RelativeLayoutParameter* RelativeLayoutParameter::create() {
    return autoreleased(new (std::nothrow) RelativeLayoutParameter());
}

LayoutParameter* RelativeLayoutParameter::createCloneInstance() {
    return RelativeLayoutParameter::create();
}

void RelativeLayoutParameter::copyProperties(LayoutParameter* model) {
    LayoutParameter::copyProperties(model);
    if (auto* relative = dynamic_cast<RelativeLayoutParameter*>(model)) {
        _relativeAlign = relative->_relativeAlign;
        _relativeWidgetName = relative->_relativeWidgetName;
        _relativeLayoutName = relative->_relativeLayoutName;
    }
}

} // namespace tessel::ui
