#include "nimbus/script/NBScriptCompiler.h"

#include <string_view>

#include "base/Data.h"
#include "nimbus/script/NBScriptConfig.h"
#include "nimbus/script/NBScriptLexer.h"
#include "nimbus/script/NBScriptLog.h"
#include "nimbus/script/ScriptParser.h"
#include "platform/FileUtils.h"

namespace tessel {

namespace {

using NodeType = NBConcreteNodeType;

// A statement with a brace block that was closed: "{" then "}" as its last two children.
bool isObject(const NBConcreteNode& node) {
    const NBConcreteNodeList& children = node.children;
    return children.size() >= 2 && children.back()->type == NodeType::RBRACE &&
           children[children.size() - 2]->type == NodeType::LBRACE;
}

template <class Node> std::unique_ptr<Node> makeNode(const NBConcreteNode& from, NBAbstractNode* parent) {
    auto node = std::make_unique<Node>();
    node->file = from.file;
    node->line = from.line;
    node->parent = parent;
    return node;
}

std::unique_ptr<NBAtomAbstractNode> makeAtom(const NBConcreteNode& from, NBAbstractNode* parent) {
    auto atom = makeNode<NBAtomAbstractNode>(from, parent);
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
    const Data data = files->getDataFromFile(file);
    if (data.isNull()) {
        if (!files->isFileExist(file)) {
            logScriptNote("nimbus script: '%s' not found", file.c_str());
        } else {
            logScriptNote("nimbus script: '%s' is empty or cannot be read", file.c_str());
        }
        return nullptr;
    }
    const size_t size = static_cast<size_t>(data.getSize());
    if (size > kNBScriptMaxFileBytes) {
        logScriptNote("nimbus script: '%s' is %zu bytes, above the %zu a script may have; not compiled",
                      file.c_str(), size, kNBScriptMaxFileBytes);
        return nullptr;
    }

    NBConcreteNodeList parsed;
    {
        NBScriptTokenList tokens;
        NBScriptLexer().openLexer(std::string_view(reinterpret_cast<const char*>(data.getBytes()), size),
                                  file, &tokens);
        ScriptParser().parse(tokens, &parsed);
        if (!convert(parsed, file)) {
            logScriptNote("nimbus script: '%s' holds no statement", file.c_str());
            return nullptr;
        }
    }
    return &_cache.find(file)->second;
}

bool NBScriptCompiler::convert(const NBConcreteNodeList& nodes, const std::string& file) {
    if (nodes.empty()) {
        return false;
    }
    NBAbstractNodeList converted;
    _current = nullptr;
    _nodes = &converted;
    visitList(nodes);
    _nodes = nullptr;
    _cache.insert_or_assign(file, std::move(converted));
    return true;
}

void NBScriptCompiler::visitList(const NBConcreteNodeList& nodes) {
    for (const std::unique_ptr<NBConcreteNode>& node : nodes) {
        convertToAST(*node);
    }
}

void NBScriptCompiler::convertToAST(const NBConcreteNode& node) {
    if (node.children.empty()) {
        append(makeAtom(node, _current));
        return;
    }
    NBAbstractNode* const outer = _current;
    if (isObject(node)) {
        auto object = makeNode<NBObjectAbstractNode>(node, outer);
        object->cls = node.token;
        const NBConcreteNodeList& children = node.children;
        size_t i = 0;
        if (children[0]->type == NodeType::WORD) {
            object->name = children[0]->token;
            i = 1;
        }
        // The words before the brace; a colon becomes the atom ":" (the names after it are not kept).
        for (; i < children.size() && children[i]->type != NodeType::LBRACE; ++i) {
            object->values.push_back(makeAtom(*children[i], object.get()));
        }
        _current = object.get();
        visitList(children[children.size() - 2]->children);
        _current = outer;
        append(std::move(object));
        return;
    }
    // Any other statement, and one whose block was never closed (its "{" becomes a property too).
    auto property = makeNode<NBPropertyAbstractNode>(node, outer);
    property->name = node.token;
    _current = property.get();
    visitList(node.children);
    _current = outer;
    append(std::move(property));
}

void NBScriptCompiler::append(std::unique_ptr<NBAbstractNode> node) {
    if (!_current) {
        _nodes->push_back(std::move(node));
    } else if (_current->type == NBAbstractNodeType::PROPERTY) {
        static_cast<NBPropertyAbstractNode*>(_current)->values.push_back(std::move(node));
    } else {
        static_cast<NBObjectAbstractNode*>(_current)->children.push_back(std::move(node));
    }
}

void NBScriptCompiler::dropCachedFile(const std::string& file) {
    _cache.erase(file);
}

} // namespace tessel
