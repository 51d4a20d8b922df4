/*
 * Decides where files live on Linux and reads property lists from them. The resource root is
 * settled when the instance is built, and relative names are looked up below it; the writable
 * folder, unless one was set, is worked out on each getWritablePath call and created when missing.
 * Property-list files go through readPropertyListFile, which finds, loads and parses them; the
 * typed getters then check that the root is the kind asked for and otherwise return an empty
 * container. FileUtils::getInstance makes the shared instance on first use.
 */
#include "platform/linux/LinuxFileUtils.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/Log.h"
#include "platform/PropertyList.h"

namespace tessel {

namespace {

std::string s_resourceRootOverride;

// An empty path stays empty, since a slash alone would name the root of the file system.
std::string withTrailingSlash(std::string path) {
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    return path;
}

std::string absoluteFromCurrentDirectory(const std::string& path) {
    if (path.empty() || path[0] == '/') {
        return path;
    }
    char cwd[4096];
    if (!::getcwd(cwd, sizeof(cwd))) {
        return path;
    }
    return withTrailingSlash(cwd) + path;
}

std::string programDirectory() {
    char buffer[4096];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0) {
        return absoluteFromCurrentDirectory(".");
    }
    const std::string program(buffer, static_cast<size_t>(length));
    // The last slash is kept: for "/opt/game/bin/run" rfind gives 13, so 14 characters remain,
    // "/opt/game/bin/".
    return program.substr(0, program.rfind('/') + 1);
}

std::string homeDirectory() {
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        return home;
    }
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) {
        return entry->pw_dir;
    }
    return "/tmp";
}

// mkdir -p with the mode XDG asks for; logs when a component cannot be made.
void makeDirectories(const std::string& path) {
    // The search starts at 1 to pass over the leading slash. Only the parts before a slash are
    // made, so path must end in "/" for its last folder to be created: "/a/b/" makes "/a", then
    // "/a/b". EEXIST is normal, as the upper folders are usually there already.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string prefix = path.substr(0, slash);
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
            log("fileutils: cannot create the writable folder '%s': %s", prefix.c_str(),
                std::strerror(errno));
            return;
        }
    }
}

bool pathExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

} // namespace

FileUtils* FileUtils::getInstance() {
    if (s_sharedFileUtils) {
        return s_sharedFileUtils;
    }
    s_sharedFileUtils = new (std::nothrow) LinuxFileUtils();
    // If init fails the instance is dropped, and the next call tries again from the start.
    if (s_sharedFileUtils && !s_sharedFileUtils->init()) {
        delete s_sharedFileUtils;
        s_sharedFileUtils = nullptr;
    }
    return s_sharedFileUtils;
}

void LinuxFileUtils::setResourceRoot(const std::string& path) {
    s_resourceRootOverride = path;
}

std::string LinuxFileUtils::findResourceRoot() {
    std::string root = s_resourceRootOverride;
    if (root.empty()) {
        if (const char* fromEnv = std::getenv(kResourcesEnv)) {
            root = fromEnv;
        }
    }
    // Testing for empty, not for null, makes a variable that is set to nothing count as unset.
    if (root.empty()) {
        root = programDirectory() + "Resources/";
    }
    return withTrailingSlash(absoluteFromCurrentDirectory(root));
}

LinuxFileUtils::LinuxFileUtils() : _resourceRoot(findResourceRoot()) {
    _defaultResRootPath = _resourceRoot;
}

std::string LinuxFileUtils::getWritablePath() const {
    if (!_writablePath.empty()) {
        return _writablePath;
    }
    std::string path;
    if (const char* fromEnv = std::getenv(kWritablePathEnv); fromEnv && fromEnv[0] != '\0') {
        path = withTrailingSlash(absoluteFromCurrentDirectory(fromEnv));
    } else {
        // XDG asks to ignore a relative XDG_DATA_HOME.
        const char* dataHome = std::getenv("XDG_DATA_HOME");
        const std::string base =
            dataHome && dataHome[0] == '/' ? std::string(dataHome) : homeDirectory() + "/.local/share";
        path = withTrailingSlash(base) + kAppFolderName + "/";
    }
    // Both branches above end the path in "/", as makeDirectories needs. A failure there is
    // logged, and the path is returned all the same.
    if (!pathExists(path)) {
        makeDirectories(path);
    }
    return path;
}

bool LinuxFileUtils::isFileExistInternal(const std::string& filePath) const {
    if (filePath.empty()) {
        return false;
    }
    // A relative path names something in the bundle.
    return pathExists(filePath[0] == '/' ? filePath : _resourceRoot + filePath);
}

std::string LinuxFileUtils::getFullPathForDirectoryAndFilename(const std::string& directory,
                                                               const std::string& filename) {
    // Search paths and resolution directories end in "/", so the two join without a separator.
    const std::string path =
        (directory.empty() || directory[0] != '/' ? _resourceRoot : std::string()) + directory + filename;
    // An empty string tells the caller that the file is not in this directory.
    return pathExists(path) ? path : std::string();
}

Value LinuxFileUtils::readPropertyListFile(const std::string& filename) {
    const std::string fullPath = fullPathForFilename(filename);
    // A name that resolves to no file gives a null value here without a log line of its own.
    if (fullPath.empty()) {
        return Value();
    }
    const Data data = getDataFromFile(fullPath);
    Value root;
    if (data.isNull()) {
        log("fileutils: property list '%s' is empty or unreadable", fullPath.c_str());
        return root;
    }
    PropertyList::parse(reinterpret_cast<const char*>(data.getBytes()), data.getSize(), fullPath, &root);
    return root;
}

ValueMap LinuxFileUtils::getValueMapFromFile(const std::string& filename) {
    Value root = readPropertyListFile(filename);
    if (root.getType() == Value::Type::MAP) {
        // root is local and ends with this call, so its map is moved out instead of copied.
        return std::move(root.asValueMap());
    }
    // A null root means nothing was read, so only a root of another kind, such as an array, is
    // reported here.
    if (!root.isNull()) {
        log("fileutils: the root of property list '%s' is not a dictionary", filename.c_str());
    }
    return ValueMap();
}

ValueMap LinuxFileUtils::getValueMapFromData(const char* bytes, int size) {
    Value root;
    if (PropertyList::parse(bytes, size, "<memory>", &root) && root.getType() == Value::Type::MAP) {
        return std::move(root.asValueMap());
    }
    if (!root.isNull()) {
        log("fileutils: the root of the property list in memory is not a dictionary");
    }
    return ValueMap();
}

bool LinuxFileUtils::writeToFile(const ValueMap& dict, const std::string& fullPath) {
    return writeValueMapToFile(dict, fullPath);
}

ValueVector LinuxFileUtils::getValueVectorFromFile(const std::string& filename) {
    Value root = readPropertyListFile(filename);
    if (root.getType() == Value::Type::VECTOR) {
        return std::move(root.asValueVector());
    }
    if (!root.isNull()) {
        log("fileutils: the root of property list '%s' is not an array", filename.c_str());
    }
    return ValueVector();
}

} // namespace tessel
