/*
 * Creates and clones an emitter that adds no settings to the base's; a clone is a new autoreleased
 * object given the base's attributes.
 */
#include "nimbus/emitters/NBPointEmitter.h"

#include <new>

namespace tessel {

NBPointEmitter* NBPointEmitter::create() {
    auto* emitter = new (std::nothrow) NBPointEmitter();
    if (emitter) {
        emitter->autorelease();
    }
    return emitter;
}

NBPointEmitter::~NBPointEmitter() = default;

NBEmitter* NBPointEmitter::clone() {
    NBPointEmitter* copy = create();
    if (copy) {
        copyAttributesTo(copy);
    }
    return copy;
}

void NBPointEmitter::copyAttributesTo(NBEmitter* emitter) {
    NBEmitter::copyAttributesTo(emitter);
}

} // namespace tessel
