#include "nimbus/script/NBScriptLexer.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "nimbus/script/NBScriptLog.h"

namespace tessel {

namespace {

// Variables follow the rules of words, so one state serves both.
enum class State { Ready, Comment, MultiComment, Quote, Word, PossibleComment };

constexpr bool isLineBreak(char c) {
    return c == '\n' || c == '\r';
}

// A carriage return is whitespace too, but every test for a line break comes first.
constexpr bool isWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// The bytes that end a word: line breaks, whitespace, colons and braces. A table, as most of a script's
// bytes are inside words and each is tested.
constexpr std::array<bool, 256> kEndsWord = [] {
    std::array<bool, 256> ends{};
    for (const char c : {'\n', '\r', ' ', '\t', ':', '{', '}'}) {
        ends[static_cast<unsigned char>(c)] = true;
    }
    return ends;
}();

constexpr bool endsWord(char c) {
    return kEndsWord[static_cast<unsigned char>(c)];
}

// Where a word's run of ordinary bytes that starts at `i` ends.
size_t endOfWord(std::string_view text, size_t i) {
    while (i < text.size() && !endsWord(text[i])) {
        ++i;
    }
    return i;
}

// Where the run of spaces and tabs that starts at `i` ends. Indentation is long runs of spaces, so eight
// bytes are looked at a time: the spaces that lead them are counted at once.
size_t endOfBlanks(std::string_view text, size_t i) {
    constexpr uint64_t kEightSpaces = 0x2020202020202020u;
    while (i + 8 <= text.size()) {
        uint64_t eight = 0;
        std::memcpy(&eight, text.data() + i, 8);
        const uint64_t differ = eight ^ kEightSpaces;
        if (differ == 0) {
            i += 8;
            continue;
        }
        // The first byte that is not a space: the lowest one in memory order.
        const int bit =
            std::endian::native == std::endian::little ? std::countr_zero(differ) : std::countl_zero(differ);
        i += static_cast<size_t>(bit / 8);
        if (text[i] != '\t') {
            return i;
        }
        ++i;
    }
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    return i;
}

// Where the line comment byte at `i` and those after it end: at the next line break.
size_t endOfComment(std::string_view text, size_t i) {
    while (i < text.size() && !isLineBreak(text[i])) {
        ++i;
    }
    return i;
}

// Appends a token whose type the lexer already knows, viewing its text where it stands.
void pushToken(NBScriptTokenType type, std::string_view lexeme, int32_t line, std::string_view file,
               NBScriptTokenList* tokens) {
    NBScriptToken& token = tokens->emplace_back();
    token.lexeme = lexeme;
    token.file = file;
    token.type = type;
    token.line = line;
}

// A quoted string as the escapes make it from the bytes `written`, both quotes included: a backslash is
// held back until the byte after it, and dropped when that byte is a double quote.
std::string applyEscapes(std::string_view written) {
    std::string text(1, '"');
    for (size_t i = 1; i + 1 < written.size(); ++i) {
        const char c = written[i];
        if (c == '\\') {
            continue;
        }
        if (written[i - 1] == '\\' && c != '"') {
            text += '\\';
        }
        text += c;
    }
    text += '"';
    return text;
}

// The token of a whole quoted string, `written` from its opening to its closing quote. Only a string with
// a backslash in it differs from what is written, and only such a token holds a text of its own.
void pushQuote(std::string_view written, int32_t line, std::string_view file, NBScriptTokenList* tokens) {
    if (written.find('\\') == std::string_view::npos) {
        pushToken(NBScriptTokenType::QUOTE, written, line, file, tokens);
        return;
    }
    auto rewritten = std::make_unique<const std::string>(applyEscapes(written));
    pushToken(NBScriptTokenType::QUOTE, *rewritten, line, file, tokens);
    tokens->back().rewritten = std::move(rewritten);
}

// setToken's rules, here so that the lexer's own words take them without a call.
inline void appendLexeme(std::string_view lexeme, int32_t line, std::string_view file,
                         NBScriptTokenList* tokens) {
    NBScriptTokenType type = NBScriptTokenType::WORD;
    if (lexeme.size() == 1 && isLineBreak(lexeme[0])) {
        if (!tokens->empty() && tokens->back().type == NBScriptTokenType::NEWLINE) {
            return;
        }
        type = NBScriptTokenType::NEWLINE;
    } else if (lexeme == "{") {
        type = NBScriptTokenType::LBRACE;
    } else if (lexeme == "}") {
        type = NBScriptTokenType::RBRACE;
    } else if (lexeme == ":") {
        type = NBScriptTokenType::COLON;
    } else if (!lexeme.empty() && lexeme.front() == '$') {
        type = NBScriptTokenType::VARIABLE;
    } else if (lexeme.size() > 1 && lexeme.front() == '"' && lexeme.back() == '"') {
        type = NBScriptTokenType::QUOTE;
    }
    pushToken(type, lexeme, line, file, tokens);
}

// The token of the byte at `i`, a brace, a colon or a line break (a run of line breaks gives one NEWLINE):
// as setToken, without comparing the lexeme against every type.
void pushSingle(std::string_view text, size_t i, int32_t line, std::string_view file,
                NBScriptTokenList* tokens) {
    const char c = text[i];
    NBScriptTokenType type;
    if (isLineBreak(c)) {
        if (!tokens->empty() && tokens->back().type == NBScriptTokenType::NEWLINE) {
            return;
        }
        type = NBScriptTokenType::NEWLINE;
    } else if (c == '{') {
        type = NBScriptTokenType::LBRACE;
    } else if (c == '}') {
        type = NBScriptTokenType::RBRACE;
    } else {
        type = NBScriptTokenType::COLON;
    }
    pushToken(type, text.substr(i, 1), line, file, tokens);
}

} // namespace

void NBScriptLexer::openLexer(std::string_view text, std::string_view file, NBScriptTokenList* tokens) const {
    State state = State::Ready;
    // Where the word or the quoted string being read began: its token views the text from there.
    size_t wordStart = 0;
    size_t quoteStart = 0;
    int32_t line = 1;
    int32_t quoteLine = 1;
    char previous = 0;
    const size_t size = text.size();
    for (size_t i = 0; i < size; ++i) {
        const char c = text[i];
        switch (state) {
        case State::Ready:
            if (c == ' ' || c == '\t') {
                // A run of spaces and tabs (most of a script's indentation) is skipped at once.
                i = endOfBlanks(text, i + 1) - 1;
                previous = text[i];
                continue;
            }
            // Only the end of a block comment leaves a "/" behind in this state: '/* a *//x'.
            if (previous == '/' && c == '/') {
                state = State::Comment;
            } else if (previous == '/' && c == '*') {
                state = State::MultiComment;
            } else if (c == '"') {
                quoteStart = i;
                quoteLine = line;
                state = State::Quote;
            } else if (isLineBreak(c)) {
                pushSingle(text, i, line, file, tokens);
            } else if (!isWhitespace(c)) {
                wordStart = i;
                state = c == '/' ? State::PossibleComment : State::Word;
            }
            break;
        case State::Comment:
            if (isLineBreak(c)) {
                state = State::Ready;
            } else {
                // The rest of the line is skipped at once; only its last byte matters, as the previous one.
                i = endOfComment(text, i) - 1;
                previous = text[i];
                continue;
            }
            break;
        case State::MultiComment:
            // The "*" that opened the comment counts, so '/*/' is a whole comment.
            if (c == '/' && previous == '*') {
                state = State::Ready;
            }
            break;
        case State::Quote:
            // Only a double quote with no backslash right before it ends the string; what the escapes
            // do to the bytes in between is worked out once the string is whole.
            if (c == '"' && previous != '\\') {
                pushQuote(text.substr(quoteStart, i + 1 - quoteStart), line, file, tokens);
                state = State::Ready;
            }
            break;
        case State::PossibleComment:
            if (c == '/') {
                state = State::Comment;
                break;
            }
            if (c == '*') {
                state = State::MultiComment;
                break;
            }
            // Anything else makes the "/" the start of a word.
            state = State::Word;
            [[fallthrough]];
        case State::Word:
            if (endsWord(c)) {
                appendLexeme(text.substr(wordStart, i - wordStart), line, file, tokens);
                if (!isWhitespace(c) || isLineBreak(c)) {
                    pushSingle(text, i, line, file, tokens);
                }
                state = State::Ready;
            } else {
                // The rest of the word is taken at once: nothing in it ends a line or changes the state.
                i = endOfWord(text, i) - 1;
                previous = text[i];
                continue;
            }
            break;
        }
        // A carriage return, or a line feed not right after one, ends a line.
        if ((c == '\r' || (c == '\n' && previous != '\r')) && line < std::numeric_limits<int32_t>::max()) {
            ++line;
        }
        previous = c;
    }

    if (state == State::Word) {
        appendLexeme(text.substr(wordStart), line, file, tokens);
    } else if (state == State::Quote) {
        std::fputs("Exception\n", stdout);
        std::fflush(stdout);
        logScriptNote(
            "nimbus script: '%.*s' ends inside the quoted string begun on line %d; the string is dropped",
            static_cast<int>(file.size()), file.data(), quoteLine);
    }
}

void NBScriptLexer::setToken(std::string_view lexeme, int32_t line, std::string_view file,
                             NBScriptTokenList* tokens) const {
    appendLexeme(lexeme, line, file, tokens);
}

} // namespace tessel
