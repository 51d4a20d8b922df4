#include "nimbus/renderers/NBRibbonTrailVisualData.h"

#include "nimbus/renderers/NBRibbonTrail.h"

namespace tessel {

void NBRibbonTrailVisualData::setVisible(bool visible) {
    if (trail == nullptr) {
        return;
    }
    if (visible && !addedToTrail) {
        // Without a free chain the node is not followed; a later show tries again.
        addedToTrail = trail->addNode(node);
    } else if (!visible && addedToTrail) {
        trail->removeNode(node);
        addedToTrail = false;
    }
}

} // namespace tessel
