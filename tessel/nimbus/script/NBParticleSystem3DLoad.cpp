// Loading a system from a particle script: the material folder beside the script's folder, then the
// compiled script through the translate manager.
#include <string>
#include <vector>

#include "base/Log.h"
#include "nimbus/core/NBParticleSystem3D.h"
#include "nimbus/script/NBMaterialCache.h"
#include "nimbus/script/NBScriptCompiler.h"
#include "nimbus/script/NBTranslateManager.h"
#include "platform/FileUtils.h"

namespace tessel {

namespace {

constexpr const char* kMaterialFolderName = "materials";

/// "materials" inside the parent of the script's folder: A/B/C/script gives A/B/materials. A path with
/// no folder, or a folder with no parent, gives the relative "materials".
std::string materialFolderOf(const std::string& scriptPath) {
    const size_t scriptSlash = scriptPath.rfind('/');
    if (scriptSlash == std::string::npos) {
        return kMaterialFolderName;
    }
    const std::string scriptFolder = scriptPath.substr(0, scriptSlash);
    const size_t folderSlash = scriptFolder.rfind('/');
    if (folderSlash == std::string::npos) {
        return kMaterialFolderName;
    }
    return scriptFolder.substr(0, folderSlash + 1) + kMaterialFolderName;
}

bool climbsUp(const std::string& path) {
    return path == ".." || path.rfind("../", 0) == 0 || path.find("/../") != std::string::npos ||
           (path.size() >= 3 && path.compare(path.size() - 3, 3, "/..") == 0);
}

/// Whether the folder lies inside one of the file utilities' search paths (each ends in "/"). A path
/// that climbs with ".." is never inside: its text would not tell where it ends up.
bool isInsideResources(FileUtils* files, const std::string& folder) {
    if (climbsUp(folder)) {
        return false;
    }
    for (const std::string& root : files->getSearchPaths()) {
        if (!root.empty() && folder.size() > root.size() && folder.compare(0, root.size(), root) == 0) {
            return true;
        }
    }
    return false;
}

/// The folders whose material scripts were read this run. Main thread only.
std::vector<std::string>& loadedMaterialFolders() {
    static std::vector<std::string> s_folders;
    return s_folders;
}

void loadMaterialsBeside(const std::string& scriptPath) {
    FileUtils* files = FileUtils::getInstance();
    std::string folder = materialFolderOf(scriptPath);
    // A relative folder is looked up like any resource, never against the working directory.
    if (!files->isAbsolutePath(folder)) {
        folder = files->fullPathForFilename(folder);
        if (folder.empty()) {
            return;
        }
    }
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    std::vector<std::string>& loaded = loadedMaterialFolders();
    for (const std::string& done : loaded) {
        if (done == folder) {
            return;
        }
    }
    if (!isInsideResources(files, folder)) {
        log("nimbus: material folder '%s' of particle script '%s' lies outside the resource folders: not "
            "read",
            folder.c_str(), scriptPath.c_str());
        return;
    }
    NBMaterialCache::getInstance()->loadMaterialFolder(folder);
    loaded.push_back(folder);
}

} // namespace

bool NBParticleSystem3D::initWithFilePath(const std::string& filePath) {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(filePath);
    if (fullPath.empty()) {
        log("nimbus: particle script '%s' not found", filePath.c_str());
        return false;
    }
    loadMaterialsBeside(fullPath);
    return initSystem(fullPath);
}

bool NBParticleSystem3D::initSystem(const std::string& fullPath) {
    bool compiledNow = false;
    NBAbstractNodeList* nodes = NBScriptCompiler::Instance()->compile(fullPath, &compiledNow);
    if (nodes == nullptr || nodes->empty()) {
        return false;
    }
    NBTranslateManager::Instance()->translateParticleSystem(this, *nodes);
    return true;
}

} // namespace tessel
