// The interface of nodes that carry a blend function (sprites, layers, labels, particle systems), so that
// editors and actions can set it without knowing the node's class.
#pragma once

#include "base/Types.h"

namespace tessel {

class BlendProtocol {
public:
    virtual ~BlendProtocol() = default;

    /// The source and destination factors the node draws with (GL enumerants).
    virtual void setBlendFunc(const BlendFunc& blendFunc) = 0;
    virtual const BlendFunc& getBlendFunc() const = 0;
};

} // namespace tessel
