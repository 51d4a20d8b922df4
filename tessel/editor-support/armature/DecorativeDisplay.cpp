/*
 * Holds a slot's node, data and collider detector as retained references, swapped through one
 * shared helper and given back in the destructor. Each of the three may be null.
 */
#include "editor-support/armature/DecorativeDisplay.h"

#include <new>

#include "2d/Node.h"
#include "base/Macros.h"
#include "editor-support/armature/ColliderDetector.h"
#include "editor-support/armature/DisplayData.h"

namespace mosaic {

namespace {

// Setting the object already held changes no count, and a null value just empties the field.
template <class T> void replaceRetained(T*& field, T* value) {
    if (value == field) {
        return;
    }
    // Retained before the old object is released, since that release may drop the last reference
    // keeping the new one alive.
    TS_SAFE_RETAIN(value);
    TS_SAFE_RELEASE(field);
    field = value;
}

} // namespace

DecorativeDisplay* DecorativeDisplay::create() {
    auto* slot = new (std::nothrow) DecorativeDisplay();
    if (slot != nullptr && slot->init()) {
        slot->autorelease();
        return slot;
    }
    delete slot;
    return nullptr;
}

DecorativeDisplay::~DecorativeDisplay() {
    TS_SAFE_RELEASE(_display);
    TS_SAFE_RELEASE(_displayData);
    TS_SAFE_RELEASE(_colliderDetector);
}

void DecorativeDisplay::setDisplay(tessel::Node* display) {
    replaceRetained(_display, display);
}

void DecorativeDisplay::setDisplayData(DisplayData* data) {
    replaceRetained(_displayData, data);
}

void DecorativeDisplay::setColliderDetector(ColliderDetector* detector) {
    replaceRetained(_colliderDetector, detector);
}

} // namespace mosaic
