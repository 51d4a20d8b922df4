/*
 * Walks a slash-separated path down from a root, one direct child per step, and stops at the first
 * name that is not found. The header's template adds the class check on top and calls
 * logLayoutChildClass when the cast fails.
 */
#include "widgets/LayoutChild.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "base/Log.h"
#include "base/ResourceMisses.h"

using tessel::Node;

namespace {

std::string nameOf(const Node* node) {
    return node->getName().empty() ? std::string("(unnamed)") : node->getName();
}

// "tessel::ui::Button" rather than the mangled name.
std::string readableName(const std::type_info& type) {
    int status = 0;
    // The demangler allocates its result with malloc, so the pointer frees it with std::free, not
    // delete.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

} // namespace

Node* findLayoutNode(const Node* root, const std::string& path) {
    if (root == nullptr) {
        tessel::log("layout: no root to look '%s' up in", path.c_str());
        return nullptr;
    }
    if (path.empty()) {
        tessel::log("layout: an empty child path under '%s'", nameOf(root).c_str());
        return nullptr;
    }
    const Node* at = root;
    size_t begin = 0;
    // The bound includes the path's size so that a trailing slash fails: after "a" in "a/", begin
    // is 2, the size, and the empty name found there is reported as missing.
    while (begin <= path.size()) {
        const size_t slash = path.find('/', begin);
        const size_t end = slash == std::string::npos ? path.size() : slash;
        const std::string name = path.substr(begin, end - begin);
        Node* child = name.empty() ? nullptr : at->getChildByName(name);
        if (child == nullptr) {
            tessel::log("layout: '%s' has no child '%s' (looking up '%s')", nameOf(at).c_str(), name.c_str(),
                        path.c_str());
            // The miss is noted under the root and the full path, whichever step failed.
            tessel::ResourceMisses::note(tessel::ResourceKind::LayoutChild, nameOf(root) + "/" + path);
            return nullptr;
        }
        if (slash == std::string::npos) {
            return child;
        }
        at = child;
        begin = slash + 1;
    }
    return nullptr;
}

void logLayoutChildClass(const Node* root, const std::string& path, const Node* found,
                         const std::type_info& wanted) {
    // The found node must not be null: typeid on a dereferenced null pointer throws. It yields the
    // object's real class, not Node.
    tessel::log("layout: '%s' under '%s' is a %s, not a %s", path.c_str(),
                root != nullptr ? nameOf(root).c_str() : "(no root)", readableName(typeid(*found)).c_str(),
                readableName(wanted).c_str());
}
