#include "nimbus/script/ScriptParser.h"

#include <cstdio>

#include "nimbus/script/NBScriptConfig.h"
#include "nimbus/script/NBScriptLog.h"

namespace tessel {

namespace {

using TokenType = NBScriptTokenType;
using NodeType = NBConcreteNodeType;

constexpr size_t kBlockStatements = 4;

bool isName(const NBScriptToken& token) {
    return token.type == TokenType::WORD || token.type == TokenType::QUOTE;
}

bool isValue(const NBScriptToken& token) {
    return isName(token) || token.type == TokenType::VARIABLE;
}

// The texts callers read on standard output, byte for byte (two of them end without a line break).
void printMessage(const char* format, uint32_t line) {
    std::printf(format, static_cast<unsigned>(line));
    std::fflush(stdout);
}

// One pass over the tokens: the mode, the node that receives new nodes, and the output list.
class Walk {
public:
    Walk(const NBScriptTokenList& tokens, NBConcreteTree* tree)
        : _tokens(tokens), _tree(tree), _nodes(&tree->nodes()) {}

    void run() {
        size_t i = 0;
        while (i < _tokens.size()) {
            i = _inStatement ? statementToken(i) : readyToken(i);
        }
        if (_skippedBlocks > 1) {
            logScriptNote("nimbus script: '%.*s': %zu blocks in all were nested too deep and skipped",
                          static_cast<int>(_tokens.front().file.size()), _tokens.front().file.data(),
                          _skippedBlocks);
        }
    }

private:
    // At the start of a statement. Returns the index of the next token to read.
    size_t readyToken(size_t i) {
        const NBScriptToken& token = _tokens[i];
        if (token.type == TokenType::RBRACE) {
            closeBlock(token);
            return i + 1;
        }
        if (token.type != TokenType::WORD) {
            return i + 1; // nothing else starts a statement
        }
        if (token.lexeme == "import") {
            return importStatement(i);
        }
        if (token.lexeme == "set") {
            return setStatement(i);
        }
        _current = attach(makeNode(token, NodeType::WORD));
        // Room for the words on the statement's line and a block's two braces, so that the list is
        // allocated once rather than grown.
        size_t words = 0;
        while (i + 1 + words < _tokens.size() && isValue(_tokens[i + 1 + words])) {
            ++words;
        }
        _current->children.reserve(words + 2);
        _inStatement = true;
        return i + 1;
    }

    // 'import target from source': the token between the two names is not read. When the tokens end
    // where a name is due, its message is printed and the statement keeps what it has.
    size_t importStatement(size_t i) {
        NBConcreteNode* import = makeNode(_tokens[i], NodeType::IMPORT);
        const size_t target = i + 1;
        size_t next = _tokens.size();
        if (target >= _tokens.size() || !isName(_tokens[target])) {
            printMessage("Except,expected import target at line :%u,ScriptParser::parse", import->line);
        }
        if (target < _tokens.size()) {
            addChild(import, makeNameNode(_tokens[target]));
            const size_t source = i + 3;
            if (source >= _tokens.size() || !isName(_tokens[source])) {
                printMessage("expected import source at line :%u,ScriptParser::parse", import->line);
            }
            if (source < _tokens.size()) {
                addChild(import, makeNameNode(_tokens[source]));
                next = source + 1;
            }
        }
        attach(import);
        return next;
    }

    // 'set $name value'.
    size_t setStatement(size_t i) {
        NBConcreteNode* assign = makeNode(_tokens[i], NodeType::VARIABLE_ASSIGN);
        const size_t variable = i + 1;
        size_t next = _tokens.size();
        if (variable >= _tokens.size() || _tokens[variable].type != TokenType::VARIABLE) {
            std::fputs("Exception", stdout);
            std::fflush(stdout);
        }
        if (variable < _tokens.size()) {
            addChild(assign, makeNode(_tokens[variable], NodeType::VARIABLE));
            const size_t value = i + 2;
            if (value >= _tokens.size() || !isName(_tokens[value])) {
                printMessage("expected variable value at line %u ScriptParser::parse\n", assign->line);
            }
            if (value < _tokens.size()) {
                addChild(assign, makeNameNode(_tokens[value]));
                next = value + 1;
            }
        }
        attach(assign);
        return next;
    }

    // Inside a statement whose first word is the current node.
    size_t statementToken(size_t i) {
        const NBScriptToken& token = _tokens[i];
        switch (token.type) {
        case TokenType::VARIABLE:
            attach(makeNode(token, NodeType::VARIABLE));
            return i + 1;
        case TokenType::WORD:
            attach(makeNode(token, NodeType::WORD));
            return i + 1;
        case TokenType::QUOTE:
            attach(makeNameNode(token));
            return i + 1;
        case TokenType::COLON:
            return colonList(i);
        case TokenType::LBRACE:
            return openBlock(i);
        case TokenType::RBRACE:
            closeBlock(token);
            return i + 1;
        case TokenType::NEWLINE:
            return lineBreak(i);
        }
        return i + 1;
    }

    // ': name name ...': the names may start on a later line but then follow without line breaks.
    size_t colonList(size_t i) {
        NBConcreteNode* colon = makeNode(_tokens[i], NodeType::COLON);
        size_t j = i + 1;
        while (j < _tokens.size() && _tokens[j].type == TokenType::NEWLINE) {
            ++j;
        }
        if (j >= _tokens.size() || !isName(_tokens[j])) {
            printMessage("expected object identifier at line %u ScriptParser::parse\n", colon->line);
        }
        for (; j < _tokens.size() && isName(_tokens[j]); ++j) {
            const NBScriptToken& name = _tokens[j];
            addChild(colon, makeNode(name, name.type == TokenType::WORD ? NodeType::WORD : NodeType::QUOTE));
        }
        attach(colon);
        return j;
    }

    size_t openBlock(size_t i) {
        int depth = 1;
        for (const NBConcreteNode* node = _current; node != nullptr; node = node->parent) {
            depth += node->type == NodeType::LBRACE ? 1 : 0;
        }
        if (depth > kNBScriptMaxBlockDepth) {
            return skipBlock(i);
        }
        _current = attach(makeNode(_tokens[i], NodeType::LBRACE));
        // Most blocks hold a few statements: room for them at once saves the first steps of growing.
        _current->children.reserve(kBlockStatements);
        _inStatement = false;
        return i + 1;
    }

    // Drops the statement that opens a block too deep, and every token up to the brace that closes it.
    size_t skipBlock(size_t i) {
        const NBScriptToken& brace = _tokens[i];
        if (++_skippedBlocks == 1) {
            logScriptNote("nimbus script: '%.*s' line %d: a block nested deeper than %d is skipped to its "
                          "closing brace",
                          static_cast<int>(brace.file.size()), brace.file.data(), brace.line,
                          kNBScriptMaxBlockDepth);
        }
        if (NBConcreteNode* statement = _current) {
            _current = statement->parent;
            NBConcreteNodeList& siblings = _current ? _current->children : *_nodes;
            // Nothing was added beside the statement since its first word: it is the last sibling.
            if (!siblings.empty() && siblings.back() == statement) {
                siblings.pop_back();
            }
        }
        _inStatement = false;
        size_t open = 1;
        size_t j = i + 1;
        for (; j < _tokens.size() && open > 0; ++j) {
            if (_tokens[j].type == TokenType::LBRACE) {
                ++open;
            } else if (_tokens[j].type == TokenType::RBRACE) {
                --open;
            }
        }
        return j;
    }

    // A brace on the next line still belongs to the statement; anything else ends it.
    size_t lineBreak(size_t i) {
        size_t j = i + 1;
        while (j < _tokens.size() && _tokens[j].type == TokenType::NEWLINE) {
            ++j;
        }
        if (j < _tokens.size() && _tokens[j].type == TokenType::LBRACE) {
            return j;
        }
        _inStatement = false;
        _current = _current ? _current->parent : nullptr;
        return j;
    }

    // The closing brace goes beside the block's "{", as the last child of the statement that opened
    // it, and parsing goes on at that statement's level.
    void closeBlock(const NBScriptToken& token) {
        NBConcreteNode* brace = makeNode(token, NodeType::RBRACE);
        NBConcreteNode* target = _current ? _current->parent : nullptr;
        if (target && target->type == NodeType::LBRACE && target->parent) {
            target = target->parent;
        }
        if (target) {
            addChild(target, brace);
            _current = target->parent;
        } else {
            _nodes->push_back(brace);
            _current = nullptr;
        }
        _inStatement = false;
    }

    NBConcreteNode* makeNode(const NBScriptToken& token, NodeType type) {
        NBConcreteNode* node = _tree->makeNode();
        node->token = token.lexeme;
        node->file = token.file;
        node->line = static_cast<uint32_t>(token.line);
        node->type = type;
        return node;
    }

    // A node of a word, or else of a quoted string without its quotes: the import names and "set" values.
    NBConcreteNode* makeNameNode(const NBScriptToken& token) {
        if (token.type == TokenType::WORD) {
            return makeNode(token, NodeType::WORD);
        }
        NBConcreteNode* node = makeNode(token, NodeType::QUOTE);
        const std::string_view text = token.lexeme;
        node->token = text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string_view();
        return node;
    }

    static NBConcreteNode* addChild(NBConcreteNode* parent, NBConcreteNode* node) {
        node->parent = parent;
        parent->children.push_back(node);
        return node;
    }

    NBConcreteNode* attach(NBConcreteNode* node) {
        if (_current) {
            return addChild(_current, node);
        }
        _nodes->push_back(node);
        return node;
    }

    const NBScriptTokenList& _tokens;
    NBConcreteTree* _tree;
    NBConcreteNodeList* _nodes;
    NBConcreteNode* _current = nullptr;
    bool _inStatement = false;
    size_t _skippedBlocks = 0;
};

} // namespace

void ScriptParser::parse(const NBScriptTokenList& tokens, NBConcreteTree* tree) const {
    Walk(tokens, tree).run();
}

} // namespace tessel
