/*
 * Keeps each parsed property list and its file's folder in two maps under one name, so that get
 * and directoryOf answer from memory.
 */
#include "data/PlistCache.h"

#include "base/Log.h"
#include "platform/FileUtils.h"

PlistCache* PlistCache::getInstance() {
    static PlistCache instance;
    return &instance;
}

void PlistCache::load(const std::string& file, const std::string& name) {
    tessel::FileUtils* files = tessel::FileUtils::getInstance();
    tessel::ValueMap map = files ? files->getValueMapFromFile(file) : tessel::ValueMap();
    if (map.empty()) {
        tessel::log("plist cache: '%s' gives no dictionary; '%s' stays empty", file.c_str(), name.c_str());
    }
    // The folder is stored only when the map was new, so under a repeated name both maps keep the
    // first file's data. An empty map takes the name too.
    if (_maps.emplace(name, std::move(map)).second) {
        const size_t slash = file.find_last_of('/');
        // Keeps the closing slash: "a/b.plist" gives "a/".
        _directories.emplace(name, slash == std::string::npos ? std::string() : file.substr(0, slash + 1));
    }
}

std::string PlistCache::directoryOf(const std::string& name) const {
    const auto found = _directories.find(name);
    return found == _directories.end() ? std::string() : found->second;
}

tessel::ValueMap PlistCache::get(const std::string& name) const {
    const auto found = _maps.find(name);
    return found == _maps.end() ? tessel::ValueMap() : found->second;
}
