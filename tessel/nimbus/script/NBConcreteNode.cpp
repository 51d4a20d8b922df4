#include "nimbus/script/NBConcreteNode.h"

namespace tessel {

namespace {

// A node with its share of the lists of children.
constexpr size_t kBytesPerNode = sizeof(NBConcreteNode) + 2 * sizeof(NBConcreteNode*);

} // namespace

NBConcreteTree::NBConcreteTree(size_t expectedNodes)
    : _memory(expectedNodes * kBytesPerNode + 1024), _nodes(&_memory) {}

// Ending a node has no effect (its texts are views, its list's memory is the tree's), so the nodes are not
// ended one by one: their memory goes with the tree's.
NBConcreteNode* NBConcreteTree::makeNode() {
    void* place = _memory.allocate(sizeof(NBConcreteNode), alignof(NBConcreteNode));
    return new (place) NBConcreteNode(&_memory);
}

} // namespace tessel
