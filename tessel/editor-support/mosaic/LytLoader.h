// Builds node trees from the editor's binary layout files: every node is made by the reader that the
// object factory holds under the node's class name followed by "Reader"; nested layout files
// ("ProjectNode") are loaded in place. Files are verified before they are walked.
#pragma once

#include <functional>
#include <string>

#include "base/Data.h"
#include "base/RefVector.h"

namespace mosaic::lyt {
struct NodeTree;
}

namespace tessel {

class Node;
namespace ui {
class Widget;
}

class LytLoader {
public:
    /// Called once for every child node a walk builds (not for the root of a file); may be empty.
    using NodeLoadCallback = std::function<void(Node*)>;

    /// Nested layout files deeper than this are not loaded: an empty node stands in their place.
    static constexpr int kMaxNestedFiles = 16;

    /// The shared loader, made on first use and kept for the whole run. Main thread only.
    static LytLoader* getInstance();

    /// Registers the reader names with the object factory (and their options checks), so that they
    /// resolve in any process however the engine was linked.
    LytLoader();
    /// Releases the handler nodes still listed.
    ~LytLoader();

    /// The root of the layout named by fileName on the shared loader, chosen by the text after the last
    /// '.': "lyt" is read here; anything else gives null with a log line.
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

    /// Registers the engine's reader names with the object factory and their options checks; names
    /// already present keep their first entry.
    static void registerEngineReaders();

    /// The class name with the editor's old widget names replaced ("Panel" is "Layout", ...).
    static std::string mapLegacyClassName(const std::string& name);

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

    RefVector<Node*> _callbackHandlers;
    Node* _currentCallbackHandler = nullptr; // the last of _callbackHandlers; not retained again
};

} // namespace tessel
