/*
 * Hides a beam by giving every slot of its chain zero width and shows it by setting the given
 * width, so no element is removed.
 */
#include "nimbus/renderers/NBParticle3DBeamVisualData.h"

#include "nimbus/renderers/NBBillboardChain.h"

namespace tessel {

void NBParticle3DBeamVisualData::setVisible(bool visible, float width) {
    if (chain == nullptr) {
        return;
    }
    for (size_t i = 0; i < chain->getMaxChainElements(); ++i) {
        // The whole element is copied and written back, which keeps its other fields and flags the
        // vertices for rebuilding.
        NBBillboardChain::Element element = chain->getChainElement(chainIndex, i);
        element.width = visible ? width : 0.0f;
        chain->updateChainElement(chainIndex, i, element);
    }
}

} // namespace tessel
