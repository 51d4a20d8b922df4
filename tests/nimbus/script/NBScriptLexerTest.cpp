/*
 * Feeds short texts to NBScriptLexer and compares the tokens it appends to a list. A token carries
 * its kind, its lexeme, its line and its file; describeTokens folds the first three into one
 * string, so a whole token list is checked by one comparison. Lexemes view the source text, so
 * that text has to live as long as the tokens are read. A string left open is dropped and reported
 * twice, as a bare word on standard output and with file and line in the log.
 */
#include "nimbus/script/NBScriptLexer.h"

#include <gtest/gtest.h>

#include <string>

#include "base/TextJoin.h"
#include "support/LogCapture.h"

namespace tessel::test {
namespace {

const char* typeName(NBScriptTokenType type) {
    switch (type) {
    case NBScriptTokenType::LBRACE:
        return "LBRACE";
    case NBScriptTokenType::RBRACE:
        return "RBRACE";
    case NBScriptTokenType::COLON:
        return "COLON";
    case NBScriptTokenType::VARIABLE:
        return "VARIABLE";
    case NBScriptTokenType::WORD:
        return "WORD";
    case NBScriptTokenType::QUOTE:
        return "QUOTE";
    case NBScriptTokenType::NEWLINE:
        return "NEWLINE";
    }
    return "?";
}

// 'WORD:system@1 NEWLINE@1 ...': a line break's lexeme is left out.
std::string describeTokens(const NBScriptTokenList& tokens) {
    std::string out;
    for (const NBScriptToken& token : tokens) {
        // The blank goes before each token but the first, so an empty list gives an empty string.
        if (!out.empty()) {
            out += ' ';
        }
        out += typeName(token.type);
        if (token.type != NBScriptTokenType::NEWLINE) {
            out += ':';
            out += token.lexeme;
        }
        out += '@' + std::to_string(token.line);
    }
    return out;
}

// The expected tokens are written as describeTokens prints them; printed is what must reach
// standard output, empty unless a string stays open.
struct LexCase {
    const char* name;
    std::string text;
    const char* tokens;
    const char* printed;
};

TEST(NBScriptLexer, SplitsTextsIntoTokensWithTheLinesTheyEndOn) {
    const LexCase cases[] = {
        {"crlf line ends", "system a\r\n{\r\n}",
         "WORD:system@1 WORD:a@1 NEWLINE@1 LBRACE:{@2 NEWLINE@2 RBRACE:}@3", ""},
        {"a line comment swallows its line feed", "scale 1 2 3 // note\nkeep_local true\n",
         "WORD:scale@1 WORD:1@1 WORD:2@1 WORD:3@1 WORD:keep_local@2 WORD:true@2 NEWLINE@2", ""},
        {"a carriage return ends a line comment, its line feed is a break",
         "scale 1 // note\r\nkeep_local true",
         "WORD:scale@1 WORD:1@1 NEWLINE@2 WORD:keep_local@2 WORD:true@2", ""},
        {"block comment then line comment", "/* a *//x\ny", "WORD:y@2", ""},
        {"the opening star closes '/*/'", "/*/ b */", "WORD:b@1 WORD:*/@1", ""},
        {"a block comment spans lines", "a /* x\ny */ b", "WORD:a@1 WORD:b@2", ""},
        {"no comment inside a word", "abc//x", "WORD:abc//x@1", ""},
        {"a brace starts a word", "{a", "WORD:{a@1", ""},
        {"a colon ends a word", "a:b", "WORD:a@1 COLON::@1 WORD:b@1", ""},
        {"a colon starts a word", "a :b", "WORD:a@1 WORD::b@1", ""},
        {"two braces", "{}", "LBRACE:{@1 RBRACE:}@1", ""},
        {"braces run together", "{{{", "LBRACE:{@1 LBRACE:{@1 LBRACE:{@1", ""},
        {"a variable and a colon", "$x:", "VARIABLE:$x@1 COLON::@1", ""},
        {"a lone dollar", "$ a", "VARIABLE:$@1 WORD:a@1", ""},
        {"an escaped inner quote", "\"a \\\"q\\\" b\"", "QUOTE:\"a \"q\" b\"@1", ""},
        {"other escapes stay as written", "\"a\\nb\"", "QUOTE:\"a\\nb\"@1", ""},
        {"a run of backslashes is held back as one", "\"a\\\\b\"", "QUOTE:\"a\\b\"@1", ""},
        {"a run of backslashes before an inner quote goes", "\"x\\\\\\\"y\" z", "QUOTE:\"x\"y\"@1 WORD:z@1",
         ""},
        {"a backslash as the first byte of a string", "\"\\q\"", "QUOTE:\"\\q\"@1", ""},
        {"a string spanning lines carries its last line", "\"a\nb\" c", "QUOTE:\"a\nb\"@2 WORD:c@2", ""},
        {"an empty string", "\"\"", "QUOTE:\"\"@1", ""},
        {"a string ends a word only at whitespace", "x\"y\" \"b\"c", "WORD:x\"y\"@1 QUOTE:\"b\"@1 WORD:c@1",
         ""},
        {"a run of line breaks is one NEWLINE", "a\n\n\r\n\nb", "WORD:a@1 NEWLINE@1 WORD:b@5", ""},
        {"a lone slash is dropped at the end", "a /", "WORD:a@1", ""},
        {"a slash before whitespace is a word", "/ x", "WORD:/@1 WORD:x@1", ""},
        {"a word may start with a slash", "/a/b c /d//e\n/f",
         "WORD:/a/b@1 WORD:c@1 WORD:/d//e@1 NEWLINE@1 WORD:/f@2", ""},
        {"tabs separate, high bytes are ordinary", "a\tb \xff\xfe{",
         "WORD:a@1 WORD:b@1 WORD:\xff\xfe@1 LBRACE:{@1", ""},
        {"a word at the very end", "emitter Box", "WORD:emitter@1 WORD:Box@1", ""},
        {"runs of blanks below, at and past eight", "a       b        c         d\t        \t e",
         "WORD:a@1 WORD:b@1 WORD:c@1 WORD:d@1 WORD:e@1", ""},
        {"blanks run to the end of the text", "a            ", "WORD:a@1", ""},
        {"a long indent before a comment, a brace and a break", "        // x\n            {\n        \nb",
         "LBRACE:{@2 NEWLINE@2 WORD:b@4", ""},
        {"an empty text", "", "", ""},
        {"an open quote is dropped", "a \"b c", "WORD:a@1", "Exception\n"},
        {"a backslash before the closing quote runs the string on", "\"a\\\\\" b", "", "Exception\n"},
    };
    for (const LexCase& c : cases) {
        SCOPED_TRACE(c.name);
        NBScriptTokenList tokens;
        // Capturing starts before the lexer runs and is ended in each round, since googletest
        // allows one capture of standard output at a time.
        testing::internal::CaptureStdout();
        NBScriptLexer().openLexer(c.text, "fx/test.nimbus", &tokens);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        EXPECT_EQ(describeTokens(tokens), c.tokens);
        for (const NBScriptToken& token : tokens) {
            EXPECT_EQ(token.file, "fx/test.nimbus");
        }
    }
}

TEST(NBScriptLexer, AppendsToTheListItIsGivenAndFoldsABreakAfterOneAlreadyThere) {
    NBScriptTokenList tokens;
    const NBScriptLexer lexer;
    lexer.openLexer("a\n", "one", &tokens);
    lexer.openLexer("\nb", "two", &tokens);
    EXPECT_EQ(describeTokens(tokens), "WORD:a@1 NEWLINE@1 WORD:b@2");
    EXPECT_EQ(tokens.back().file, "two");
}

// Tokens view the text they were made from; only a string the escapes changed holds its own text, which
// must move with its token as the list grows.
TEST(NBScriptLexer, KeepsTheTextOfAnEscapedStringWhileTheListGrows) {
    std::string text = "\"a \\\"q\\\" b\" plain \"as written\"";
    // With the three tokens before them, these 2000 words make 2003, enough to have the list move
    // its elements while the escaped string sits at the front.
    for (int i = 0; i < 2000; ++i) {
        text += tessel::joinText(" w", i);
    }
    NBScriptTokenList tokens;
    NBScriptLexer().openLexer(text, "fx/grow.nimbus", &tokens);
    ASSERT_EQ(tokens.size(), 2003u);
    EXPECT_EQ(tokens[0].lexeme, "\"a \"q\" b\"");
    ASSERT_NE(tokens[0].rewritten, nullptr);
    // Equal addresses show that the view follows the token's own text; a view left on an earlier
    // buffer could still compare equal by luck.
    EXPECT_EQ(tokens[0].lexeme.data(), tokens[0].rewritten->data());
    EXPECT_EQ(tokens[1].lexeme, "plain");
    EXPECT_EQ(tokens[2].lexeme, "\"as written\"");
    EXPECT_EQ(tokens[2].rewritten, nullptr);
    EXPECT_EQ(tokens.back().lexeme, "w1999");
}

TEST(NBScriptLexer, NamesTheFileOfAStringCutOffByTheEndInTheLogButNotOnStandardOutput) {
    LogCapture log;
    NBScriptTokenList tokens;
    testing::internal::CaptureStdout();
    NBScriptLexer().openLexer("a\n\"open", "fx/cut.nimbus", &tokens);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Exception\n");
    EXPECT_TRUE(log.sawLineContaining("'fx/cut.nimbus' ends inside the quoted string begun on line 2"));
}

} // namespace
} // namespace tessel::test
