// The syntax tree the translators read: objects (a class word with a brace block), properties (a name
// with values) and atoms (one text). The script compiler makes and keeps it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "nimbus/script/NBNodeMemory.h"
#include "nimbus/script/NBScriptPath.h"

namespace tessel {

class Ref;

enum class NBAbstractNodeType : uint32_t {
    ATOM = 1,
    OBJECT = 2,
    PROPERTY = 3,
};

class NBAbstractNode;
/// Nodes in script order, each owned by the list.
using NBAbstractNodeList =
    std::vector<std::unique_ptr<NBAbstractNode>, NBNodeAllocator<std::unique_ptr<NBAbstractNode>>>;

class NBAbstractNode {
public:
    virtual ~NBAbstractNode();

    NBAbstractNode(const NBAbstractNode&) = delete;
    NBAbstractNode& operator=(const NBAbstractNode&) = delete;

    // A compile makes thousands of nodes at once and keeps them for the run: they come from the tree's
    // own memory rather than one by one from the general allocator.
    static void* operator new(std::size_t bytes) { return NBNodeMemory::allocate(bytes); }
    static void operator delete(void* node, std::size_t bytes) noexcept { NBNodeMemory::free(node, bytes); }

    /// A deep copy owned by the caller. The copy has the same `parent`; the copies of its children and
    /// values have the copy as theirs. An object's copy keeps `context`, other copies start without one.
    virtual std::unique_ptr<NBAbstractNode> clone() const = 0;

    /// An object's class word, a property's name, an atom's text.
    virtual const std::string& getValue() const = 0;

    /// The path of the script the node came from.
    NBScriptPath file;
    uint32_t line = 0;
    const NBAbstractNodeType type;
    /// The enclosing object or property; null at the top level. Not owned.
    NBAbstractNode* parent = nullptr;
    /// The engine object a translator made from this node (a material, a particle system ...), for the
    /// translators of the nodes below to add theirs to. Not owned; null until a translator sets it.
    Ref* context = nullptr;

protected:
    explicit NBAbstractNode(NBAbstractNodeType nodeType) : type(nodeType) {}
    /// Copies file, line and parent; `context` is the caller's to copy.
    void copyPlaceInto(NBAbstractNode* other) const;
};

class NBAtomAbstractNode final : public NBAbstractNode {
public:
    NBAtomAbstractNode() : NBAbstractNode(NBAbstractNodeType::ATOM) {}
    std::unique_ptr<NBAbstractNode> clone() const override;
    const std::string& getValue() const override { return value; }

    /// The token's text, without the quotes the parser removed.
    std::string value;
};

class NBPropertyAbstractNode final : public NBAbstractNode {
public:
    NBPropertyAbstractNode() : NBAbstractNode(NBAbstractNodeType::PROPERTY) {}
    std::unique_ptr<NBAbstractNode> clone() const override;
    const std::string& getValue() const override { return name; }

    /// The statement's first word.
    std::string name;
    /// Atoms, and properties for statements nested in this one.
    NBAbstractNodeList values;
};

class NBObjectAbstractNode final : public NBAbstractNode {
public:
    NBObjectAbstractNode() : NBAbstractNode(NBAbstractNodeType::OBJECT) {}
    std::unique_ptr<NBAbstractNode> clone() const override;
    const std::string& getValue() const override { return cls; }

    /// The first word after the class word when it is a plain word; empty otherwise.
    std::string name;
    /// The statement's first word ("system", "technique", "material" ...).
    std::string cls;
    /// Never set by the compiler; translators skip child objects that have it.
    bool abstract = false;
    /// The nodes of the statements inside the braces.
    NBAbstractNodeList children;
    /// Atoms of the statement's words between the name and the brace.
    NBAbstractNodeList values;
};

} // namespace tessel
