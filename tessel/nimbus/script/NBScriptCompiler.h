// Turns a script file into its syntax tree (lexer, parser, conversion) and keeps the tree for the rest
// of the run, keyed by the path, so a file is read and compiled once however often it is used.
#pragma once

#include <map>
#include <string>

#include "nimbus/script/NBAbstractNode.h"
#include "nimbus/script/NBConcreteNode.h"
#include "nimbus/script/NBScriptToken.h"
#include "platform/FileBuffer.h"

namespace tessel {

class NBScriptCompiler {
public:
    /// The compiler of the program, made on first use (safe against two first uses at once) and
    /// destroyed at exit with every tree it keeps.
    static NBScriptCompiler* Instance();

    NBScriptCompiler() = default;
    virtual ~NBScriptCompiler();

    NBScriptCompiler(const NBScriptCompiler&) = delete;
    NBScriptCompiler& operator=(const NBScriptCompiler&) = delete;

    /// The top-level nodes of the script at `file` (owned by the compiler, alive until it is destroyed),
    /// or null when the file is missing, unreadable, empty, above kNBScriptMaxFileBytes or holds no
    /// statement; such a file is not kept and is read again by the next call. `outCompiledNow` is set
    /// to true when this call read the file, false when the nodes were kept from an earlier call.
    /// Main thread.
    NBAbstractNodeList* compile(const std::string& file, bool* outCompiledNow);

    /// Converts a parse result and keeps the new nodes under `file`, replacing what was kept there.
    /// False, with nothing kept, when the parse result is empty.
    bool convert(const NBConcreteTree& tree, const std::string& file);

    /// Converts one parse node with everything under it and appends the result to the current parent
    /// (the output list at the top level). Only during convert.
    void convertToAST(const NBConcreteNode& node);

    /// convertToAST for every node of the list in order. Only during convert.
    void visitList(const NBConcreteNodeList& nodes);

    /// For tests and fuzzing only: forgets the tree of `file`, so that the next compile reads it again.
    /// The nodes are deleted, so nothing may point at them any longer.
    void dropCachedFile(const std::string& file);

private:
    /// convertToAST for a node with children: an object or a property.
    void convertStatement(const NBConcreteNode& node);
    void append(std::unique_ptr<NBAbstractNode>&& node) { _into->push_back(std::move(node)); }
    void releaseBuffers();

    std::map<std::string, NBAbstractNodeList> _cache;
    NBScriptPath _file;
    FileBuffer _text;
    NBScriptTokenList _tokens;
    NBAbstractNode* _current = nullptr;
    /// Where new nodes go: the output list, an object's children or a property's values. Kept beside
    /// `_current` so that appending needs no look at the parent's kind.
    NBAbstractNodeList* _into = nullptr;
};

} // namespace tessel
