// One token of a particle or material script, as the lexer makes it and the parser reads it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tessel {

enum class NBScriptTokenType : uint32_t {
    LBRACE = 0,   // exactly "{"
    RBRACE = 1,   // exactly "}"
    COLON = 2,    // exactly ":"
    VARIABLE = 3, // begins with "$" (a lone "$" too)
    WORD = 4,     // anything else
    QUOTE = 5,    // longer than one byte, begins and ends with a double quote
    NEWLINE = 6,  // one line feed or one carriage return, standing for a run of line breaks
};

struct NBScriptToken {
    /// The text as written: a quoted string keeps its quotes, a variable its "$". A view of the text the
    /// lexer was handed (tokens live only while it does), or of `rewritten`.
    std::string_view lexeme;
    /// The path the caller handed the lexer. A view of the caller's string: tokens live only while it does.
    std::string_view file;
    NBScriptTokenType type = NBScriptTokenType::WORD;
    /// The line on which the token ended; the first line is 1.
    int32_t line = 0;
    /// The text of a quoted string whose escapes made it differ from the bytes written; null otherwise.
    std::unique_ptr<const std::string> rewritten;
};

/// Tokens in script order.
using NBScriptTokenList = std::vector<NBScriptToken>;

} // namespace tessel
