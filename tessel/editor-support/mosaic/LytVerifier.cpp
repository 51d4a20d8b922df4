/*
 * Decides whether a layout file's bytes can be walked. verifyLayoutFile checks the size, then the
 * generated schema, and then hands the node tree to verifyNode, which recurses through the
 * children. The schema does not say which table a node's options really are, so each node's reader
 * name is worked out and the check registered under it is run. Registration therefore has to come
 * before verification, since a name without a check is passed over.
 */
#include "editor-support/mosaic/LytVerifier.h"

#include "base/TextJoin.h"
#include "editor-support/mosaic/LytValues.h"
#include "editor-support/mosaic/lyt_generated.h"

namespace mosaic {

namespace {

void setReason(std::string* outReason, std::string reason) {
    if (outReason) {
        *outReason = std::move(reason);
    }
}

} // namespace

LytVerifier* LytVerifier::getInstance() {
    static LytVerifier* s_instance = new LytVerifier();
    return s_instance;
}

void LytVerifier::registerOptions(const std::string& readerName, VerifyOptions verify) {
    // A null check is not stored, so it cannot take the name and block a real one registered
    // later.
    if (verify) {
        _checks.emplace(readerName, verify);
    }
}

LytVerifier::VerifyOptions LytVerifier::find(const std::string& readerName) const {
    const auto it = _checks.find(readerName);
    return it == _checks.end() ? nullptr : it->second;
}

std::string LytVerifier::mapLegacyClassName(const std::string& name) {
    if (name == "Panel") {
        return "Layout";
    }
    if (name == "TextArea" || name == "Label") {
        return "Text";
    }
    if (name == "TextButton") {
        return "Button";
    }
    if (name == "LabelAtlas") {
        return "TextAtlas";
    }
    if (name == "LabelBMFont") {
        return "TextBMFont";
    }
    return name;
}

// The node must not be null. "Panel" with no custom name gives "LayoutReader"; a custom name
// "LabelAtlas" gives "TextAtlasReader" whatever the class name. The result must match the reader
// the loader picks, or a table would be checked as one type and read as another.
std::string LytVerifier::readerNameFor(const lyt::NodeTree* node) {
    const std::string className = textOf(node->classname());
    // These two are matched before the custom class name is looked at: the loader builds them itself.
    if (className == "ProjectNode") {
        return "ProjectNodeReader";
    }
    if (className == "SimpleAudio") {
        return "ComAudioReader";
    }
    const std::string custom = textOf(node->customClassName());
    return mapLegacyClassName(custom.empty() ? className : custom) + "Reader";
}

bool LytVerifier::verifyLayoutFile(const uint8_t* bytes, size_t size, std::string* outReason) const {
    // Reading the root needs at least one whole offset at the start of the buffer.
    if (!bytes || size < sizeof(flatbuffers::uoffset_t)) {
        setReason(outReason, tessel::joinText("file of ", size, " bytes holds no root table"));
        return false;
    }
    // Tested here because the flatbuffers verifier only asserts on an oversized buffer, which
    // would not give the caller a reason.
    if (size >= FLATBUFFERS_MAX_BUFFER_SIZE) {
        setReason(outReason, tessel::joinText("file of ", size, " bytes is larger than a layout can be"));
        return false;
    }
    flatbuffers::Verifier::Options options;
    // A node level is three tables deep (node, options, data) plus the children vector.
    options.max_depth = kMaxNodeDepth * 3 + 8;
    options.max_tables = kMaxTables;
    flatbuffers::Verifier verifier(bytes, size, options);
    // Null means that no file identifier is asked for. The accessors below may be used only once
    // this has passed.
    if (!verifier.VerifyBuffer<lyt::LayoutFile>(nullptr)) {
        setReason(outReason, "tables or offsets outside the file");
        return false;
    }
    const auto* root = flatbuffers::GetRoot<lyt::LayoutFile>(bytes);
    // A file without a node tree passes. The root node counts as level 1, so level 64 is the
    // deepest accepted.
    return !root->nodeTree() || verifyNode(verifier, root->nodeTree(), 1, outReason);
}

bool LytVerifier::verifyNode(flatbuffers::Verifier& verifier, const lyt::NodeTree* node, int depth,
                             std::string* outReason) const {
    if (depth > kMaxNodeDepth) {
        setReason(outReason, tessel::joinText("nodes nested deeper than ", kMaxNodeDepth, " levels"));
        return false;
    }
    const lyt::OptionsData* data = node->options() ? node->options()->data() : nullptr;
    if (data) {
        const std::string readerName = readerNameFor(node);
        const VerifyOptions check = find(readerName);
        // The same verifier goes down the whole tree, so options tables add to the count that
        // kMaxTables limits.
        if (check && !check(verifier, reinterpret_cast<const flatbuffers::Table*>(data))) {
            setReason(outReason, tessel::joinText("options of a '", textOf(node->classname()),
                                                  "' node are not a valid ", readerName, " table"));
            return false;
        }
    }
    if (const auto* children = node->children()) {
        for (const lyt::NodeTree* child : *children) {
            // Null children are skipped. The first failure ends the walk, and its reason is the
            // one reported.
            if (child && !verifyNode(verifier, child, depth + 1, outReason)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace mosaic
