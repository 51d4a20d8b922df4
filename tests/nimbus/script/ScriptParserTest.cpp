/*
 * Checks the tree that the parser builds from lexed script text, together with the messages it
 * gives on the way. A helper runs the lexer and then the parser, and returns the tree with
 * whatever the parser printed. The table test compares both results as strings, with the tree
 * rendered by describe. The remaining tests look at the nodes themselves: parent links, line
 * numbers and file, and what is kept when blocks are nested past the limit, which is reported
 * through the log and not on standard output.
 */
#include "nimbus/script/ScriptParser.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "ScriptTestSupport.h"
#include "nimbus/script/NBScriptConfig.h"
#include "nimbus/script/NBScriptLexer.h"
#include "support/LogCapture.h"

namespace tessel::test {
namespace {

// Parses `text`; the tokens live in `tokens` as long as the nodes view their texts and file, and they view
// `text`, which the caller keeps.
std::unique_ptr<NBConcreteTree> parse(std::string_view text, NBScriptTokenList* tokens,
                                      std::string* outPrinted) {
    NBScriptLexer().openLexer(text, "fx/parse.nimbus", tokens);
    auto tree = std::make_unique<NBConcreteTree>();
    // Capturing starts after the lexer has run, so the text compared holds the parser's output
    // alone. GetCapturedStdout has to end it before another capture can begin.
    testing::internal::CaptureStdout();
    ScriptParser().parse(*tokens, tree.get());
    *outPrinted = testing::internal::GetCapturedStdout();
    return tree;
}

struct ParseCase {
    const char* name;
    const char* text;
    // The expected shape in the notation of describe: b 2 3 is a word holding two words,
    // WORD'b'[WORD'2' WORD'3'].
    const char* tree;
    const char* printed;
};

TEST(ScriptParser, BuildsTheTreeOfStatementsAndBlocks) {
    // A closing brace is a sibling of its opening brace, not its child. In the row where a b }
    // stands inside the block of x, b goes under a, the brace ends both a and the block and is
    // added under x, and c on the next line starts a new top-level statement.
    const ParseCase cases[] = {
        {"an object", "system S\n{\n}\n", "WORD'system'[WORD'S' LBRACE'{' RBRACE'}']", ""},
        {"a brace lines below its statement", "system S\n\n\n{\n}",
         "WORD'system'[WORD'S' LBRACE'{' RBRACE'}']", ""},
        {"properties end at the line break", "a 1\nb 2 3", "WORD'a'[WORD'1'] WORD'b'[WORD'2' WORD'3']", ""},
        {"nested objects and a property", "system s {\n technique t {\n  scale 1 2\n }\n}",
         "WORD'system'[WORD's' LBRACE'{'[WORD'technique'[WORD't' LBRACE'{'[WORD'scale'[WORD'1' WORD'2']] "
         "RBRACE'}']] RBRACE'}']",
         ""},
        {"a closing brace on a statement's line closes the enclosing block", "x {\n a b }\nc",
         "WORD'x'[LBRACE'{'[WORD'a'[WORD'b']] RBRACE'}'] WORD'c'", ""},
        {"names after a colon", "emitter Box : Base Other {\n}",
         "WORD'emitter'[WORD'Box' COLON':'[WORD'Base' WORD'Other'] LBRACE'{' RBRACE'}']", ""},
        {"the names may start on the next line", "a :\n b {\n}",
         "WORD'a'[COLON':'[WORD'b'] LBRACE'{' RBRACE'}']", ""},
        {"a quote after a colon keeps its quotes", "x : \"q\"", "WORD'x'[COLON':'[QUOTE'\"q\"']]", ""},
        {"a quoted value loses them", "x \"q\" $v", "WORD'x'[QUOTE'q' VARIABLE'$v']", ""},
        {"set", "set $v 3", "VARIABLE_ASSIGN'set'[VARIABLE'$v' WORD'3']", ""},
        {"set with a quoted value", "set $v \"a b\"", "VARIABLE_ASSIGN'set'[VARIABLE'$v' QUOTE'a b']", ""},
        {"set without a variable", "set v 3", "VARIABLE_ASSIGN'set'[VARIABLE'v' WORD'3']", "Exception"},
        {"import with a quoted source", "import a from \"b c\"", "IMPORT'import'[WORD'a' QUOTE'b c']", ""},
        {"import with a quoted target", "import \"a\" from b", "IMPORT'import'[QUOTE'a' WORD'b']", ""},
        {"statement words are plain inside a statement", "x set import", "WORD'x'[WORD'set' WORD'import']",
         ""},
        {"quotes, variables and stray tokens cannot start one", "\"q\" $v : {\nx", "WORD'x'", ""},
        {"a closing brace at the top level", "}\na }", "RBRACE'}' WORD'a' RBRACE'}'", ""},
        {"an unclosed block keeps what it holds", "a {\n b 1", "WORD'a'[LBRACE'{'[WORD'b'[WORD'1']]]", ""},
        {"a colon without a name", "a : {\n}", "WORD'a'[COLON':' LBRACE'{' RBRACE'}']",
         "expected object identifier at line 1 ScriptParser::parse\n"},
        {"a colon on the next line is not the statement's", "a\n :", "WORD'a'", ""},
        {"a colon last", "a :", "WORD'a'[COLON':']",
         "expected object identifier at line 1 ScriptParser::parse\n"},
        {"import at the end", "x\nimport", "WORD'x' IMPORT'import'",
         "Except,expected import target at line :2,ScriptParser::parse"},
        {"import without a source", "import a", "IMPORT'import'[WORD'a']",
         "expected import source at line :1,ScriptParser::parse"},
        {"import a from, then nothing", "import a from", "IMPORT'import'[WORD'a']",
         "expected import source at line :1,ScriptParser::parse"},
        {"import of a line break", "import\nx y", "IMPORT'import'[QUOTE'' WORD'y']",
         "Except,expected import target at line :1,ScriptParser::parse"},
        {"set at the end", "set", "VARIABLE_ASSIGN'set'", "Exception"},
        {"set without a value", "set $v", "VARIABLE_ASSIGN'set'[VARIABLE'$v']",
         "expected variable value at line 1 ScriptParser::parse\n"},
        {"set with a brace for a value", "set $v {", "VARIABLE_ASSIGN'set'[VARIABLE'$v' QUOTE'']",
         "expected variable value at line 1 ScriptParser::parse\n"},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the tree, so the tree is destroyed first at the end of each pass and its
        // nodes do not outlive the tokens they view.
        NBScriptTokenList tokens;
        std::string printed;
        const auto tree = parse(c.text, &tokens, &printed);
        EXPECT_EQ(describe(tree->nodes()), c.tree);
        EXPECT_EQ(printed, c.printed);
    }
}

TEST(ScriptParser, LinksEveryNodeToItsParentAndKeepsTheTokensPlace) {
    NBScriptTokenList tokens;
    std::string printed;
    const auto tree = parse("system s\n{\n  scale 1\n}", &tokens, &printed);
    const NBConcreteNodeList& nodes = tree->nodes();
    ASSERT_EQ(nodes.size(), 1u);
    const NBConcreteNode& system = *nodes[0];
    EXPECT_EQ(system.parent, nullptr);
    // The three children are the name s, the opening brace and the closing brace; the block's
    // contents hang under the opening brace.
    ASSERT_EQ(system.children.size(), 3u);
    const NBConcreteNode& block = *system.children[1];
    EXPECT_EQ(block.parent, &system);
    EXPECT_EQ(system.children[2]->parent, &system);
    ASSERT_EQ(block.children.size(), 1u);
    const NBConcreteNode& scale = *block.children[0];
    EXPECT_EQ(scale.parent, &block);
    EXPECT_EQ(scale.line, 3u);
    EXPECT_EQ(scale.file, "fx/parse.nimbus");
    EXPECT_EQ(scale.children[0]->parent, &scale);
    EXPECT_EQ(system.children[2]->line, 4u);
}

// The number of blocks nested in the first node, following the first statement of each block.
int nestingOf(const NBConcreteNodeList& nodes) {
    int depth = 0;
    const NBConcreteNode* node = nodes.empty() ? nullptr : nodes[0];
    // Only the first child is looked at, so the brace must directly follow the statement's word: a
    // { counts as one level, while system s { counts as none because the name comes first.
    while (node != nullptr && node->children.size() >= 1 &&
           node->children[0]->type == NBConcreteNodeType::LBRACE) {
        ++depth;
        const NBConcreteNodeList& inside = node->children[0]->children;
        node = inside.empty() ? nullptr : inside[0];
    }
    return depth;
}

TEST(ScriptParser, SkipsABlockNestedTooDeepToItsClosingBraceAndGoesOn) {
    // Six blocks more than the parser keeps: with the limit of 64 that the log message names, 70
    // are opened. The skipped 65th block takes the five within it and six closing braces along,
    // which leaves 64 braces for the blocks kept.
    const int depth = kNBScriptMaxBlockDepth + 6;
    std::string text;
    for (int i = 0; i < depth; ++i) {
        text += "a{";
    }
    // Appended in two steps: GCC 12 at -O2 sees a false bounds overflow in string + literal.
    text.append(static_cast<size_t>(depth), '}');
    text += "\nafter 1\n";
    LogCapture log;
    NBScriptTokenList tokens;
    std::string printed;
    const auto tree = parse(text, &tokens, &printed);
    const NBConcreteNodeList& nodes = tree->nodes();
    EXPECT_EQ(printed, "");
    EXPECT_TRUE(log.sawLineContaining("'fx/parse.nimbus' line 1: a block nested deeper than 64 is skipped"));
    // The chain of blocks and the statement behind it. A skip ending one brace early would leave a
    // stray brace at the top level, and one ending late would pull the last statement into a
    // block.
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nestingOf(nodes), kNBScriptMaxBlockDepth);
    // The deepest block kept is empty and closed; the braces after the skipped one close the rest.
    EXPECT_NE(describe(nodes).find("WORD'a'[LBRACE'{' RBRACE'}']"), std::string::npos);
    EXPECT_EQ(nodes[0]->children.back()->type, NBConcreteNodeType::RBRACE);
    EXPECT_EQ(nodes[1]->token, "after");
}

TEST(ScriptParser, KeepsAHostileNestingBoundedAndNamesIt) {
    std::string text;
    // No block is closed here, so the skip meets no matching brace and has to end with the tokens;
    // the first blocks, up to the limit, must be kept all the same.
    for (int i = 0; i < 100000; ++i) {
        text += "a {\n";
    }
    LogCapture log;
    NBScriptTokenList tokens;
    std::string printed;
    const auto tree = parse(text, &tokens, &printed);
    const NBConcreteNodeList& nodes = tree->nodes();
    EXPECT_EQ(nestingOf(nodes), kNBScriptMaxBlockDepth);
    EXPECT_TRUE(log.sawLineContaining("nested deeper than 64"));
}

} // namespace
} // namespace tessel::test
