// Reads armature data files (JSON ".json"/".exportjson", XML ".xml", the binary tree ".lyt") into the
// armature data objects and registers them with the armature data manager under the file's path.
// Loading runs on the calling thread; only the reading of a file's bytes is under a lock.
#pragma once

#include <cstddef>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "base/Ref.h"

namespace mosaic {

class FrameData;
class MovementBoneData;

/// A new data object for a reader to fill, with one reference that its owner's container takes over;
/// null when it could not be allocated.
template <class T> T* newArmatureData() {
    return new (std::nothrow) T();
}

/// What one file's readers share while it loads.
struct ArmatureLoadContext {
    /// The path as given: every object of the file is registered under it.
    std::string configFilePath;
    /// The path up to and including its last '/', or empty; prefix of sheet and particle file names.
    std::string baseFilePath;
    /// Factor on positions (JSON and binary forms).
    float contentScale = 1.0f;
    /// The XML root's "version" (XML form only).
    float xmlVersion = 0.0f;
    /// The version of the armature read last; 0.1 before the file's first armature.
    float dataVersion = 0.1f;
};

class DataReaderHelper : public tessel::Ref {
public:
    /// Data versions below which the readers change their reading.
    static constexpr float kVersionDurations = 0.3f; // frames carry "dr"; indexes are summed; closing frame
    static constexpr float kVersionRotationPass = 1.0f; // the rotation continuity pass runs
    static constexpr float kVersionColor = 1.1f;        // colour is not read from "color" objects

    /// The helper, made on first use; never destroyed.
    static DataReaderHelper* getInstance();

    ~DataReaderHelper() override = default;

    /// Loads the file once: a path that loaded already reads nothing until removeConfigFile. The path
    /// is taken as loaded only when its bytes were read and parsed; otherwise the failure is logged
    /// with the path and the reason, nothing is registered, and a later call tries again.
    bool addDataFromFile(const std::string& filePath);
    /// Forgets that the path loaded (nothing when it did not).
    void removeConfigFile(const std::string& filePath);
    /// Whether the path is in the loaded-file list.
    bool isConfigFileLoaded(const std::string& filePath) const;

    /// Reads the JSON form and registers its objects. False (logged) when the text is no JSON object.
    bool addDataFromJsonContent(const std::string& content, ArmatureLoadContext& context);
    /// Reads the XML form and registers its objects. False (logged) when the text is no XML document
    /// with a root element.
    bool addDataFromXmlContent(const std::string& content, ArmatureLoadContext& context);
    /// Reads the binary form and registers its objects. False (logged) when the bytes are no readable
    /// binary tree whose root is an object, or when its records refer back to each other (nothing is
    /// registered then).
    bool addDataFromBinaryContent(const unsigned char* bytes, size_t size, ArmatureLoadContext& context);

    /// The path of a file an armature file names (a sheet stem, a particle list): beside the armature
    /// file or below it, or anywhere inside the root it lies in. Empty, with a log line, for an absolute
    /// name or one that climbs out of that root.
    static std::string namedFilePath(const ArmatureLoadContext& context, const std::string& name);

    /// Brings each key frame's skews within half a turn of the next frame's, walking from the last
    /// frame back, so a tween turns the short way.
    static void applyRotationContinuity(MovementBoneData* movementBoneData);
    /// Places a frame just added to a track of an older file after the track's frames so far: its
    /// index is the track's duration, which then grows by the frame's.
    static void placeByDuration(MovementBoneData* movementBoneData, FrameData* frameData);
    /// What a track read from a JSON or binary file still needs: the rotation pass below version 1.0,
    /// the closing frame below 0.3.
    static void finishTrack(MovementBoneData* movementBoneData, float dataVersion);
    /// Appends a copy of the last frame at the track's duration, so older files hold their last pose
    /// to the end. Nothing for a track without frames.
    static void appendClosingFrame(MovementBoneData* movementBoneData);

private:
    DataReaderHelper() = default;

    std::mutex _fileReadMutex;
    std::vector<std::string> _configFileList;
};

} // namespace mosaic
