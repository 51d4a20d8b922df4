// Splits script text into words, quoted strings, variables, braces, colons and line breaks in one pass,
// dropping comments and whitespace. It knows no keywords.
#pragma once

#include <cstdint>
#include <string_view>

#include "nimbus/script/NBScriptToken.h"

namespace tessel {

class NBScriptLexer {
public:
    /// Appends the tokens of `text` to `tokens`, each stamped with `file` and the line it ends on. The
    /// tokens view `text` and `file`, which must outlive them. Every byte sequence gives a token list; a text
    /// that ends inside a quoted string prints "Exception" on standard output and loses that string, keeping
    /// the tokens before it.
    void openLexer(std::string_view text, std::string_view file, NBScriptTokenList* tokens) const;

    /// Classifies one finished lexeme and appends its token, which views `lexeme` and `file` (they must
    /// outlive it), except a line break that follows a NEWLINE token already in the list: a run of line
    /// breaks gives one NEWLINE.
    void setToken(std::string_view lexeme, int32_t line, std::string_view file,
                  NBScriptTokenList* tokens) const;
};

} // namespace tessel
