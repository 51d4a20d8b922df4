// Checks a layout file's bytes before anything walks them: the schema's own verifier for the root and the
// node tree, then each node's options table as the table its reader reads, found by reader name. A file
// that passes can be walked in place without reading outside its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include <flatbuffers/flatbuffers.h>

namespace mosaic {

namespace lyt {
struct NodeTree;
}

class LytVerifier {
public:
    /// Checks one options table (never null) as the reader's own table; false when it does not verify.
    using VerifyOptions = bool (*)(flatbuffers::Verifier& verifier, const flatbuffers::Table* options);

    /// Nodes nested deeper than this make the file fail: the walks that build nodes recurse per level.
    static constexpr int kMaxNodeDepth = 64;
    /// Tables a file may hold, counting every visit: bounds files that share subtrees many times over.
    static constexpr unsigned kMaxTables = 1u << 18;

    /// The registry, made on first use and never destroyed. Main thread only.
    static LytVerifier* getInstance();

    /// Registers the check of the options table read by the reader of that name; a name already present
    /// keeps its first check. The loader's reader tables register one beside each factory name.
    void registerOptions(const std::string& readerName, VerifyOptions verify);
    /// The check registered under the reader name, or null.
    VerifyOptions find(const std::string& readerName) const;

    /// True when the bytes are a layout file whose tables all stay inside them. Options of a class with no
    /// registered check are not looked at: the loader builds no node from them. On failure the reason
    /// goes to outReason (when given).
    bool verifyLayoutFile(const uint8_t* bytes, size_t size, std::string* outReason) const;

    /// The reader a node tree entry goes to: the custom class name when set, the old widget names mapped,
    /// followed by "Reader"; "ProjectNode" goes to "ProjectNodeReader" whatever its custom class name.
    static std::string readerNameFor(const lyt::NodeTree* node);
    /// The class name with the editor's old widget names replaced ("Panel" is "Layout", ...).
    static std::string mapLegacyClassName(const std::string& name);

    /// Checks an options table as the generated table type T: the usual registered check.
    template <class T>
    static bool verifyAs(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) {
        return verifier.VerifyTable(reinterpret_cast<const T*>(options));
    }

    LytVerifier(const LytVerifier&) = delete;
    LytVerifier& operator=(const LytVerifier&) = delete;

private:
    LytVerifier() = default;

    bool verifyNode(flatbuffers::Verifier& verifier, const lyt::NodeTree* node, int depth,
                    std::string* outReason) const;

    std::unordered_map<std::string, VerifyOptions> _checks;
};

} // namespace mosaic
