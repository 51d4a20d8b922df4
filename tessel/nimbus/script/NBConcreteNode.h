// One node of a script's parse tree, which mirrors the text: statements, their words, their brace
// blocks and closing braces, and the tree of one parse that owns them. It lives only while the
// compiler converts it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <string_view>

namespace tessel {

enum class NBConcreteNodeType : uint32_t {
    VARIABLE = 0,
    VARIABLE_ASSIGN = 1, // a "set" statement
    WORD = 2,
    IMPORT = 3, // an "import" statement
    QUOTE = 4,
    LBRACE = 5,
    RBRACE = 6,
    COLON = 7,
};

struct NBConcreteNode;
/// Nodes in script order; the tree they belong to owns them.
using NBConcreteNodeList = std::pmr::vector<NBConcreteNode*>;

struct NBConcreteNode {
    explicit NBConcreteNode(std::pmr::memory_resource* memory) : children(memory) {}

    /// The token's text; quoted statement values, import names and "set" values without their quotes.
    /// A view of the token's text: the nodes live only while their tokens, and the script text these
    /// view, do.
    std::string_view token;
    /// The token's file: a view of the path the tokens were made with.
    std::string_view file;
    uint32_t line = 0;
    NBConcreteNodeType type = NBConcreteNodeType::WORD;
    NBConcreteNodeList children;
    /// The enclosing node, or null at the top level.
    NBConcreteNode* parent = nullptr;
};

/// The result of one parse: its top-level nodes in order, and every node at any depth, all made in one
/// block of memory that goes at once with the tree (a parse makes some thousands of small nodes, and
/// the tree is thrown away as soon as it is converted).
class NBConcreteTree {
public:
    /// `expectedNodes` sizes the first block; later ones are added as needed.
    explicit NBConcreteTree(size_t expectedNodes = 0);

    NBConcreteTree(const NBConcreteTree&) = delete;
    NBConcreteTree& operator=(const NBConcreteTree&) = delete;

    /// A new node of the tree, attached to nothing yet.
    NBConcreteNode* makeNode();

    /// The top-level nodes in script order.
    NBConcreteNodeList& nodes() { return _nodes; }
    const NBConcreteNodeList& nodes() const { return _nodes; }

private:
    std::pmr::monotonic_buffer_resource _memory;
    NBConcreteNodeList _nodes;
};

} // namespace tessel
