// The frame index the art step writes: every sprite frame of the bundle with its sheet and size.
#pragma once

#include <map>
#include <string>

namespace bundletool {

struct FrameEntry {
    std::string sheet; // the sheet's property list, bundle-relative
    int width = 0;
    int height = 0;
};

class FrameIndex {
public:
    /// Reads the index ({"frame.png": {"sheet": "ui/x.plist", "size": [w, h]}, ...}). False (logged) for
    /// a missing or malformed file.
    bool load(const std::string& path);
    /// Adds one frame; for tests and tools that build an index in memory.
    void add(const std::string& frame, FrameEntry entry) { _frames[frame] = std::move(entry); }
    /// The frame, or null.
    const FrameEntry* find(const std::string& frame) const;

private:
    std::map<std::string, FrameEntry> _frames;
};

} // namespace bundletool
