/*
 * Turns script text into something a test can compare. One path writes the text to a new file and
 * hands its path to the shared compiler, optionally narrowing the result to a single property; the
 * other renders a parse tree as one line by recursion.
 */
#include "ScriptTestSupport.h"

#include "nimbus/script/NBScriptCompiler.h"

namespace tessel::test {

namespace {

const char* typeName(NBConcreteNodeType type) {
    switch (type) {
    case NBConcreteNodeType::VARIABLE:
        return "VARIABLE";
    case NBConcreteNodeType::VARIABLE_ASSIGN:
        return "VARIABLE_ASSIGN";
    case NBConcreteNodeType::WORD:
        return "WORD";
    case NBConcreteNodeType::IMPORT:
        return "IMPORT";
    case NBConcreteNodeType::QUOTE:
        return "QUOTE";
    case NBConcreteNodeType::LBRACE:
        return "LBRACE";
    case NBConcreteNodeType::RBRACE:
        return "RBRACE";
    case NBConcreteNodeType::COLON:
        return "COLON";
    }
    return "?";
}

} // namespace

NBAbstractNodeList* ScriptFiles::compile(const std::string& text, bool* outCompiledNow) {
    bool compiledNow = false;
    NBAbstractNodeList* nodes = NBScriptCompiler::Instance()->compile(write(text), &compiledNow);
    if (outCompiledNow) {
        *outCompiledNow = compiledNow;
    }
    return nodes;
}

std::string describe(const NBConcreteNodeList& nodes) {
    std::string out;
    for (const NBConcreteNode* node : nodes) {
        // The string is local to each call, so a nested list starts without a space inside its
        // bracket.
        if (!out.empty()) {
            out += ' ';
        }
        out += typeName(node->type);
        out += '\'';
        out += node->token;
        out += '\'';
        if (!node->children.empty()) {
            out += '[' + describe(node->children) + ']';
        }
    }
    return out;
}

const NBPropertyAbstractNode* compileProperty(ScriptFiles* files, const std::string& text) {
    NBAbstractNodeList* nodes = files->compile(text);
    // The order matters: null is ruled out before the size, the size before front(), and the type
    // before the static_cast. Two properties, as in a 1 and b 2 on separate lines, give null.
    if (nodes == nullptr || nodes->size() != 1 || nodes->front()->type != NBAbstractNodeType::PROPERTY) {
        return nullptr;
    }
    return static_cast<const NBPropertyAbstractNode*>(nodes->front().get());
}

} // namespace tessel::test
