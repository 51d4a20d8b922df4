/*
 * Creates the display descriptions as autoreleased objects and copies their values. A failed
 * allocation comes back as null, and an object meant to outlive the autorelease pool needs a
 * retain, as DecorativeDisplay::setDisplayData does.
 */
#include "editor-support/armature/DisplayData.h"

#include <new>

namespace mosaic {

namespace {
template <class T> T* makeAutoreleased() {
    T* data = new (std::nothrow) T();
    if (data) {
        data->autorelease();
    }
    return data;
}
} // namespace

DisplayData* DisplayData::create() {
    return makeAutoreleased<DisplayData>();
}

void DisplayData::copy(const DisplayData* other) {
    displayName = other->displayName;
    displayType = other->displayType;
}

SpriteDisplayData* SpriteDisplayData::create() {
    return makeAutoreleased<SpriteDisplayData>();
}

void SpriteDisplayData::copy(const DisplayData* other) {
    DisplayData::copy(other);
    // For a source of another type the cast gives null and skinData keeps the values it had.
    if (const auto* sprite = dynamic_cast<const SpriteDisplayData*>(other)) {
        skinData.copy(&sprite->skinData);
    }
}

ArmatureDisplayData* ArmatureDisplayData::create() {
    return makeAutoreleased<ArmatureDisplayData>();
}

ParticleDisplayData* ParticleDisplayData::create() {
    return makeAutoreleased<ParticleDisplayData>();
}

} // namespace mosaic
