#include "nimbus/script/NBMaterialCache.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "nimbus/script/NBScriptCompiler.h"
#include "nimbus/script/NBTranslateManager.h"
#include "platform/FileUtils.h"

namespace tessel {

namespace {

struct WalkEntry {
    std::filesystem::path path;
    bool isDirectory = false;
};

// The folders and regular files of one folder, last name first so that the walk can pop them in byte
// order. Links, devices and pipes are left out: a link could lead out of the tree or round in a loop, and
// opening a pipe would wait for a writer.
std::vector<WalkEntry> readFolder(const std::filesystem::path& folder) {
    std::vector<WalkEntry> entries;
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        std::error_code statusError;
        const std::filesystem::file_status status = it->symlink_status(statusError);
        if (statusError) {
            continue;
        }
        if (std::filesystem::is_directory(status) || std::filesystem::is_regular_file(status)) {
            entries.push_back({it->path(), std::filesystem::is_directory(status)});
        }
    }
    std::sort(entries.begin(), entries.end(), [](const WalkEntry& a, const WalkEntry& b) {
        return a.path.filename().native() > b.path.filename().native();
    });
    return entries;
}

} // namespace

NBMaterialCache* NBMaterialCache::getInstance() {
    static NBMaterialCache s_cache;
    return &s_cache;
}

NBMaterialCache::~NBMaterialCache() = default;

NBMaterial* NBMaterialCache::getMaterial(const std::string& name) const {
    for (NBMaterial* material : _materials) {
        if (material->name == name) {
            return material;
        }
    }
    return nullptr;
}

void NBMaterialCache::addMaterial(NBMaterial* material) {
    if (material == nullptr || getMaterial(material->name) != nullptr) {
        return;
    }
    _materials.pushBack(material);
}

bool NBMaterialCache::loadMaterialFile(const std::string& path) {
    bool compiledNow = false;
    NBScriptCompiler* compiler = NBScriptCompiler::Instance();
    NBAbstractNodeList* nodes = compiler->compile(path, &compiledNow);
    if (nodes == nullptr || nodes->empty()) {
        return false;
    }
    if (compiledNow) {
        NBTranslateManager::Instance()->translateMaterialSystem(this, *nodes);
    }
    return true;
}

bool NBMaterialCache::loadMaterialFolder(const std::string& folder) {
    // Depth first, each folder's entries in byte order of their names; a folder's entries are read
    // whole before any is visited, so only one directory stream is open at a time.
    std::vector<WalkEntry> pending = readFolder(folder);
    while (!pending.empty()) {
        WalkEntry entry = std::move(pending.back());
        pending.pop_back();
        visitFile(entry.path.string(), !entry.isDirectory);
        if (entry.isDirectory) {
            std::vector<WalkEntry> inside = readFolder(entry.path);
            pending.insert(pending.end(), std::make_move_iterator(inside.begin()),
                           std::make_move_iterator(inside.end()));
        }
    }
    return false;
}

void NBMaterialCache::visitFile(const std::string& path, bool isFile) {
    if (isFile && FileUtils::getInstance()->getFileExtension(path) == ".material") {
        loadMaterialFile(path);
    }
}

} // namespace tessel
