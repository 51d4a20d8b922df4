// Maps sound-file paths to sound ids of the sound engine's buffer table, reusing the ids of released
// files (the most recently released first).
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace Resonar {

class RSSoundEngine;

class RSBufferManager {
public:
    /// The engine is not retained and must outlive the manager.
    explicit RSBufferManager(RSSoundEngine* engine);

    /// The sound id of a loaded path. Otherwise, with create, loads the file into the most recently
    /// freed id (else the next new one) and answers it; -1 without create or when loading fails (the
    /// id is then kept for the next file).
    int bufferForFile(const std::string& filePath, bool create);

    /// Unloads a known path's buffer and frees its id; unknown paths are ignored.
    void releaseBufferForFile(const std::string& filePath);

private:
    std::unordered_map<std::string, int> _loadedBuffers;
    std::vector<int> _freedBuffers;
    RSSoundEngine* _soundEngine;
    int _nextBufferId = 0;
};

} // namespace Resonar
