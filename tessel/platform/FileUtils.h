// The engine's one gateway to files: resource-name resolution through search paths, resolution
// directories, a filename lookup dictionary and a cache, and the whole-file readers and writers. The
// host class (platform/linux/LinuxFileUtils) supplies the bundle, the writable folder and property lists.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Data.h"
#include "base/Value.h"
#include "platform/FileBuffer.h"

namespace tessel {

class FileUtils {
public:
    /// A zip entry that says it is larger than this is refused before anything is allocated.
    static constexpr int64_t kMaxZipEntryBytes = 256LL * 1024 * 1024;
    /// A file larger than this is refused, with a log line, by the calls that read a file whole: no
    /// resource or save comes near it, and a garbage file of gigabytes would cost seconds and its size in
    /// memory before any parser could refuse it.
    static constexpr int64_t kMaxWholeFileBytes = 256LL * 1024 * 1024;

    /// The instance, made (and initialised) on first use by the host's file utilities; null only when
    /// it could not be made. Main thread.
    static FileUtils* getInstance();

    /// Deletes the instance; the next getInstance makes a new one. The director's reset calls it.
    static void destroyInstance();

    /// Applies "." and ".." to a relative name and drops empty components, keeping a final "/". False
    /// when a ".." would climb above the start of the name: such a name, coming from a data file, a
    /// server reply or a save row, would leave the folder it is resolved in.
    static bool normalizeRelativePath(const std::string& name, std::string* outName);

    virtual ~FileUtils();

    FileUtils(const FileUtils&) = delete;
    FileUtils& operator=(const FileUtils&) = delete;

    /// Forgets every resolved name.
    virtual void purgeCachedEntries();

    /// The resolved names (as asked) and their full paths, for the debug console's listing.
    const std::unordered_map<std::string, std::string>& getFullPathCache() const { return _fullPathCache; }

    /// The whole file as text, cut at its first zero byte; empty when it cannot be read.
    virtual std::string getStringFromFile(const std::string& filename);

    /// The whole file; null when it cannot be read or is empty.
    virtual Data getDataFromFile(const std::string& filename);

    /// The whole file into the caller's buffer, which keeps its capacity (and one spare byte after the
    /// bytes), so that a buffer reused for one file after another is allocated only while it grows.
    /// A file found on disk is read straight into it; a name that is not a plain file there (a host
    /// serving it from an archive or an asset pack through getDataFromFile) is copied from
    /// getDataFromFile. False, with the buffer emptied, where getDataFromFile would give null.
    virtual bool getDataIntoBuffer(const std::string& filename, FileBuffer* outBytes);

    /// The whole file in a buffer the caller frees with free(), opened with the given fopen mode; null,
    /// with *outSize 0, when it cannot be opened or read.
    virtual unsigned char* getFileData(const std::string& filename, const char* mode, int64_t* outSize);

    /// One entry of a zip archive (the archive path is used as given) in a buffer the caller frees with
    /// free(). Null, with *outSize 0, when the archive or entry is missing, the entry is larger than
    /// kMaxZipEntryBytes, or its data is short or fails its CRC check: never a partly filled buffer.
    virtual unsigned char* getFileDataFromZip(const std::string& zipFilePath, const std::string& filename,
                                              int64_t* outSize);

    /// The full path of a resource name: absolute names as they are, relative ones searched through every
    /// search path and, inside each, every resolution directory; the first hit is cached under the name
    /// as asked. Empty when nothing is found or the name climbs out of the resource folder, and (with a
    /// log line) when the file found lies inside its root by name but not by real path: a symbolic link
    /// in the root that leads out of it. Misses are not cached. Main thread, except for absolute names,
    /// which touch no state.
    virtual std::string fullPathForFilename(const std::string& filename);

    /// Reads a lookup dictionary file (a property list with "metadata"/"version" 1 and "filenames") and
    /// installs it; any other version leaves everything as it was.
    virtual void loadFilenameLookupDictionaryFromFile(const std::string& filename);

    /// Replaces the lookup dictionary (requested name to stored name) and empties the cache.
    virtual void setFilenameLookupDictionary(const ValueMap& filenameLookupDict);

    /// The directory of `relativeFile` (up to its last "/") followed by the looked-up name; nothing is
    /// tested for existence. Empty, with a log line, when the name climbs out of the root the relative
    /// file lies in: the resource folder, a search path or the writable folder (the widest of them when
    /// they nest), or names a file there whose real path (through symbolic links) leaves the root's. A
    /// relative file under no root keeps the name as joined.
    virtual std::string fullPathFromRelativeFile(const std::string& filename,
                                                 const std::string& relativeFile);

    /// Replaces the resolution directories (each gets a final "/"); the empty one is added last when
    /// missing. Empties the cache.
    virtual void setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder);

    /// Adds one resolution directory in front or at the end. The cache is kept.
    virtual void addSearchResolutionsOrder(const std::string& order, bool front = false);

    virtual const std::vector<std::string>& getSearchResolutionsOrder() const;

    /// Replaces the search paths: relative ones get the resource root in front, each gets a final "/",
    /// and the resource root is added last when missing. Empties the cache.
    virtual void setSearchPaths(const std::vector<std::string>& searchPaths);

    virtual const std::vector<std::string>& getSearchPaths() const;

    /// The folder the game may write to, ending in "/" unless set without one by setWritablePath.
    virtual std::string getWritablePath() const = 0;

    /// Overrides the writable folder, stored exactly as given; empty goes back to the host's default.
    virtual void setWritablePath(const std::string& writablePath);

    /// A process-wide flag, true at start-up; nothing depends on it.
    virtual void setPopupNotify(bool notify);
    virtual bool isPopupNotify() const;

    /// The property list's root dictionary; empty here, read by the host class.
    virtual ValueMap getValueMapFromFile(const std::string& filename);
    virtual ValueMap getValueMapFromData(const char* bytes, int size);

    /// Writes the map as a property list; false here, the host class writes.
    virtual bool writeToFile(const ValueMap& dict, const std::string& fullPath);

    /// Writers: the target is replaced atomically (a temporary file in the same folder, then a rename),
    /// so a crash leaves the old file whole. True only when every byte was written and the file closed.
    /// A path that starts inside the writable folder and climbs out of it is refused.
    virtual bool writeStringToFile(const std::string& text, const std::string& fullPath);
    virtual bool writeDataToFile(const Data& data, const std::string& fullPath);
    /// As an XML property list; NONE, BYTE and integer-keyed map values are left out.
    virtual bool writeValueMapToFile(const ValueMap& dict, const std::string& fullPath);
    virtual bool writeValueVectorToFile(const ValueVector& vector, const std::string& fullPath);

    /// The path in the form fopen takes; unchanged on this host.
    virtual std::string getSuitableFOpen(const std::string& filenameUtf8) const;

    /// The property list's root array; empty here, read by the host class.
    virtual ValueVector getValueVectorFromFile(const std::string& filename);

    /// Whether a file (or directory) of that name or absolute path exists; a hit fills the cache.
    virtual bool isFileExist(const std::string& filename);

    /// The lower-case extension of the last path component, dot included ("a.v2/readme" has none);
    /// empty when it has no dot.
    virtual std::string getFileExtension(const std::string& filePath) const;

    /// Whether the path starts with "/".
    virtual bool isAbsolutePath(const std::string& path) const;

    /// Whether a directory of that name (searched like a file) or absolute path exists.
    virtual bool isDirectoryExist(const std::string& dirPath);

    /// Creates the directory and its missing parents. False when a component cannot be created or
    /// exists as something other than a directory.
    virtual bool createDirectory(const std::string& dirPath);

    /// Deletes the directory tree depth first without following symbolic links. The path must end in
    /// "/". False, with a log line naming the entry, at the first entry that cannot be removed.
    virtual bool removeDirectory(const std::string& dirPath);

    /// Removes one file by its path as given.
    virtual bool removeFile(const std::string& filepath);

    /// Renames directory + oldName to directory + newName; the directory must end in "/".
    virtual bool renameFile(const std::string& path, const std::string& oldName, const std::string& name);
    virtual bool renameFile(const std::string& oldFullPath, const std::string& newFullPath);

    /// The size in bytes: 0 when a relative name cannot be resolved, -1 when stat fails.
    virtual int64_t getFileSize(const std::string& filepath);

    /// Adds a search path (relative ones get the resource root in front) in front or at the end. The
    /// cache is kept, so names resolved before keep their old answer until purgeCachedEntries.
    void addSearchPath(const std::string& path, bool front = false);

protected:
    FileUtils();

    /// Installs the resource root as the one search path and the empty resolution directory.
    virtual bool init();

    /// The name the lookup dictionary gives for the requested one, or the name itself.
    virtual std::string getNewFilename(const std::string& filename) const;

    /// Whether something exists at the full path (or, for a relative one, in the bundle).
    virtual bool isFileExistInternal(const std::string& filePath) const = 0;

    /// Whether the full path is a directory.
    virtual bool isDirectoryExistInternal(const std::string& dirPath) const;

    /// One candidate: search path + the name's directory + resolution directory, then the file name.
    virtual std::string getPathForFilename(const std::string& filename,
                                           const std::string& resolutionDirectory,
                                           const std::string& searchPath);

    /// The joined path when it exists, else empty.
    virtual std::string getFullPathForDirectoryAndFilename(const std::string& directory,
                                                           const std::string& filename);

    /// The shared whole-file reader: null for an empty or unresolvable name or an unreadable file; text
    /// gets a zero byte after the bytes read (not counted in the size).
    Data getData(const std::string& filename, bool forString);

    /// The widest root (resource folder, search path, writable folder) an absolute folder lies in; empty
    /// when it lies in none.
    std::string rootHolding(const std::string& directory) const;
    /// Whether an existing file inside `root` by name leaves it by real path (a symbolic link on the way
    /// leads out); logs the refusal of `name`. False for a root that is not absolute or a file that
    /// does not exist.
    bool leavesRootByRealPath(const std::string& root, const std::string& fullPath,
                              const std::string& name) const;

    /// Whether a path written to starts inside the writable folder and climbs out of it; logs the refusal.
    bool refusesWrite(const std::string& path, const char* operation) const;

    static FileUtils* s_sharedFileUtils;

    ValueMap _filenameLookupDict;
    std::vector<std::string> _searchResolutionsOrderArray;
    std::vector<std::string> _searchPathArray;
    // Prefix of relative search paths: the bundle (resource folder) on this host, ending in "/".
    std::string _defaultResRootPath;
    std::unordered_map<std::string, std::string> _fullPathCache;
    std::string _writablePath;
};

} // namespace tessel
