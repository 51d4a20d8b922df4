// What a ribbon-trail render hands each particle: the node its trail follows and whether the node is
// followed at the moment.
#pragma once

#include <cstddef>

#include "base/Ref.h"

namespace tessel {

class NBRibbonTrail;
class Node;

class NBRibbonTrailVisualData : public Ref {
public:
    NBRibbonTrailVisualData(Node* node, NBRibbonTrail* trail, size_t index)
        : node(node), trail(trail), index(index) {}

    /// Shown: the trail follows the node (when a chain is free); hidden: it stops and frees the chain.
    void setVisible(bool visible);

    /// Not retained; a child of the render's holding node.
    Node* node = nullptr;
    bool addedToTrail = false;
    NBRibbonTrail* trail = nullptr;
    /// Its creation number.
    size_t index = 0;
};

} // namespace tessel
