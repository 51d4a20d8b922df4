// The writing system of a strings table: which script its letters are in, and so which characters a
// label of the game may show. Digits, punctuation, symbols and spaces belong to every language; letters
// only to their script's.
#pragma once

#include <string>
#include <vector>

namespace tessel::layoutcheck {

enum class Script { None, Latin, Greek, Cyrillic, Hebrew, Arabic, Thai, Hangul, Kana, Han };

/// "Latin", "Greek", ... ("none" for a character of no script: digits, punctuation, symbols).
const char* scriptName(Script script);
/// The script of a code point; None for the characters every language shares.
Script scriptOf(char32_t codePoint);

class TextLanguage {
public:
    /// The language of letters in the script.
    explicit TextLanguage(Script script = Script::Latin) : _script(script) {}
    /// The script most letters of the texts (UTF-8) are in; Latin for texts without letters.
    static TextLanguage ofTexts(const std::vector<std::string>& texts);

    Script script() const { return _script; }
    /// Whether the character may show: one of no script, or a letter of the language's own. Han
    /// texts also take kana and the full-width forms, which Chinese and Japanese set among them.
    bool allows(char32_t codePoint) const;
    /// The first character of a UTF-8 text that the language does not allow, as "U+XXXX 'c' (Han)";
    /// empty when every character is allowed. Ill-formed UTF-8 is reported as such.
    std::string firstForeign(const std::string& utf8) const;

private:
    Script _script;
};

} // namespace tessel::layoutcheck
