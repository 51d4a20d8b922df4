#include "nimbus/script/NBScriptLexer.h"

#include <cstdio>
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

} // namespace

void NBScriptLexer::openLexer(std::string_view text, std::string_view file, NBScriptTokenList* tokens) const {
    State state = State::Ready;
    std::string buffer;
    int32_t line = 1;
    int32_t quoteLine = 1;
    char previous = 0;
    for (const char c : text) {
        switch (state) {
        case State::Ready:
            // Only the end of a block comment leaves a "/" behind in this state: '/* a *//x'.
            if (previous == '/' && c == '/') {
                buffer.clear();
                state = State::Comment;
            } else if (previous == '/' && c == '*') {
                buffer.clear();
                state = State::MultiComment;
            } else if (c == '"') {
                buffer.assign(1, c);
                quoteLine = line;
                state = State::Quote;
            } else if (isLineBreak(c)) {
                buffer.assign(1, c);
                setToken(buffer, line, file, tokens);
            } else if (isWhitespace(c)) {
                // skipped
            } else {
                buffer.assign(1, c);
                state = c == '/' ? State::PossibleComment : State::Word;
            }
            break;
        case State::Comment:
            if (isLineBreak(c)) {
                state = State::Ready;
            }
            break;
        case State::MultiComment:
            // The "*" that opened the comment counts, so '/*/' is a whole comment.
            if (c == '/' && previous == '*') {
                state = State::Ready;
            }
            break;
        case State::Quote:
            if (c == '\\') {
                // held back until the next byte says whether it escapes a quote
            } else if (previous == '\\' && c == '"') {
                buffer += c;
            } else if (c != '"') {
                if (previous == '\\') {
                    buffer += '\\';
                }
                buffer += c;
            } else {
                buffer += c;
                setToken(buffer, line, file, tokens);
                state = State::Ready;
            }
            break;
        case State::PossibleComment:
            if (c == '/') {
                buffer.clear();
                state = State::Comment;
                break;
            }
            if (c == '*') {
                buffer.clear();
                state = State::MultiComment;
                break;
            }
            [[fallthrough]];
        case State::Word:
            if (isLineBreak(c)) {
                setToken(buffer, line, file, tokens);
                buffer.assign(1, c);
                setToken(buffer, line, file, tokens);
                state = State::Ready;
            } else if (isWhitespace(c)) {
                setToken(buffer, line, file, tokens);
                state = State::Ready;
            } else if (c == ':' || c == '{' || c == '}') {
                setToken(buffer, line, file, tokens);
                buffer.assign(1, c);
                setToken(buffer, line, file, tokens);
                state = State::Ready;
            } else {
                buffer += c;
            }
            break;
        }
        // A carriage return, or a line feed not right after one, ends a line.
        if ((c == '\r' || (c == '\n' && previous != '\r')) && line < std::numeric_limits<int32_t>::max()) {
            ++line;
        }
        previous = c;
    }

    if (state == State::Word && !buffer.empty()) {
        setToken(buffer, line, file, tokens);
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
    tokens->push_back(NBScriptToken{std::string(lexeme), file, type, line});
}

} // namespace tessel
