// The one checked way screens find the nodes of their layouts: a path of names ("a/b" is child "b" of
// child "a", direct children at each step, as Node::getChildByName answers) and the class the screen
// expects. What is missing or of another class is logged with the path, and the screen skips it.
#pragma once

#include <string>
#include <typeinfo>

#include "2d/Node.h"

/// The node at the path under root, or null (logged: no root, an empty path, a missing name).
tessel::Node* findLayoutNode(const tessel::Node* root, const std::string& path);

/// Logs that the node at path is not of the class the caller wanted.
void logLayoutChildClass(const tessel::Node* root, const std::string& path, const tessel::Node* found,
                         const std::type_info& wanted);

/// The node at the path as a T, or null (logged when it is missing or of another class).
template <class T> T* findLayoutChild(const tessel::Node* root, const std::string& path) {
    tessel::Node* node = findLayoutNode(root, path);
    if (node == nullptr) {
        return nullptr;
    }
    T* typed = dynamic_cast<T*>(node);
    if (typed == nullptr) {
        logLayoutChildClass(root, path, node, typeid(T));
    }
    return typed;
}
