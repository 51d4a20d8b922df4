#include "3d/AttachNode.h"

#include <new>

#include "3d/Bone3D.h"

namespace tessel {

AttachNode* AttachNode::create(Bone3D* attachBone) {
    auto* node = new (std::nothrow) AttachNode();
    if (node == nullptr) {
        return nullptr;
    }
    if (!node->init()) {
        node->release();
        return nullptr;
    }
    node->_attachBone = attachBone;
    node->autorelease();
    return node;
}

AttachNode::AttachNode() {
    // Its node-to-parent matrix is its own: a visit must ask for it.
    _nodeToParentFromFields = false;
}

AttachNode::~AttachNode() = default;

const Mat4& AttachNode::getNodeToParentTransform() const {
    const Mat4& local = Node::getNodeToParentTransform();
    if (_attachBone == nullptr) {
        _transformToParent = local;
    } else {
        _attachBone->getWorldMat().multiply(local, &_transformToParent);
    }
    return _transformToParent;
}

void AttachNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // The other flag bits (drawing as 3D) still reach the children.
    Node::visit(renderer, parentTransform, parentFlags | FLAGS_DIRTY_MASK);
}

} // namespace tessel
