// The game's layout loading: its own loader (beside the engine's shared one), which knows the game's
// node classes, and the two functions screens call, which pick the binary or the JSON reading by the
// file's extension.
#pragma once

#include <string>

namespace tessel {
class LytLoader;
class Node;
} // namespace tessel

namespace mosaic::timeline {
class ActionTimeline;
}

/// The game's loader, made on first use and kept for the run. Main thread only.
tessel::LytLoader* getLayoutLoader();

/// How a layout file is read, from the text after its last '.' (the whole name when it has none),
/// compared exactly: "lyt" binary, "json" and "ExportJson" JSON, anything else not at all.
enum class LayoutFileKind { Binary, Json, Unknown };
LayoutFileKind layoutFileKindOf(const std::string& fileName);

/// The root of the layout's tree (autoreleased), or null: an unknown extension (logged, the file is not
/// read) or a file the loader cannot read (logged by the loader).
tessel::Node* createLayoutNode(const std::string& fileName);

/// A new timeline action for the layout file (a clone of the cached one), or null as createLayoutNode.
mosaic::timeline::ActionTimeline* createLayoutAction(const std::string& fileName);
