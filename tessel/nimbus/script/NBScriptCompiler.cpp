#include "nimbus/script/NBScriptCompiler.h"

#include <string_view>

#include "nimbus/script/NBScriptConfig.h"
#include "nimbus/script/NBScriptLexer.h"
#include "nimbus/script/NBScriptLog.h"
#include "nimbus/script/ScriptParser.h"
#include "platform/FileUtils.h"

namespace tessel {

namespace {

using NodeType = NBConcreteNodeType;

// The text and token buffers are kept from one compile to the next up to scripts of this size, so that
// loading a run of scripts does not allocate and free them each time.
constexpr size_t kKeptBufferBytes = 256 * 1024;

// A statement with a brace block that was closed: "{" then "}" as its last two children.
bool isObject(const NBConcreteNode& node) {
    const NBConcreteNodeList& children = node.children;
    return children.size() >= 2 && children.back()->type == NodeType::RBRACE &&
           children[children.size() - 2]->type == NodeType::LBRACE;
}

template <class Node>
std::unique_ptr<Node> makeNode(const NBConcreteNode& from, const NBScriptPath& file, NBAbstractNode* parent) {
    auto node = std::make_unique<Node>();
    node->file = file;
    node->line = from.line;
    node->parent = parent;
    return node;
}

std::unique_ptr<NBAtomAbstractNode> makeAtom(const NBConcreteNode& from, const NBScriptPath& file,
                                             NBAbstractNode* parent) {
    auto atom = makeNode<NBAtomAbstractNode>(from, file, parent);
    atom->value = from.token;
    return atom;
}

} // namespace

NBScriptCompiler* NBScriptCompiler::Instance() {
    static NBScriptCompiler s_compiler;
    return &s_compiler;
}

NBScriptCompiler::~NBScriptCompiler() = default;

NBAbstractNodeList* NBScriptCompiler::compile(const std::string& file, bool* outCompiledNow) {
    if (auto kept = _cache.find(file); kept != _cache.end()) {
        *outCompiledNow = false;
        return &kept->second;
    }
    *outCompiledNow = true;

    FileUtils* files = FileUtils::getInstance();
    if (!files->getDataIntoBuffer(file, &_text)) {
        if (!files->isFileExist(file)) {
            logScriptNote("nimbus script: '%s' not found", file.c_str());
        } else {
            logScriptNote("nimbus script: '%s' is empty or cannot be read", file.c_str());
        }
        return nullptr;
    }
    const size_t size = _text.size();
    if (size > kNBScriptMaxFileBytes) {
        logScriptNote("nimbus script: '%s' is %zu bytes, above the %zu a script may have; not compiled",
                      file.c_str(), size, kNBScriptMaxFileBytes);
        releaseBuffers();
        return nullptr;
    }

    // About one token for every six bytes of a script.
    _tokens.clear();
    _tokens.reserve(size / 6 + 16);
    NBScriptLexer().openLexer(std::string_view(_text.data(), size), file, &_tokens);
    bool converted = false;
    {
        NBConcreteTree parsed(_tokens.size());
        ScriptParser().parse(_tokens, &parsed);
        converted = convert(parsed, file);
    }
    _tokens.clear();
    if (size > kKeptBufferBytes) {
        releaseBuffers();
    }
    if (!converted) {
        logScriptNote("nimbus script: '%s' holds no statement", file.c_str());
        return nullptr;
    }
    return &_cache.find(file)->second;
}

bool NBScriptCompiler::convert(const NBConcreteTree& tree, const std::string& file) {
    const NBConcreteNodeList& nodes = tree.nodes();
    if (nodes.empty()) {
        return false;
    }
    // Sized once, as the lists below are: every top-level parse node gives one syntax node.
    NBAbstractNodeList converted;
    converted.reserve(nodes.size());
    _file = NBScriptPath::intern(file);
    _current = nullptr;
    _into = &converted;
    visitList(nodes);
    _into = nullptr;
    _cache.insert_or_assign(file, std::move(converted));
    return true;
}

void NBScriptCompiler::visitList(const NBConcreteNodeList& nodes) {
    for (const NBConcreteNode* node : nodes) {
        convertToAST(*node);
    }
}

void NBScriptCompiler::convertToAST(const NBConcreteNode& node) {
    if (node.children.empty()) {
        // Most nodes are atoms: they take the short way, without the frame the statements need.
        append(makeAtom(node, _file, _current));
        return;
    }
    convertStatement(node);
}

void NBScriptCompiler::convertStatement(const NBConcreteNode& node) {
    NBAbstractNode* const outer = _current;
    NBAbstractNodeList* const outerList = _into;
    if (isObject(node)) {
        auto object = makeNode<NBObjectAbstractNode>(node, _file, outer);
        object->cls = node.token;
        const NBConcreteNodeList& children = node.children;
        const NBConcreteNode& block = *children[children.size() - 2];
        size_t i = 0;
        if (children[0]->type == NodeType::WORD) {
            object->name = children[0]->token;
            i = 1;
        }
        // The words before the brace; a colon becomes the atom ":" (the names after it are not kept).
        // The lists are sized once: the kept tree is read for the whole run and never grows.
        object->values.reserve(children.size() - 2 - i);
        for (; i < children.size() && children[i]->type != NodeType::LBRACE; ++i) {
            object->values.push_back(makeAtom(*children[i], _file, object.get()));
        }
        object->children.reserve(block.children.size());
        _current = object.get();
        _into = &object->children;
        visitList(block.children);
        _current = outer;
        _into = outerList;
        append(std::move(object));
        return;
    }
    // Any other statement, and one whose block was never closed (its "{" becomes a property too).
    auto property = makeNode<NBPropertyAbstractNode>(node, _file, outer);
    property->name = node.token;
    property->values.reserve(node.children.size());
    _current = property.get();
    _into = &property->values;
    visitList(node.children);
    _current = outer;
    _into = outerList;
    append(std::move(property));
}

void NBScriptCompiler::releaseBuffers() {
    FileBuffer().swap(_text);
    NBScriptTokenList().swap(_tokens);
}

void NBScriptCompiler::dropCachedFile(const std::string& file) {
    _cache.erase(file);
}

} // namespace tessel
