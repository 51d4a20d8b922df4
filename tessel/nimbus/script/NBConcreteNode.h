// One node of a script's parse tree, which mirrors the text: statements, their words, their brace
// blocks and closing braces. It lives only while the compiler converts it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
/// Nodes in script order, each owned by the list.
using NBConcreteNodeList = std::vector<std::unique_ptr<NBConcreteNode>>;

struct NBConcreteNode {
    /// The token's text; quoted statement values, import names and "set" values without their quotes.
    std::string token;
    /// The token's file: a view of the path the tokens were made with.
    std::string_view file;
    uint32_t line = 0;
    NBConcreteNodeType type = NBConcreteNodeType::WORD;
    NBConcreteNodeList children;
    /// The enclosing node, or null at the top level.
    NBConcreteNode* parent = nullptr;
};

} // namespace tessel
