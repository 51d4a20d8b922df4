// Reads a layout description (JSON with comments and trailing commas) into a LayoutSpec: checks every
// key against its class, fills the defaults, demands the values whose reader default would change the
// look, resolves image references through the frame index or the resource root, and refuses children
// a page view or list view would drop. Every refusal names the source file and the node.
#pragma once

#include <string>

#include "FrameIndex.h"
#include "LayoutModel.h"

namespace bundletool {

class LayoutDescription {
public:
    /// source names the description in messages; resourceRoot is the bundle folder that "file:" references
    /// and fonts must exist in.
    LayoutDescription(const FrameIndex& frames, std::string resourceRoot, std::string source);

    /// False, with a log line naming the source and the item, for any defect of the description.
    bool parse(const std::string& jsonText, LayoutSpec* out);

private:
    struct Context;
    const FrameIndex& _frames;
    std::string _resourceRoot;
    std::string _source;
};

} // namespace bundletool
