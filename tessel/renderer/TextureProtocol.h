// The interface of nodes that draw one texture with a blend function: sprites, batch nodes, atlas nodes
// and particle systems.
#pragma once

#include "renderer/BlendProtocol.h"

namespace tessel {

class Texture2D;

class TextureProtocol : public BlendProtocol {
public:
    /// The texture drawn, or null.
    virtual Texture2D* getTexture() const = 0;
    /// Replaces the texture; implementations retain the new one and release the old one.
    virtual void setTexture(Texture2D* texture) = 0;
};

} // namespace tessel
