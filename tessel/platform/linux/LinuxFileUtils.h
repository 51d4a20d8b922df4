// Implements: the file utilities' host part on Linux: the resource folder as the application bundle, the
// XDG data folder as the writable folder, property-list files. Not: case-insensitive lookups, iCloud.
#pragma once

#include <string>

#include "platform/FileUtils.h"

namespace tessel {

class LinuxFileUtils : public FileUtils {
public:
    /// Environment variable naming the resource folder when no root was set by setResourceRoot.
    static constexpr const char* kResourcesEnv = "TESSEL_RESOURCES";
    /// Environment variable naming the writable folder in place of the XDG one (tests point it at a temp
    /// dir).
    static constexpr const char* kWritablePathEnv = "TESSEL_WRITABLE_PATH";
    /// The game's folder under the XDG data home.
    static constexpr const char* kAppFolderName = "tessel-game";

    /// Sets the resource folder for instances made after this call (the shell's resource option);
    /// empty goes back to the environment variable or the folder beside the program. Main thread.
    static void setResourceRoot(const std::string& path);

    /// The resource folder an instance made now would use: the root set by setResourceRoot, else
    /// $TESSEL_RESOURCES, else "Resources/" beside the program; absolute and ending in "/".
    static std::string findResourceRoot();

    /// The path set by setWritablePath when there is one; else $TESSEL_WRITABLE_PATH, else
    /// $XDG_DATA_HOME (or ~/.local/share) + "/tessel-game/", ending in "/" and created when missing.
    std::string getWritablePath() const override;

    ValueMap getValueMapFromFile(const std::string& filename) override;
    ValueMap getValueMapFromData(const char* bytes, int size) override;
    bool writeToFile(const ValueMap& dict, const std::string& fullPath) override;
    ValueVector getValueVectorFromFile(const std::string& filename) override;

    /// The resource folder this instance searches, ending in "/".
    const std::string& getResourceRoot() const { return _resourceRoot; }

protected:
    LinuxFileUtils();

    bool isFileExistInternal(const std::string& filePath) const override;
    std::string getFullPathForDirectoryAndFilename(const std::string& directory,
                                                   const std::string& filename) override;

private:
    friend class FileUtils;

    // Reads and parses a property-list file; NONE when it is missing or unreadable.
    Value readPropertyListFile(const std::string& filename);

    // Stands in for the application bundle: relative lookups happen below it.
    std::string _resourceRoot;
};

} // namespace tessel
