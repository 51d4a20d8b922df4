/*
 * Deep-copies script syntax trees: each clone copies its own fields, and cloneListInto recurses
 * through the child lists, giving every copy its new parent.
 */
#include "nimbus/script/NBAbstractNode.h"

namespace tessel {

namespace {

void cloneListInto(const NBAbstractNodeList& from, NBAbstractNode* newParent, NBAbstractNodeList* to) {
    to->reserve(from.size());
    for (const std::unique_ptr<NBAbstractNode>& node : from) {
        std::unique_ptr<NBAbstractNode> copy = node->clone();
        // clone left the original's parent here; without this line the copy would point back into
        // the source tree.
        copy->parent = newParent;
        // Moving the pointer leaves the node at its address, so parent links to it stay valid.
        to->push_back(std::move(copy));
    }
}

} // namespace

NBAbstractNode::~NBAbstractNode() = default;

void NBAbstractNode::copyPlaceInto(NBAbstractNode* other) const {
    other->file = file;
    other->line = line;
    other->parent = parent;
}

std::unique_ptr<NBAbstractNode> NBAtomAbstractNode::clone() const {
    auto copy = std::make_unique<NBAtomAbstractNode>();
    copyPlaceInto(copy.get());
    copy->value = value;
    return copy;
}

std::unique_ptr<NBAbstractNode> NBPropertyAbstractNode::clone() const {
    auto copy = std::make_unique<NBPropertyAbstractNode>();
    copyPlaceInto(copy.get());
    copy->name = name;
    cloneListInto(values, copy.get(), &copy->values);
    return copy;
}

std::unique_ptr<NBAbstractNode> NBObjectAbstractNode::clone() const {
    auto copy = std::make_unique<NBObjectAbstractNode>();
    copyPlaceInto(copy.get());
    // The pointer is shared, not cloned: both objects refer to the same engine object, which
    // neither owns.
    copy->context = context;
    copy->name = name;
    copy->cls = cls;
    copy->abstract = abstract;
    cloneListInto(children, copy.get(), &copy->children);
    cloneListInto(values, copy.get(), &copy->values);
    return copy;
}

} // namespace tessel
