// Builds node trees from the editor's binary layout files: every node is made by the reader that the
// object factory holds under the node's class name followed by "Reader"; nested layout files
// ("ProjectNode") are loaded in place. Files are verified before they are walked.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include <rapidjson/document.h>

#include "base/Data.h"
#include "base/ObjectFactory.h"
#include "base/RefVector.h"
#include "editor-support/mosaic/LytVerifier.h"

namespace mosaic::lyt {
struct NodeTree;
}

namespace tessel {

class Component;
class Node;
namespace ui {
class Widget;
}

class LytLoader {
public:
    /// Called once for every child node a walk builds (not for the root of a file); may be empty.
    using NodeLoadCallback = std::function<void(Node*)>;

    /// Builds one node of a JSON layout from its options object (a null value when it has none).
    using NodeLoader = std::function<Node*(const rapidjson::Value& options)>;
    /// Builds one component of a JSON layout from its component object.
    using ComponentLoader = std::function<Component*(const rapidjson::Value& component)>;

    /// Nested layout files deeper than this are not loaded: an empty node stands in their place.
    static constexpr int kMaxNestedFiles = 16;
    /// Node objects of a JSON layout nested deeper than this are left out (as lyt files limit theirs).
    static constexpr int kMaxJsonNodeDepth = 64;

    /// The shared loader, made on first use and kept for the whole run. Main thread only.
    static LytLoader* getInstance();

    /// Registers the reader names with the object factory (and their options checks), so that they
    /// resolve in any process however the engine was linked.
    LytLoader();
    /// Releases the handler nodes still listed.
    ~LytLoader();

    /// The root of the layout named by fileName on the shared loader, chosen by the text after the last
    /// '.': "lyt" and the JSON layouts ("json", "ExportJson") are read; anything else gives null with a
    /// log line.
    static Node* createNode(const std::string& fileName);
    /// Loads a layout file on this loader. Null (logged with the file and the reason) when the file is
    /// missing, empty, fails verification or yields no root.
    Node* createNodeWithFlatBuffersFile(const std::string& fileName);
    Node* createNodeWithFlatBuffersFile(const std::string& fileName, const NodeLoadCallback& callback);
    /// The same reading, on this loader.
    Node* nodeWithFlatBuffersFile(const std::string& fileName, const NodeLoadCallback& callback);
    /// Builds the tree of layout bytes the caller has read (and keeps), always on the shared loader.
    Node* createNodeWithData(const Data& data, const NodeLoadCallback& callback);
    /// Builds one node and its subtree from a node tree of a verified file; null when the node cannot be
    /// built, in which case its children are not visited.
    Node* nodeWithFlatBuffers(const mosaic::lyt::NodeTree* nodeTree, const NodeLoadCallback& callback);

    /// Binds the callback the handler node supplies under callBackName to the widget: "Click", "Touch"
    /// or "Event" (exact). False, with the widget unchanged, when the handler is null or supplies no
    /// callbacks, the type is another text, or the handler has no callback of that name.
    bool bindCallback(const std::string& callBackName, const std::string& callBackType, ui::Widget* widget,
                      Node* handler);

    /// The nodes of the files being loaded that supply widget callbacks, in the order met; the last is
    /// the current one. Each file's load leaves the list as it found it.
    const RefVector<Node*>& getCallbackHandlers() const { return _callbackHandlers; }
    Node* getCurrentCallbackHandler() const { return _currentCallbackHandler; }

    /// One row of a table of readers: the name a layout's class maps to, the factory's creation function
    /// (null: the loader calls that reader itself) and the check of the reader's options table.
    struct ReaderEntry {
        const char* readerName;
        ObjectFactory::Instance create;
        mosaic::LytVerifier::VerifyOptions verify;
    };

    /// Registers a table of readers with the object factory and their options checks with the verifier;
    /// names already present keep their first entry. The one way readers are registered: the engine's
    /// own table below, and the table of each module that adds readers (the 3D readers:
    /// registerReaders3D in 3d/reader/Readers3D.h), called explicitly by a program that reads them.
    static void registerReaders(std::span<const ReaderEntry> readers);
    /// Registers the engine's own table of readers (done by the loader's constructor).
    static void registerEngineReaders();

    /// The class name with the editor's old widget names replaced ("Panel" is "Layout", ...), as the
    /// verifier maps it.
    static std::string mapLegacyClassName(const std::string& name);

    // --- JSON layouts -----------------------------------------------------------------------------------

    /// Fills the node and component loader tables; an entry already present is kept.
    void init();
    /// Loads a JSON layout: the file's folder becomes the folder of its resources (restored when the
    /// load was nested in another JSON load). Null when the file is missing, does not parse or yields no
    /// root node.
    Node* createNodeFromJson(const std::string& fileName);
    /// Reads the file and builds its nodes; the file is on the loading list meanwhile.
    Node* loadNodeWithFile(const std::string& fileName);
    /// Builds the nodes of a JSON layout text; null (logged) when it does not parse.
    Node* loadNodeWithContent(const std::string& content);
    /// One node object with its components and children; null when its class has no loader.
    Node* loadNode(const rapidjson::Value& json);
    /// One component object; null when its type has no loader.
    Component* loadComponent(const rapidjson::Value& json);
    /// The options every JSON node shares, in their fixed order. A node without "visible" is hidden.
    void applyNodeProperties(Node* node, const rapidjson::Value& options);
    /// The 18 class names that JSON layouts build as widgets.
    static bool isBuiltInWidgetClass(const std::string& name);

    const std::unordered_map<std::string, NodeLoader>& getNodeLoaders() const { return _nodeLoaders; }
    const std::unordered_map<std::string, ComponentLoader>& getComponentLoaders() const {
        return _componentLoaders;
    }
    /// The folder of the JSON layout being loaded (with its '/'), and its "tesselVersion".
    const std::string& getJsonFolder() const { return _jsonFolder; }
    const std::string& getEditorVersion() const { return _editorVersion; }

    LytLoader(const LytLoader&) = delete;
    LytLoader& operator=(const LytLoader&) = delete;

private:
    // Verifies and builds one file's bytes; name is what log lines call it.
    Node* loadBuffer(const unsigned char* bytes, size_t size, const std::string& name,
                     const NodeLoadCallback& callback);
    // Adds a built child: a page view takes panels as pages, a list view widgets as items, and neither
    // takes anything else; any other node takes every child.
    static void attachChild(Node* node, Node* child);
    // A plain node carrying the audio component of a "SimpleAudio" entry (without one when none is made).
    Node* loadAudioNode(const mosaic::lyt::NodeTree* nodeTree);
    Node* loadProjectNode(const mosaic::lyt::NodeTree* nodeTree, const NodeLoadCallback& callback);
    Node* loadReaderNode(const mosaic::lyt::NodeTree* nodeTree);
    // Binds a widget's named callback to the current handler, then makes the node current when it
    // supplies callbacks itself.
    void takeCallbacks(Node* node);
    // Drops the handlers listed after the first depth entries.
    void restoreCallbackHandlers(size_t depth);

    // The files being loaded, outermost first, across every loader and both file kinds: a nested file
    // already on it would load forever.
    static std::vector<std::string>& loadingFiles();
    // The innermost file being loaded, for log lines.
    static const std::string& currentFile();
    class LoadingFile {
    public:
        explicit LoadingFile(const std::string& name) { loadingFiles().push_back(name); }
        ~LoadingFile() { loadingFiles().pop_back(); }
        LoadingFile(const LoadingFile&) = delete;
        LoadingFile& operator=(const LoadingFile&) = delete;
    };
    // Whether a nested file may be loaded now; logs why not (already loading, or too deep).
    static bool mayNest(const std::string& fullPath, const std::string& fileName);

    Node* loadNodeAtDepth(const rapidjson::Value& json, int depth);
    // The loaders of the JSON tables.
    Node* loadPlainNode(const rapidjson::Value& options);
    Node* loadSubGraph(const rapidjson::Value& options);
    Node* loadSprite(const rapidjson::Value& options);
    Node* loadParticle(const rapidjson::Value& options);
    Node* loadTMXTiledMap(const rapidjson::Value& options);
    // Widgets through the widget-layout reader: a built-in class by its own reader, a game's class by
    // the reader of its type with its custom properties.
    Node* loadWidget(const rapidjson::Value& options);
    // An audio component configured from the component object alone: nothing is preloaded or played.
    Component* loadComAudio(const rapidjson::Value& component);
    // Attaches a built JSON child to its node by the node's kind.
    void attachJsonChild(Node* node, Node* child);

    RefVector<Node*> _callbackHandlers;
    Node* _currentCallbackHandler = nullptr; // the last of _callbackHandlers; not retained again
    std::unordered_map<std::string, NodeLoader> _nodeLoaders;
    std::unordered_map<std::string, ComponentLoader> _componentLoaders;
    std::string _jsonFolder;
    std::string _editorVersion;
};

} // namespace tessel
