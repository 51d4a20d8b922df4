/*
 * Gives the base render empty life-cycle hooks and an attribute copy that ignores a null target or
 * itself.
 */
#include "nimbus/core/NBRender.h"

namespace tessel {

void NBRender::prepare() {}

void NBRender::unPrepare() {}

void NBRender::updateRender(NBParticle3D*, float, bool) {}

void NBRender::copyAttributesTo(NBRender* render) const {
    if (render == nullptr || render == this) {
        return;
    }
    Particle3DRender::copyAttributesTo(render);
    render->_renderType = _renderType;
}

} // namespace tessel
