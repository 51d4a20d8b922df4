// Loads timeline animations from layout files (their action section) and from JSON timeline files, keeps
// one prototype per file name for the whole run and hands out clones of it.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>

#include <rapidjson/document.h>

#include "base/Data.h"

namespace mosaic::lyt {
struct PropertyTimeline;
}

namespace mosaic::timeline {

class ActionTimeline;
class Frame;
class Timeline;

class ActionTimelineCache {
public:
    /// Builds a frame from one JSON frame object of its frame type, or gives null.
    using FrameLoader = std::function<Frame*(const rapidjson::Value& frameJson)>;

    /// The shared cache, made on first use and never destroyed. Main thread only.
    static ActionTimelineCache* getInstance();

    /// A clone of the prototype of the layout file, loading it first when needed; null when the file
    /// cannot be read or is no valid layout file (logged).
    ActionTimeline* createAction(const std::string& fileName);
    /// The same for a JSON timeline file.
    ActionTimeline* createActionFromJson(const std::string& fileName);
    /// A clone of the prototype kept under fileName, built the first time from a copy of the layout
    /// bytes the caller has read; null when the bytes are no valid layout file (logged).
    ActionTimeline* createActionWithDataBuffer(const tessel::Data& data, const std::string& fileName);

    /// The prototype of the layout file, loaded and stored under the name the first time.
    ActionTimeline* loadAnimationActionWithFlatBuffersFile(const std::string& fileName);
    /// The prototype of the JSON timeline file, loaded and stored the first time.
    ActionTimeline* loadAnimationActionWithFile(const std::string& fileName);
    /// The prototype stored under fileName, or one built from the JSON text and stored.
    ActionTimeline* loadAnimationActionWithContent(const std::string& fileName, const std::string& content);
    /// A new action (autoreleased, not stored) from a layout file's bytes, read only after they verify;
    /// null (logged) when they do not. Timelines are grouped by property name, file order within one.
    ActionTimeline* loadAnimationWithDataBuffer(const tessel::Data& data);

    /// One timeline of a layout file; null when its property is empty. An unknown property gives a
    /// timeline without frames; a key frame without the values its property reads is left out.
    Timeline* loadTimelineWithFlatBuffers(const lyt::PropertyTimeline* flatbuffers);
    /// One JSON timeline; null without a frame type or without a loader registered for it.
    Timeline* loadTimeline(const rapidjson::Value& json);

    /// Releases the prototype stored under the name; false when there is none.
    bool removeAction(const std::string& fileName);

    ActionTimelineCache(const ActionTimelineCache&) = delete;
    ActionTimelineCache& operator=(const ActionTimelineCache&) = delete;

private:
    ActionTimelineCache();
    ~ActionTimelineCache() = default;

    // Stores the action under the name, releasing what was there.
    void storeAction(const std::string& fileName, ActionTimeline* action);
    ActionTimeline* findAction(const std::string& fileName) const;
    // A clone of the prototype, or null when there is none.
    static ActionTimeline* cloneOf(ActionTimeline* prototype);

    std::unordered_map<std::string, FrameLoader> _frameLoaders;
    std::unordered_map<std::string, ActionTimeline*> _animationActions; // retained
};

} // namespace mosaic::timeline
