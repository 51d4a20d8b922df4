// Every layout of the contract that the bundle holds: it verifies, each node the code looks up is there
// under its parent with its class, texts can show, image references resolve, scroll views scroll the
// way the code expects, and an animated node has its own action tag and key frames.
#include <gtest/gtest.h>

#include <flatbuffers/flatbuffers.h>

#include <set>

#include "BundleContract.h"
#include "editor-support/mosaic/lyt_generated.h"

namespace tessel::test {
namespace {

namespace fb = mosaic::lyt;

// A string field left out of a flatbuffer reads as a null pointer; here it becomes an empty
// string, so callers compare text without a null check.
std::string str(const flatbuffers::String* s) {
    return s == nullptr ? std::string() : s->str();
}

// What the checks need of one node. The two pointers lead into the bytes held by the LytFile that
// made the node, so a node must not be used after that file is gone. The children are full paths,
// in file order.
struct LytNode {
    std::string cls;
    std::string custom;
    const fb::NodeOptions* common = nullptr;
    const fb::OptionsData* data = nullptr;
    std::vector<std::string> children;
};

// The cast alone proves nothing about the bytes. Verify then checks them as table T, with every
// offset inside the buffer, and only a table that passes is handed out; null stands for both a
// missing and a malformed one.
template <class T> const T* typed(const fb::OptionsData* data, flatbuffers::Verifier& verifier) {
    const T* t = reinterpret_cast<const T*>(data);
    return t != nullptr && t->Verify(verifier) ? t : nullptr;
}

// The options table read as its class's table (the options are untyped in the file); the common options
// or null when the table does not verify as that class's.
const fb::NodeOptions* commonOptions(const std::string& c, const fb::OptionsData* d,
                                     flatbuffers::Verifier& v) {
    // A plain node's options are the common table itself, while the classes below keep it in a
    // field of their own table.
    if (c == "Node") {
        return typed<fb::NodeOptions>(d, v);
    }
// Each use becomes one branch that returns, so at most one table type is tried for a class.
// "Button", for example, is verified as ButtonOptions and answers with its widgetOptions. A class
// without a branch here ends at the null below, and walk then refuses the file, so a new class
// needs its line in this list.
#define TS_OPTIONS(NAME, TABLE, FIELD)                                                                       \
    if (c == NAME) {                                                                                         \
        const auto* o = typed<fb::TABLE>(d, v);                                                              \
        return o ? o->FIELD() : nullptr;                                                                     \
    }
    TS_OPTIONS("Sprite", SpriteOptions, nodeOptions)
    TS_OPTIONS("Button", ButtonOptions, widgetOptions)
    TS_OPTIONS("ImageView", ImageViewOptions, widgetOptions)
    TS_OPTIONS("Text", TextOptions, widgetOptions)
    TS_OPTIONS("TextAtlas", TextAtlasOptions, widgetOptions)
    TS_OPTIONS("TextField", TextFieldOptions, widgetOptions)
    TS_OPTIONS("LoadingBar", LoadingBarOptions, widgetOptions)
    TS_OPTIONS("Layout", LayoutOptions, widgetOptions)
    TS_OPTIONS("ScrollView", ScrollViewOptions, widgetOptions)
    TS_OPTIONS("ListView", ListViewOptions, widgetOptions)
    TS_OPTIONS("PageView", PageViewOptions, widgetOptions)
#undef TS_OPTIONS
    return nullptr;
}

// Whether a node of the file's class serves where the code expects the contract's class.
bool classFits(const std::string& wanted, const LytNode& n) {
    // Any class will do where the code asks for no more than a node.
    if (wanted == "Node") {
        return true;
    }
    // The class name alone is not enough for a button: the custom class must be GameButton as
    // well.
    if (wanted == "Button") {
        return n.cls == "Button" && n.custom == "GameButton";
    }
    if (wanted == "Atlas") {
        return n.cls == "TextAtlas";
    }
    if (wanted == "Bar") {
        return n.cls == "LoadingBar";
    }
    // A list view serves as a scroll view, but a contract that asks for "ListView" falls to the
    // exact comparison at the end and does not accept a plain scroll view.
    if (wanted == "ScrollView") {
        return n.cls == "ScrollView" || n.cls == "ListView";
    }
    if (wanted == "Layout") {
        return n.cls == "Layout" || n.cls == "ScrollView" || n.cls == "ListView" || n.cls == "PageView";
    }
    // Other names, such as "Text" or "Sprite", must match exactly.
    return n.cls == wanted;
}

// Holds the bytes of one layout file and an index of its nodes by path. The verifier, the file
// pointer and the pointers in the nodes all lead into those bytes, so the object has to stay in
// place for as long as any of them is used.
class LytFile {
public:
    explicit LytFile(const std::string& bytes)
        : _bytes(bytes), _verifier(reinterpret_cast<const uint8_t*>(_bytes.data()), _bytes.size()) {}

    // The whole buffer is verified before the root is read, because the accessors follow offsets
    // without checking them. The null argument means that no file identifier is asked for. After a
    // false result the nodes may be missing or incomplete, so callers must stop there.
    bool load() {
        if (!_verifier.VerifyBuffer<fb::LayoutFile>(nullptr)) {
            return false;
        }
        file = fb::GetLayoutFile(_bytes.data());
        return file->nodeTree() != nullptr && walk(file->nodeTree(), "");
    }

    // Stays null until the buffer has passed the verifier.
    const fb::LayoutFile* file = nullptr;
    std::map<std::string, LytNode> nodes; // by path from the root; the root is ""

private:
    // Goes down the tree depth first and enters each node after its children. A child "panel" of
    // the root gets the path "panel", and a child "icon" below that gets "panel/icon". The first
    // node without valid options ends the whole walk with false.
    bool walk(const fb::NodeTree* t, const std::string& path) {
        LytNode n;
        n.cls = str(t->classname());
        n.custom = str(t->customClassName());
        n.data = t->options() ? t->options()->data() : nullptr;
        n.common = n.data ? commonOptions(n.cls, n.data, _verifier) : nullptr;
        EXPECT_NE(n.common, nullptr) << "node '" << path << "' of class " << n.cls << " has no valid options";
        // The expectation above only records the failure; this return keeps a node with null
        // options out of the index, so later checks can read common and data without asking.
        if (n.common == nullptr) {
            return false;
        }
        if (t->children()) {
            for (const fb::NodeTree* child : *t->children()) {
                // The name lies in the common options, so the child's options must be verified
                // here, before its path can be built and looked up.
                const fb::NodeOptions* o =
                    child->options() && child->options()->data()
                        ? commonOptions(str(child->classname()), child->options()->data(), _verifier)
                        : nullptr;
                const std::string name = o ? str(o->name()) : std::string();
                const std::string childPath = path.empty() ? name : path + "/" + name;
                // Noted before the test for a repeated name, so two siblings with the same name
                // count as two children although the index holds one node for them. The least
                // number of roads is checked against this count.
                n.children.push_back(childPath);
                // The first child of a name is the one a lookup by name finds.
                if (nodes.count(childPath) == 0 && !walk(child, childPath)) {
                    return false;
                }
            }
        }
        // The node is moved into the map only now, since the loop above was still adding to its
        // children.
        nodes.emplace(path, std::move(n));
        return true;
    }

    // Must be declared before the verifier: members are built in the order of declaration, and the
    // verifier takes the address and size of these bytes.
    std::string _bytes;
    flatbuffers::Verifier _verifier;
};

// Every image reference of a node: frames must be in a sheet the file lists, files must be in the bundle.
std::vector<const fb::ResourceReference*> imageReferences(const LytNode& n) {
    // The casts below rely on load, which has already verified the data as the table of the node's
    // class. The list may hold null for a reference that the file leaves out; the caller handles
    // that.
    const auto* d = n.data;
    if (n.cls == "Sprite") {
        return {reinterpret_cast<const fb::SpriteOptions*>(d)->fileData()};
    }
    if (n.cls == "Button") {
        const auto* o = reinterpret_cast<const fb::ButtonOptions*>(d);
        return {o->normalData(), o->pressedData(), o->disabledData()};
    }
    if (n.cls == "ImageView") {
        return {reinterpret_cast<const fb::ImageViewOptions*>(d)->fileNameData()};
    }
    if (n.cls == "TextAtlas") {
        return {reinterpret_cast<const fb::TextAtlasOptions*>(d)->charMapFileData()};
    }
    if (n.cls == "LoadingBar") {
        return {reinterpret_cast<const fb::LoadingBarOptions*>(d)->textureData()};
    }
    if (n.cls == "Layout") {
        return {reinterpret_cast<const fb::LayoutOptions*>(d)->backGroundImageData()};
    }
    return {};
}

void checkNodeContent(const std::string& file, const LytFile& lyt, const std::string& path, const LytNode& n,
                      const rapidjson::Value& charMaps) {
    SCOPED_TRACE(file + ": node '" + path + "'");
    // The sheets the layout file itself lists, against which each frame's sheet is checked.
    std::set<std::string> sheets;
    if (lyt.file->textures()) {
        for (const auto* t : *lyt.file->textures()) {
            sheets.insert(t->str());
        }
    }
    for (const fb::ResourceReference* ref : imageReferences(n)) {
        const std::string image = ref ? str(ref->path()) : std::string();
        // An image that is not set is allowed, as for a button with no picture for its disabled
        // state.
        if (image.empty()) {
            continue;
        }
        // A frame has to agree in three places: the frame index knows it, the reference names the
        // same sheet as the index, and the layout lists that sheet among its textures.
        if (ref->resourceType() == 1) {
            auto it = frameSheets().find(image);
            // Has to be an ASSERT, as the lines after it read through the iterator. It leaves only
            // this node's check; checkLayout goes on with the next node.
            ASSERT_NE(it, frameSheets().end()) << "frame '" << image << "' is in no sheet";
            EXPECT_EQ(str(ref->plist()), it->second);
            EXPECT_TRUE(sheets.count(it->second))
                << "sheet " << it->second << " is not in the file's textures";
        } else {
            EXPECT_TRUE(inBundle(image)) << "file '" << image << "'";
        }
    }
    if (n.cls == "Text") {
        const auto* o = reinterpret_cast<const fb::TextOptions*>(n.data);
        // An empty text draws nothing, so its size and font are not looked at.
        if (!str(o->text()).empty()) {
            EXPECT_GT(o->fontSize(), 0);
            // The font resource goes before the font name. Either must be the path of a file in
            // the bundle; with neither, the path is empty and names the bundle folder itself,
            // which is not a regular file, so the check fails.
            const std::string font = o->fontResource() ? str(o->fontResource()->path()) : str(o->fontName());
            EXPECT_TRUE(inBundle(font)) << "font '" << font << "'";
        }
    } else if (n.cls == "Button") {
        const auto* o = reinterpret_cast<const fb::ButtonOptions*>(n.data);
        EXPECT_TRUE(str(o->text()).empty() || o->fontSize() > 0);
    } else if (n.cls == "TextAtlas") {
        const auto* o = reinterpret_cast<const fb::TextAtlasOptions*>(n.data);
        const std::string map = o->charMapFileData() ? str(o->charMapFileData()->path()) : std::string();
        for (const JsonMember& entry : members(charMaps)) {
            for (const std::string& name : expandNames(entry.name.c_str())) {
                // The cell size is compared for a map that charMaps names, directly or through a
                // range; "cell" holds the width first, then the height.
                if (name == map) {
                    EXPECT_EQ(o->itemWidth(), (*entry.value)["cell"][0].GetInt()) << map;
                    EXPECT_EQ(o->itemHeight(), (*entry.value)["cell"][1].GetInt()) << map;
                }
            }
        }
    }
}

// The two classes store their direction differently, a list view as a word and a scroll view as a
// number, of which 1 and 3 count as vertical here. Any other class does not scroll.
bool scrollsVertically(const LytNode& n) {
    if (n.cls == "ListView") {
        return str(reinterpret_cast<const fb::ListViewOptions*>(n.data)->directionType()) == "Vertical";
    }
    if (n.cls == "ScrollView") {
        const int d = reinterpret_cast<const fb::ScrollViewOptions*>(n.data)->direction();
        return d == 1 || d == 3;
    }
    return false;
}

// Loads one layout, holds it against each contract entry that names it, then checks the content of
// all its nodes. A failed ASSERT in this function returns from it at once, so the entries and node
// checks still to come are skipped, while the test goes on with the next file.
void checkLayout(const std::string& file, const std::vector<const rapidjson::Value*>& entries,
                 const rapidjson::Value& charMaps) {
    SCOPED_TRACE(file);
    LytFile lyt(readFileText(bundleRoot() / file));
    ASSERT_TRUE(lyt.load()) << "the file does not pass the verifier or a node's options do not verify";
    for (const rapidjson::Value* entry : entries) {
        const rapidjson::Value& e = *entry;
        if (e.HasMember("root")) {
            EXPECT_EQ(str(lyt.nodes.at("").common->name()), e["root"].GetString());
        }
        // Each entry must have "nodes", which is read without asking first; the other keys are
        // optional.
        for (const JsonMember& node : members(e["nodes"])) {
            for (const std::string& path : expandNames(node.name.c_str())) {
                auto it = lyt.nodes.find(path);
                if (it == lyt.nodes.end()) {
                    ADD_FAILURE() << "no node '" << path << "'";
                    // Goes on after a missing node, so that one run names them all.
                    continue;
                }
                EXPECT_TRUE(classFits(node.value->GetString(), it->second))
                    << "node '" << path << "' is " << it->second.cls << "/" << it->second.custom << ", not "
                    << node.value->GetString();
            }
        }
        if (e.HasMember("hidden")) {
            for (const auto& pattern : e["hidden"].GetArray()) {
                for (const std::string& path : expandNames(pattern.GetString())) {
                    // A missing node fails here too. The flag is the node's own: a visible node
                    // under a hidden parent does not count as hidden.
                    auto it = lyt.nodes.find(path);
                    EXPECT_TRUE(it != lyt.nodes.end() && !it->second.common->visible())
                        << path << " is not hidden";
                }
            }
        }
        if (e.HasMember("vertical")) {
            for (const auto& path : e["vertical"].GetArray()) {
                // These paths are taken as they stand, without expanding ranges, unlike those of
                // the other lists.
                auto it = lyt.nodes.find(path.GetString());
                EXPECT_TRUE(it != lyt.nodes.end() && scrollsVertically(it->second))
                    << path.GetString() << " does not scroll vertically";
            }
        }
        if (e.HasMember("formats")) {
            for (const JsonMember& format : members(e["formats"])) {
                for (const std::string& path : expandNames(format.name.c_str())) {
                    auto it = lyt.nodes.find(path);
                    // The class must be certain before the cast below, as the data was verified as
                    // the table of the node's own class.
                    ASSERT_TRUE(it != lyt.nodes.end() && it->second.cls == "Text") << path;
                    const auto* o = reinterpret_cast<const fb::TextOptions*>(it->second.data);
                    // Only the conversions and their order must agree, not the wording or the
                    // widths: "Lv %02d" matches "%d", but "%d/%d" does not, since it gives "dd"
                    // against "d".
                    EXPECT_EQ(printfConversions(str(o->text())), printfConversions(format.value->GetString()))
                        << path << ": \"" << str(o->text()) << "\"";
                }
            }
        }
        if (e.HasMember("roads")) {
            const auto it = lyt.nodes.find(e["roads"]["under"].GetString());
            ASSERT_NE(it, lyt.nodes.end());
            EXPECT_GE(int(it->second.children.size()), e["roads"]["least"].GetInt());
            for (const std::string& child : it->second.children) {
                int a = -1, b = -1;
                // Cuts the path to its last part: "map/roads/3-17" gives "3-17". Without a slash
                // rfind returns npos, and adding 1 wraps to 0, which keeps the whole name.
                const std::string name = child.substr(child.rfind('/') + 1);
                // Both numbers must be read and lie in range: "12-80" passes, while "12-81" and
                // "12" fail.
                EXPECT_TRUE(std::sscanf(name.c_str(), "%d-%d", &a, &b) == 2 && a >= 0 && a <= 80 && b >= 0 &&
                            b <= 80)
                    << "road '" << name << "' does not join two positions 0..80";
            }
        }
        if (e.HasMember("timeline")) {
            const fb::TimelineAction* action = lyt.file->action();
            ASSERT_NE(action, nullptr);
            EXPECT_GT(action->speed(), 0.0f);
            // Collects the tags of this entry's animated nodes to find one used twice. A timeline
            // names its node by tag alone, so a shared tag would leave open which node it moves.
            std::set<int> tags;
            for (const auto& pattern : e["timeline"]["animated"].GetArray()) {
                for (const std::string& path : expandNames(pattern.GetString())) {
                    SCOPED_TRACE(path);
                    ASSERT_TRUE(lyt.nodes.count(path));
                    const int tag = lyt.nodes.at(path).common->actionTag();
                    EXPECT_NE(tag, 0);
                    EXPECT_TRUE(tags.insert(tag).second) << "action tag " << tag << " is shared";
                    int lastFrame = -1;
                    bool tracked = false;
                    for (const fb::PropertyTimeline* t : *action->timelines()) {
                        // Timelines of other nodes, and those without a frame list, do not count
                        // as a track of this node.
                        if (t->actionTag() != tag || t->frames() == nullptr) {
                            continue;
                        }
                        tracked = true;
                        for (const fb::KeyFrameEntry* k : *t->frames()) {
                            const int index = k->pointFrame()  ? k->pointFrame()->frameIndex()
                                              : k->boolFrame() ? k->boolFrame()->frameIndex()
                                                               : lastFrame;
                            EXPECT_GE(index, lastFrame) << "key frames out of order";
                            lastFrame = index;
                        }
                    }
                    EXPECT_TRUE(tracked);
                    EXPECT_GE(lastFrame, e["timeline"]["throughFrame"].GetInt());
                }
            }
        }
    }
    // Covers each indexed node of the file, whether the contract names it or not.
    for (const auto& [path, node] : lyt.nodes) {
        checkNodeContent(file, lyt, path, node, charMaps);
    }
}

TEST(LayoutContract, EveryLayoutOfTheBundleHoldsTheNodesTheCodeLooksUp) {
    // Both documents must live to the end of the test, because the map below keeps pointers to
    // their values.
    const rapidjson::Document contract = readContract("layouts.json");
    const rapidjson::Document assets = readContract("assets.json");
    // One file may have several entries (shared nodes, then a file's own).
    std::map<std::string, std::vector<const rapidjson::Value*>> files;
    for (const JsonMember& entry : members(contract)) {
        for (const std::string& file : expandNames(entry.name.c_str())) {
            files[file].push_back(entry.value);
        }
    }
    ContractCoverage coverage("layouts");
    for (const auto& [file, entries] : files) {
        if (!inBundle(file)) {
            // A layout that is not built yet is only reported, not failed, so the test can run
            // while the content grows.
            coverage.missing(file);
            continue;
        }
        coverage.present();
        checkLayout(file, entries, assets["charMaps"]);
    }
    // The other way round: a layout the code never opens is a misspelt name.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(bundleRoot())) {
        if (entry.path().extension() == ".lyt") {
            // The contract names layouts relative to the bundle folder, so the path found on disk
            // is brought to that form before the lookup.
            const std::string rel = std::filesystem::relative(entry.path(), bundleRoot()).string();
            EXPECT_TRUE(files.count(rel)) << rel << " is a layout the code does not open";
        }
    }
}

} // namespace
} // namespace tessel::test
