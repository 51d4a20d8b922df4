// The emitter of script type "Point": particles start at the emitter's derived position and go along
// its direction, as the emitter base places and aims them.
#pragma once

#include "nimbus/core/NBEmitter.h"

namespace tessel {

class NBPointEmitter : public NBEmitter {
public:
    /// A new emitter with the base's defaults, autoreleased; null when memory runs out.
    static NBPointEmitter* create();

    ~NBPointEmitter() override;

    NBEmitter* clone() override;
    void copyAttributesTo(NBEmitter* emitter) override;

protected:
    NBPointEmitter() = default;
};

} // namespace tessel
