/*
 * Finds, reads, writes and removes files for a program whose resources lie under a set of search
 * paths. A relative name goes through the lookup dictionary, normalisation, the search loops and a
 * link check in fullPathForFilename, which remembers the result in _fullPathCache; an absolute
 * name skips all that. Reads then take the whole file into memory, while writes pass refusesWrite
 * and go through a temporary file. The setters that replace the search lists or the dictionary
 * clear the cache, since its entries depend on them. _defaultResRootPath must be set before init,
 * which makes it the first search path.
 */
#include "platform/FileUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/Log.h"
#include "base/MainThread.h"
#include "platform/PropertyList.h"

namespace tessel {

FileUtils* FileUtils::s_sharedFileUtils = nullptr;

namespace {

// One flag for the whole process, although setPopupNotify and isPopupNotify are instance methods.
bool s_popupNotify = true;

// The length of the zip entry name buffer minizip fills in; longer names are cut in the copy only.
constexpr uLong kZipEntryNameBytes = 260;

// The folder part of a path ("." for a bare name) and the name after it.
void splitFolderAndName(const std::string& path, std::string* outFolder, std::string* outName) {
    // "a/b.txt" gives "a" and "b.txt". A slash at index 0 needs its own case: for "/b.txt" the
    // substr would give an empty folder, which cannot be opened.
    const size_t slash = path.find_last_of('/');
    *outFolder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    *outName = slash == std::string::npos ? path : path.substr(slash + 1);
}

// Removes "NAME.tmp.PID.N" files beside the target whose writer process is gone: a write interrupted by a
// crash or a kill leaves them, and nothing else ever would.
void removeStaleTemporaries(const std::string& path) {
    std::string folder;
    std::string name;
    splitFolderAndName(path, &folder, &name);
    const std::string prefix = name + ".tmp.";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        return;
    }
    // Names are gathered first and unlinked after closedir, so the folder does not change while
    // readdir walks it.
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir)) {
        const char* entryName = entry->d_name;
        if (std::strncmp(entryName, prefix.c_str(), prefix.size()) != 0) {
            continue;
        }
        const char* digits = entryName + prefix.size();
        char* end = nullptr;
        // strtol reports an overflow through errno and leaves it alone on success, so an old value
        // would look like a failure.
        errno = 0;
        const long pid = std::strtol(digits, &end, 10);
        // For "save.dat.tmp.4321.7" pid is 4321 and end stands on the second dot. Our own process
        // id is skipped because another thread may be writing that file right now. Zero and
        // negative numbers are skipped because kill would take them as process groups.
        if (errno != 0 || end == digits || *end != '.' || pid <= 0 || pid > INT_MAX || pid == getpid()) {
            continue;
        }
        const char* counter = end + 1;
        // The rest must be digits alone, so a file such as "save.dat.tmp.12.bak" is left in place.
        if (*counter == '\0' || std::strspn(counter, "0123456789") != std::strlen(counter)) {
            continue;
        }
        // Signal 0 delivers nothing and just tests whether the process exists. A failure with
        // EPERM means it exists under another user, so only ESRCH marks the file as stale.
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            stale.push_back(folder + "/" + entryName);
        }
    }
    ::closedir(dir);
    for (const std::string& temporary : stale) {
        if (::unlink(temporary.c_str()) == 0) {
            log("fileutils: removed '%s', left by an interrupted write", temporary.c_str());
        }
    }
}

// Makes a rename durable: until the folder itself is synced, a power cut can bring the old name back.
void syncFolderOf(const std::string& path) {
    std::string folder;
    std::string name;
    splitFolderAndName(path, &folder, &name);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    // EINVAL is how a file system says that it cannot sync a folder, so it is not logged. A
    // failure here does not fail the write either: the rename has already taken place.
    if (::fsync(fd) != 0 && errno != EINVAL) {
        log("fileutils: syncing the folder of '%s' failed: %s", path.c_str(), std::strerror(errno));
    }
    ::close(fd);
}

// Writes the bytes to a fresh file beside the target, then renames it over the target, so a crash at any
// point leaves either the old file or the new one, never a torn one.
bool writeAtomically(const std::string& path, const unsigned char* bytes, size_t size) {
    // Atomic, so that threads writing the same target at once get different temporary names.
    static std::atomic<unsigned int> s_tempCounter{0};
    removeStaleTemporaries(path);
    std::string tempPath;
    int fd = -1;
    // Only a name already taken is worth another attempt, for example one left by an earlier
    // process that had the same id, which removeStaleTemporaries skips. Other errors, such as a
    // missing folder, would come back with each new name, so they end the loop.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        tempPath = path + ".tmp." + std::to_string(getpid()) + "." + std::to_string(s_tempCounter++);
        // O_EXCL makes the open fail if something already has this name, a symbolic link included,
        // instead of writing into it. The mode 0666, less the umask, stays in force when there is
        // no old file to copy permissions from.
        fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        log("fileutils: cannot write '%s': %s", path.c_str(), std::strerror(errno));
        return false;
    }
    // A replaced file keeps its permissions.
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        ::fchmod(fd, old.st_mode & 07777);
    }

    // Names the first step that failed. Each later step checks it, so a file that is incomplete or
    // not synced is never renamed over the target.
    const char* failedStep = nullptr;
    size_t done = 0;
    // write may take fewer bytes than it was offered, so the loop goes on from where it stopped
    // and repeats a call that a signal interrupted. With size 0 it does not run, bytes is never
    // read, and an empty file replaces the target.
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            failedStep = n < 0 ? "write" : "short write";
            break;
        }
        done += static_cast<size_t>(n);
    }
    // The bytes must be on disk before the rename; otherwise a power cut could leave the new name
    // on a file whose contents never arrived.
    if (!failedStep && ::fsync(fd) != 0) {
        failedStep = "fsync";
    }
    // close may overwrite errno, so the value of the step that failed earlier is put back for the
    // log line below.
    const int savedErrno = errno;
    if (::close(fd) != 0 && !failedStep) {
        failedStep = "close";
    } else if (failedStep) {
        errno = savedErrno;
    }
    // The temporary file stands in the target's own folder, so both are normally on one file
    // system, which rename needs to swap them in a single step.
    if (!failedStep && std::rename(tempPath.c_str(), path.c_str()) != 0) {
        failedStep = "rename";
    }
    if (failedStep) {
        // Logged before the temporary file is unlinked, because unlink may change errno.
        log("fileutils: writing '%s' failed at %s after %zu of %zu bytes: %s; the old file is kept",
            path.c_str(), failedStep, done, size, std::strerror(errno));
        ::unlink(tempPath.c_str());
        return false;
    }
    syncFolderOf(path);
    return true;
}

// Callback for the nftw walk in removeDirectory. std::remove takes both files and empty
// directories. A non-zero return stops the walk and becomes nftw's own result; entries removed up
// to then stay removed.
int removeVisitedEntry(const char* path, const struct stat*, int, struct FTW*) {
    if (std::remove(path) != 0) {
        log("fileutils: Fail to remove: %s ", path);
        return 1;
    }
    return 0;
}

// Opens for reading without blocking: opening a FIFO waits for a writer (a device may wait too). Reads of
// a regular file do not heed the flag. A name that is no regular file is refused (logged) before it is opened
// at all, as opening a device can act on it; the flag covers a file swapped in between.
int openWithoutWaiting(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        log("fileutils: '%s' is not a regular file", path.c_str());
        // Set after the log call, which might change errno. readWholeFileInto reads the value:
        // EINVAL makes it answer Failed, where ENOENT would send its caller on to the fallback.
        errno = EINVAL;
        return -1;
    }
    // A path that stat could not find also gets here, so that open sets the errno the callers see.
    // O_NOCTTY keeps a terminal from becoming the process's controlling terminal.
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
}

// The size of an open file that may be read whole: a regular file within the cap. Logs a refusal.
bool wholeFileSize(int fd, const std::string& path, size_t* outSize) {
    // Asks the descriptor, not the path, so type and size belong to the file that will be read
    // even if the name has been given to another one since.
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        log("fileutils: '%s' is not a regular file", path.c_str());
        return false;
    }
    if (info.st_size > FileUtils::kMaxWholeFileBytes) {
        log("fileutils: '%s' is %lld bytes, above the %lld bytes read whole; not read", path.c_str(),
            static_cast<long long>(info.st_size), static_cast<long long>(FileUtils::kMaxWholeFileBytes));
        return false;
    }
    *outSize = static_cast<size_t>(info.st_size);
    return true;
}

// Reads a regular file's bytes; the buffer has one spare byte for a terminating zero.
unsigned char* readWholeFile(const std::string& path, const char* mode, int64_t* outSize) {
    *outSize = 0;
    const int fd = openWithoutWaiting(path);
    if (fd < 0) {
        return nullptr;
    }
    // From here on the stream owns the descriptor and fclose closes both; only when fdopen fails
    // must the descriptor be closed by hand.
    FILE* file = ::fdopen(fd, mode);
    if (!file) {
        ::close(fd);
        return nullptr;
    }
    size_t fileSize = 0;
    if (!wholeFileSize(fileno(file), path, &fileSize)) {
        std::fclose(file);
        return nullptr;
    }
    // The extra byte also means that an empty file asks for one byte, not zero, so a null result
    // can only mean a failed allocation. The caller owns the buffer and releases it with
    // std::free.
    auto* buffer = static_cast<unsigned char*>(std::malloc(fileSize + 1));
    if (!buffer) {
        log("fileutils: cannot allocate %zu bytes for '%s'", fileSize, path.c_str());
        std::fclose(file);
        return nullptr;
    }
    // A file that shrank while being read gives what was there; an I/O error gives nothing.
    const size_t readCount = std::fread(buffer, 1, fileSize, file);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        log("fileutils: reading '%s' failed after %zu of %zu bytes", path.c_str(), readCount, fileSize);
        std::free(buffer);
        return nullptr;
    }
    // Placed after the bytes actually read, not at fileSize: if a 100-byte file gave 60, the zero
    // goes to index 60. outSize does not count it.
    buffer[readCount] = '\0';
    *outSize = static_cast<int64_t>(readCount);
    return buffer;
}

// Tells getDataIntoBuffer how to go on: NotOnDisk lets it try getDataFromFile, while Failed ends
// the attempt, because the file is there but could not be read.
enum class PlainRead { Read, NotOnDisk, Failed };

// Reads a regular file's bytes into the buffer, reusing its capacity. NotOnDisk when nothing can be opened
// under the path; every other failure is logged as readWholeFile logs it.
PlainRead readWholeFileInto(const std::string& path, FileBuffer* outBytes) {
    outBytes->clear();
    const int fd = openWithoutWaiting(path);
    if (fd < 0) {
        // These two codes mean that the name, or a folder on the way to it, does not exist. A file
        // that exists but may not be opened gives EACCES and so counts as Failed.
        return errno == ENOENT || errno == ENOTDIR ? PlainRead::NotOnDisk : PlainRead::Failed;
    }
    size_t fileSize = 0;
    if (!wholeFileSize(fd, path, &fileSize)) {
        ::close(fd);
        return PlainRead::Failed;
    }
    // One byte above the size, so a caller can append a terminating zero without the vector moving
    // its contents.
    outBytes->reserve(fileSize + 1);
    outBytes->resize(fileSize);
    // As readWholeFile: a file that shrank while being read gives what was there, one that grew the size
    // it had when opened; an I/O error gives nothing.
    size_t done = 0;
    while (done < fileSize) {
        const ssize_t n = ::read(fd, outBytes->data() + done, fileSize - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            log("fileutils: reading '%s' failed after %zu of %zu bytes", path.c_str(), done, fileSize);
            ::close(fd);
            outBytes->clear();
            return PlainRead::Failed;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    // Cuts off the part that read never filled. resize left those bytes uninitialised, so they
    // must not reach the caller.
    outBytes->resize(done);
    return PlainRead::Read;
}

// Splits at each "/" or "\": every piece keeps its separator, and the text after the last one (or the
// whole path when it has none) is the last piece.
std::vector<std::string> splitDirectoryComponents(const std::string& path) {
    // "/a/b" gives "/", "a/" and "b". Joined in order the pieces make up the path again, which
    // createDirectory relies on as it builds its prefixes.
    std::vector<std::string> components;
    size_t start = 0;
    while (start < path.size()) {
        const size_t found = path.find_first_of("/\\", start);
        if (found == std::string::npos) {
            components.push_back(path.substr(start));
            break;
        }
        components.push_back(path.substr(start, found - start + 1));
        start = found + 1;
    }
    return components;
}

// Compares characters, not path components: "/data/app" would also match "/data/application/x".
// That is why rootHolding and leavesRootByRealPath add a final "/" to the root first. An empty
// root holds nothing.
bool isInside(const std::string& root, const std::string& path) {
    return !root.empty() && path.compare(0, root.size(), root) == 0;
}

} // namespace

FileUtils::FileUtils() = default;

FileUtils::~FileUtils() = default;

// The pointer is reset after the delete, so a second call deletes null, which does nothing.
void FileUtils::destroyInstance() {
    delete s_sharedFileUtils;
    s_sharedFileUtils = nullptr;
}

// Works on the text alone, without touching the disk: "a/./b//../c.png" becomes "a/c.png". A ".."
// with no part left to drop returns false, as the second one in "a/../../b" does, and outName is
// then not written. A result may be empty, as for "a/..", so callers must check for that too.
bool FileUtils::normalizeRelativePath(const std::string& name, std::string* outName) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) {
            end = name.size();
        }
        const std::string part = name.substr(start, end - start);
        if (part == "..") {
            if (parts.empty()) {
                return false;
            }
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string result;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            result += '/';
        }
        result += parts[i];
    }
    // A trailing slash marks a directory name and is kept. It is not added to an empty result:
    // "a/../" would otherwise become "/", an absolute path.
    if (!result.empty() && !name.empty() && name.back() == '/') {
        result += '/';
    }
    *outName = std::move(result);
    return true;
}

// The empty resolution entry makes the search look directly in each folder as well. Calling this
// twice would enter both defaults twice.
bool FileUtils::init() {
    _searchPathArray.push_back(_defaultResRootPath);
    _searchResolutionsOrderArray.emplace_back();
    return true;
}

// Needed when files have been moved or deleted, since a cached path is handed out without looking
// at the disk again. Names that were not found are not cached and need no purge.
void FileUtils::purgeCachedEntries() {
    _fullPathCache.clear();
}

Data FileUtils::getData(const std::string& filename, bool forString) {
    Data result;
    if (filename.empty()) {
        return result;
    }
    const std::string fullPath = fullPathForFilename(filename);
    if (fullPath.empty()) {
        return result;
    }
    int64_t size = 0;
    unsigned char* buffer = readWholeFile(getSuitableFOpen(fullPath), forString ? "rt" : "rb", &size);
    // An empty file ends up like a missing one: its buffer is freed and the empty Data is
    // returned. Freeing null, after a failed read, does nothing.
    if (buffer && size > 0) {
        result.fastSet(buffer, size);
    } else {
        std::free(buffer);
    }
    return result;
}

std::string FileUtils::getStringFromFile(const std::string& filename) {
    const Data data = getData(filename, true);
    if (data.isNull()) {
        return std::string();
    }
    // Built from a C string, so it depends on the terminating zero that readWholeFile puts after
    // the last byte, and the text ends at the first zero byte in the file.
    return std::string(reinterpret_cast<const char*>(data.getBytes()));
}

Data FileUtils::getDataFromFile(const std::string& filename) {
    return getData(filename, false);
}

bool FileUtils::getDataIntoBuffer(const std::string& filename, FileBuffer* outBytes) {
    outBytes->clear();
    if (filename.empty()) {
        return false;
    }
    const std::string fullPath = fullPathForFilename(filename);
    const PlainRead read =
        fullPath.empty() ? PlainRead::NotOnDisk : readWholeFileInto(getSuitableFOpen(fullPath), outBytes);
    // An empty file returns false here, which matches getDataFromFile, where an empty file and a
    // missing one look alike.
    if (read == PlainRead::Read) {
        return !outBytes->empty();
    }
    if (read == PlainRead::Failed) {
        return false;
    }
    const Data data = getDataFromFile(filename);
    if (data.isNull()) {
        return false;
    }
    const auto* bytes = reinterpret_cast<const char*>(data.getBytes());
    const auto size = static_cast<size_t>(data.getSize());
    // Same spare byte as in readWholeFileInto, so the buffer has room for a terminating zero
    // whichever way it was filled.
    outBytes->reserve(size + 1);
    outBytes->assign(bytes, bytes + size);
    return true;
}

// Hands the malloc'ed buffer to the caller, who must std::free it. Unlike getData it tells an
// empty file from a missing one: the first gives a buffer and size 0, the second null.
unsigned char* FileUtils::getFileData(const std::string& filename, const char* mode, int64_t* outSize) {
    *outSize = 0;
    const std::string fullPath = fullPathForFilename(filename);
    if (fullPath.empty()) {
        return nullptr;
    }
    return readWholeFile(getSuitableFOpen(fullPath), mode, outSize);
}

unsigned char* FileUtils::getFileDataFromZip(const std::string& zipFilePath, const std::string& filename,
                                             int64_t* outSize) {
    *outSize = 0;
    if (zipFilePath.empty()) {
        return nullptr;
    }
    // The archive path is used as it stands; it does not go through the search paths.
    unzFile zip = unzOpen(zipFilePath.c_str());
    if (!zip) {
        // A missing archive returns null without a log line; one that exists but cannot be opened
        // as a zip is reported.
        if (::access(zipFilePath.c_str(), F_OK) == 0) {
            log("fileutils: '%s' is not a readable zip archive", zipFilePath.c_str());
        }
        return nullptr;
    }
    char entryName[kZipEntryNameBytes];
    unz_file_info info{};
    // The 1 asks minizip for a case-sensitive match, so "Icon.png" does not find "icon.png".
    if (unzLocateFile(zip, filename.c_str(), 1) != UNZ_OK ||
        unzGetCurrentFileInfo(zip, &info, entryName, sizeof(entryName), nullptr, 0, nullptr, 0) != UNZ_OK) {
        unzClose(zip);
        return nullptr;
    }
    // Checked before the allocation, because this size is just a number in the archive and a
    // damaged header could ask for far more memory than the entry needs.
    if (info.uncompressed_size > static_cast<uLong>(kMaxZipEntryBytes)) {
        log("fileutils: zip '%s': entry '%s' claims %lu bytes, above the limit of %lld", zipFilePath.c_str(),
            filename.c_str(), info.uncompressed_size, static_cast<long long>(kMaxZipEntryBytes));
        unzClose(zip);
        return nullptr;
    }
    if (unzOpenCurrentFile(zip) != UNZ_OK) {
        log("fileutils: zip '%s': entry '%s' cannot be opened", zipFilePath.c_str(), filename.c_str());
        unzClose(zip);
        return nullptr;
    }

    const auto size = static_cast<size_t>(info.uncompressed_size);
    // malloc(0) may return null, which would be taken for a failed allocation, so an empty entry
    // gets one byte. There is no terminating zero after the data, unlike in readWholeFile.
    auto* buffer = static_cast<unsigned char*>(std::malloc(size > 0 ? size : 1));
    const char* fault = buffer ? nullptr : "cannot be allocated";
    size_t done = 0;
    while (!fault && done < size) {
        // unzReadCurrentFile reports its count as an int, so one call must not ask for more than
        // INT_MAX bytes.
        const auto chunk = static_cast<unsigned int>(std::min<size_t>(size - done, INT_MAX));
        const int n = unzReadCurrentFile(zip, buffer + done, chunk);
        if (n <= 0) {
            fault = n < 0 ? "is corrupt" : "is shorter than its header says";
            break;
        }
        done += static_cast<size_t>(n);
    }
    // minizip checks the CRC when the entry is closed after all its bytes were read; that also catches
    // an entry longer than its header says, whose tail is never read.
    const int closeResult = unzCloseCurrentFile(zip);
    // A fault found while reading takes precedence, since closing an entry that was read only in
    // part says nothing more about it.
    if (!fault && closeResult == UNZ_CRCERROR) {
        fault = "failed its CRC check";
    } else if (!fault && closeResult != UNZ_OK) {
        fault = "is corrupt";
    }
    unzClose(zip);
    if (fault) {
        log("fileutils: zip '%s': entry '%s' %s (%zu of %zu bytes read)", zipFilePath.c_str(),
            filename.c_str(), fault, done, size);
        std::free(buffer);
        return nullptr;
    }
    *outSize = static_cast<int64_t>(size);
    return buffer;
}

// Returns an empty string when nothing is found or the name is refused. An absolute name comes
// back unchanged, without a check that the file exists.
std::string FileUtils::fullPathForFilename(const std::string& filename) {
    if (filename.empty()) {
        return std::string();
    }
    if (isAbsolutePath(filename)) {
        return filename;
    }
    // Absolute names may be read from any thread; a lookup touches the path cache.
    TS_ASSERT_MAIN_THREAD();
    const auto cached = _fullPathCache.find(filename);
    if (cached != _fullPathCache.end()) {
        return cached->second;
    }

    std::string newFilename;
    // The dictionary is applied first, so the name it puts in place of the given one is normalised
    // and checked as well.
    if (!normalizeRelativePath(getNewFilename(filename), &newFilename)) {
        log("fileutils: refusing '%s': it climbs out of the resource folder", filename.c_str());
        return std::string();
    }
    // Names such as "." or "a/.." shrink to nothing and would otherwise point at the search folder
    // itself.
    if (newFilename.empty()) {
        return std::string();
    }
    // Search paths are the outer loop: an earlier search path beats an earlier resolution directory.
    for (const std::string& searchPath : _searchPathArray) {
        for (const std::string& resolution : _searchResolutionsOrderArray) {
            std::string fullPath = getPathForFilename(newFilename, resolution, searchPath);
            if (!fullPath.empty()) {
                // A match that leads out of its root through a link ends the whole search; later
                // search paths are not tried, and nothing is cached.
                if (leavesRootByRealPath(rootHolding(fullPath), fullPath, filename)) {
                    return std::string();
                }
                // Keyed by the name as it was given, before the dictionary replaced it, which is
                // why setFilenameLookupDictionary has to clear the cache.
                _fullPathCache.emplace(filename, fullPath);
                return fullPath;
            }
        }
    }
    return std::string();
}

// Replaces a name once; the result is not looked up again.
std::string FileUtils::getNewFilename(const std::string& filename) const {
    const auto found = _filenameLookupDict.find(filename);
    return found == _filenameLookupDict.end() ? filename : found->second.asString();
}

// The resolution directory goes between the name's own folder and the file: "ui/btn.png" with
// "hd/" under "/res/" is looked for at "/res/ui/hd/btn.png".
std::string FileUtils::getPathForFilename(const std::string& filename, const std::string& resolutionDirectory,
                                          const std::string& searchPath) {
    std::string file = filename;
    std::string filePath;
    const size_t slash = filename.find_last_of('/');
    if (slash != std::string::npos) {
        filePath = filename.substr(0, slash + 1);
        file = filename.substr(slash + 1);
    }
    return getFullPathForDirectoryAndFilename(searchPath + filePath + resolutionDirectory, file);
}

std::string FileUtils::getFullPathForDirectoryAndFilename(const std::string& directory,
                                                          const std::string& filename) {
    std::string path = directory;
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    path += filename;
    return isFileExistInternal(path) ? path : std::string();
}

// A file that cannot be found, is empty, or has a version other than 1 leaves the present
// dictionary as it is. A valid file without a "filenames" map replaces it with an empty one.
void FileUtils::loadFilenameLookupDictionaryFromFile(const std::string& filename) {
    const std::string fullPath = fullPathForFilename(filename);
    if (fullPath.empty()) {
        return;
    }
    const ValueMap dict = getValueMapFromFile(fullPath);
    if (dict.empty()) {
        return;
    }
    const auto metadata = dict.find("metadata");
    // A file without a metadata map, or without a version in it, counts as version 0 and so is
    // ignored.
    int version = 0;
    if (metadata != dict.end() && metadata->second.getType() == Value::Type::MAP) {
        const ValueMap& meta = metadata->second.asValueMap();
        const auto found = meta.find("version");
        version = found == meta.end() ? 0 : found->second.asInt();
    }
    if (version != 1) {
        log("fileutils: lookup file '%s' has version %d, not 1; ignored", fullPath.c_str(), version);
        return;
    }
    const auto filenames = dict.find("filenames");
    if (filenames != dict.end() && filenames->second.getType() == Value::Type::MAP) {
        setFilenameLookupDictionary(filenames->second.asValueMap());
    } else {
        setFilenameLookupDictionary(ValueMap());
    }
}

void FileUtils::setFilenameLookupDictionary(const ValueMap& filenameLookupDict) {
    _fullPathCache.clear();
    // The caller may pass this object's own dictionary; copying it onto itself would be pointless
    // work.
    if (&filenameLookupDict != &_filenameLookupDict) {
        _filenameLookupDict = filenameLookupDict;
    }
}

std::string FileUtils::fullPathFromRelativeFile(const std::string& filename,
                                                const std::string& relativeFile) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the directory is empty. With
    // "/res/ui/menu.plist" it is "/res/ui/", and "a.png" becomes "/res/ui/a.png".
    const std::string directory = relativeFile.substr(0, relativeFile.rfind('/') + 1);
    const std::string name = getNewFilename(filename);
    const std::string joined = directory + name;

    // Names in data files are relative to the file that names them; they may move around inside the
    // root that file was found under, never out of it: by name (a "..") or through a link on the way.
    const bool absolute = isAbsolutePath(joined);
    const std::string root = absolute ? rootHolding(directory) : std::string();
    // A folder under none of the known roots gives no boundary to measure the name against, so the
    // joined path is returned as it is.
    if (absolute && root.empty()) {
        return joined;
    }
    std::string normalized;
    // Cutting off the root makes normalizeRelativePath count from it: under "/res/",
    // "/res/ui/../img/a.png" passes and "/res/ui/../../a.png" is refused. The normalised text
    // serves only as the test; the path returned keeps its "..".
    if (joined.find("..") != std::string::npos &&
        !normalizeRelativePath(joined.substr(root.size()), &normalized)) {
        log("fileutils: refusing '%s' relative to '%s': it climbs out of its folder", filename.c_str(),
            relativeFile.c_str());
        return std::string();
    }
    if (leavesRootByRealPath(root, joined, filename)) {
        return std::string();
    }
    return joined;
}

// Both sides are resolved before they are compared, because the root itself may be reached through
// a link. If "/res/skin" links to "/tmp/skin", then "/res/skin/a.png" resolves to
// "/tmp/skin/a.png", which is not inside "/res/", and the result is true. Relative paths, and an
// empty root, are not judged and give false.
bool FileUtils::leavesRootByRealPath(const std::string& root, const std::string& fullPath,
                                     const std::string& name) const {
    if (!isAbsolutePath(root) || !isAbsolutePath(fullPath)) {
        return false;
    }
    char realFile[PATH_MAX];
    if (!::realpath(fullPath.c_str(), realFile)) {
        // Nothing there to follow (a name a data file gives before the file is made).
        return false;
    }
    char realRoot[PATH_MAX];
    if (!::realpath(root.c_str(), realRoot)) {
        log("fileutils: refusing '%s': the real path of its folder '%s' cannot be found", name.c_str(),
            root.c_str());
        return true;
    }
    std::string inside(realRoot);
    if (inside.back() != '/') {
        inside += '/';
    }
    if (isInside(inside, realFile)) {
        return false;
    }
    log("fileutils: refusing '%s': through a link it leads to '%s', outside its folder '%s'", name.c_str(),
        realFile, inside.c_str());
    return true;
}

std::string FileUtils::rootHolding(const std::string& directory) const {
    // The widest root that holds the folder: roots may nest (a search path inside the resource folder),
    // and a name may move between them as long as it stays inside the outer one.
    std::string widest;
    auto consider = [&](std::string root) {
        // A writable path set without its final "/" must not hold a sibling that shares its prefix.
        if (!root.empty() && root.back() != '/') {
            root += '/';
        }
        // All candidates that pass are prefixes of the same path, so the shortest is the widest.
        // With "/res/" and "/res/skins/" as roots, "/res/skins/a.png" gives "/res/". If none
        // passes, the result stays empty.
        if (isAbsolutePath(root) && isInside(root, directory) &&
            (widest.empty() || root.size() < widest.size())) {
            widest = std::move(root);
        }
    };
    consider(_defaultResRootPath);
    for (const std::string& searchPath : _searchPathArray) {
        consider(searchPath);
    }
    consider(getWritablePath());
    return widest;
}

void FileUtils::setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder) {
    // Cached paths were found under the old order and might name a file that no longer comes
    // first.
    _fullPathCache.clear();
    _searchResolutionsOrderArray.clear();
    bool hasEmpty = false;
    for (std::string order : searchResolutionsOrder) {
        if (order.empty()) {
            hasEmpty = true;
        } else if (order.back() != '/') {
            order += '/';
        }
        _searchResolutionsOrderArray.push_back(std::move(order));
    }
    // Without an empty entry, files lying directly in a folder would not be found. It goes last,
    // so {"hd"} becomes {"hd/", ""} and the more specific directory wins; a caller who lists an
    // empty entry decides its place.
    if (!hasEmpty) {
        _searchResolutionsOrderArray.emplace_back();
    }
}

void FileUtils::addSearchResolutionsOrder(const std::string& order, bool front) {
    std::string resolution = order;
    if (!resolution.empty() && resolution.back() != '/') {
        resolution += '/';
    }
    // At the front it is tried before the others within each search path. At the back it comes
    // after the empty entry that init or setSearchResolutionsOrder left, so a file directly in the
    // folder is found first.
    if (front) {
        _searchResolutionsOrderArray.insert(_searchResolutionsOrderArray.begin(), std::move(resolution));
    } else {
        _searchResolutionsOrderArray.push_back(std::move(resolution));
    }
}

const std::vector<std::string>& FileUtils::getSearchResolutionsOrder() const {
    return _searchResolutionsOrderArray;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& searchPaths) {
    _fullPathCache.clear();
    _searchPathArray.clear();
    bool hasDefaultRoot = false;
    for (const std::string& given : searchPaths) {
        // Relative search paths lie below the default resource root; absolute ones are taken as
        // given.
        std::string path = isAbsolutePath(given) ? given : _defaultResRootPath + given;
        if (!path.empty() && path.back() != '/') {
            path += '/';
        }
        hasDefaultRoot = hasDefaultRoot || path == _defaultResRootPath;
        _searchPathArray.push_back(std::move(path));
    }
    // The default root is added last if the caller left it out, so the program's own resources are
    // still found when the given paths do not have them.
    if (!hasDefaultRoot) {
        _searchPathArray.push_back(_defaultResRootPath);
    }
}

void FileUtils::addSearchPath(const std::string& searchPath, bool front) {
    std::string path = isAbsolutePath(searchPath) ? searchPath : _defaultResRootPath + searchPath;
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    if (front) {
        _searchPathArray.insert(_searchPathArray.begin(), std::move(path));
    } else {
        _searchPathArray.push_back(std::move(path));
    }
}

const std::vector<std::string>& FileUtils::getSearchPaths() const {
    return _searchPathArray;
}

void FileUtils::setWritablePath(const std::string& writablePath) {
    _writablePath = writablePath;
}

void FileUtils::setPopupNotify(bool notify) {
    s_popupNotify = notify;
}

bool FileUtils::isPopupNotify() const {
    return s_popupNotify;
}

// This class parses nothing here and answers with an empty map, which
// loadFilenameLookupDictionaryFromFile takes as having nothing to load.
ValueMap FileUtils::getValueMapFromFile(const std::string&) {
    return ValueMap();
}

ValueMap FileUtils::getValueMapFromData(const char*, int) {
    return ValueMap();
}

bool FileUtils::writeToFile(const ValueMap&, const std::string&) {
    return false;
}

ValueVector FileUtils::getValueVectorFromFile(const std::string&) {
    return ValueVector();
}

// Judges only paths that begin with the writable folder, and by their text alone. With "/save/" as
// that folder, "/save/a/../x" passes and "/save/a/../../x" is refused. Paths that begin elsewhere
// get false, which lets the operation go on.
bool FileUtils::refusesWrite(const std::string& path, const char* operation) const {
    const std::string root = getWritablePath();
    std::string normalized;
    if (isInside(root, path) && !normalizeRelativePath(path.substr(root.size()), &normalized)) {
        log("fileutils: refusing to %s '%s': it climbs out of the writable folder", operation, path.c_str());
        return true;
    }
    return false;
}

bool FileUtils::writeStringToFile(const std::string& text, const std::string& fullPath) {
    Data data;
    // Uses the text's size, not a terminator, so zero bytes inside it are passed on too.
    data.copy(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int64_t>(text.size()));
    return writeDataToFile(data, fullPath);
}

bool FileUtils::writeDataToFile(const Data& data, const std::string& fullPath) {
    if (fullPath.empty() || refusesWrite(fullPath, "write")) {
        return false;
    }
    return writeAtomically(getSuitableFOpen(fullPath), data.getBytes(), static_cast<size_t>(data.getSize()));
}

bool FileUtils::writeValueMapToFile(const ValueMap& dict, const std::string& fullPath) {
    std::string xml;
    // toXml comes last, so no text is built for a refused path. The XML is complete in memory
    // before the target is touched, and a failed conversion leaves the old file alone.
    if (fullPath.empty() || refusesWrite(fullPath, "write") || !PropertyList::toXml(dict, &xml)) {
        return false;
    }
    return writeAtomically(getSuitableFOpen(fullPath), reinterpret_cast<const unsigned char*>(xml.data()),
                           xml.size());
}

bool FileUtils::writeValueVectorToFile(const ValueVector& vector, const std::string& fullPath) {
    std::string xml;
    if (fullPath.empty() || refusesWrite(fullPath, "write") || !PropertyList::toXml(vector, &xml)) {
        return false;
    }
    return writeAtomically(getSuitableFOpen(fullPath), reinterpret_cast<const unsigned char*>(xml.data()),
                           xml.size());
}

// Returns the name unchanged, as paths need no conversion on this platform. The read and write
// methods pass their paths through it just before they reach the system.
std::string FileUtils::getSuitableFOpen(const std::string& filenameUtf8) const {
    return filenameUtf8;
}

bool FileUtils::isFileExist(const std::string& filename) {
    if (isAbsolutePath(filename)) {
        return isFileExistInternal(filename);
    }
    // A relative name goes through the full search, with its main-thread rule, and a hit is cached
    // for the read that usually follows.
    return !fullPathForFilename(filename).empty();
}

std::string FileUtils::getFileExtension(const std::string& filePath) const {
    // Only the last component counts: a dot in a directory name is not an extension.
    const size_t slash = filePath.find_last_of('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = filePath.find_last_of('.');
    // "/a.b/readme" has its last dot before the name starts, so it has no extension. "x.TAR.GZ"
    // gives ".gz", and a name like ".profile" counts as all extension.
    if (dot == std::string::npos || dot < nameStart) {
        return std::string();
    }
    std::string extension = filePath.substr(dot);
    // The lambda takes unsigned char because tolower is undefined for negative values, which the
    // bytes of a UTF-8 name can have as plain char.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

bool FileUtils::isAbsolutePath(const std::string& path) const {
    return !path.empty() && path[0] == '/';
}

bool FileUtils::isDirectoryExistInternal(const std::string& dirPath) const {
    struct stat info {};
    return ::stat(dirPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool FileUtils::isDirectoryExist(const std::string& dirPath) {
    if (isAbsolutePath(dirPath)) {
        return isDirectoryExistInternal(dirPath);
    }
    const auto cached = _fullPathCache.find(dirPath);
    if (cached != _fullPathCache.end()) {
        // The cache is shared with file lookups, so the path stored under this name may be a file
        // or may be gone by now; the disk is asked again.
        return isDirectoryExistInternal(cached->second);
    }
    std::string name;
    if (!normalizeRelativePath(dirPath, &name)) {
        log("fileutils: refusing '%s': it climbs out of the resource folder", dirPath.c_str());
        return false;
    }
    if (name.empty()) {
        return false;
    }
    if (name.back() != '/') {
        // The resolution directory goes below the named one, so they need a separator between them.
        name += '/';
    }
    // Same order as in fullPathForFilename: "ui" with "hd/" under "/res/" is tried as
    // "/res/ui/hd/". The filename dictionary is not consulted for directories.
    for (const std::string& searchPath : _searchPathArray) {
        for (const std::string& resolution : _searchResolutionsOrderArray) {
            const std::string candidate = searchPath + name + resolution;
            if (isDirectoryExistInternal(candidate)) {
                _fullPathCache.emplace(dirPath, candidate);
                return true;
            }
        }
    }
    return false;
}

bool FileUtils::createDirectory(const std::string& dirPath) {
    if (dirPath.empty() || refusesWrite(dirPath, "create")) {
        return false;
    }
    if (isDirectoryExist(dirPath)) {
        return true;
    }
    std::string prefix;
    // Creates the missing levels from the top down: for "/a/b/c" the prefixes are "/", "/a/",
    // "/a/b/" and "/a/b/c". Levels made before a failure are left in place.
    for (const std::string& component : splitDirectoryComponents(dirPath)) {
        prefix += component;
        // Without its separator, so that a file standing there is seen as a file, not as ENOTDIR.
        std::string entry = prefix;
        if (entry.size() > 1 && (entry.back() == '/' || entry.back() == '\\')) {
            entry.pop_back();
        }
        struct stat info {};
        if (::stat(entry.c_str(), &info) == 0) {
            if (S_ISDIR(info.st_mode)) {
                continue;
            }
            log("fileutils: cannot create directory '%s': '%s' exists and is not a directory",
                dirPath.c_str(), entry.c_str());
            return false;
        }
        // Another thread or process may create the directory between the stat and the mkdir;
        // EEXIST is therefore accepted if a directory now stands there.
        if (::mkdir(prefix.c_str(), 0777) != 0 && !(errno == EEXIST && isDirectoryExistInternal(prefix))) {
            log("fileutils: cannot create directory '%s': %s", prefix.c_str(), std::strerror(errno));
            return false;
        }
    }
    return true;
}

bool FileUtils::removeDirectory(const std::string& dirPath) {
    // The final "/" is required: "/save/old" returns false and removes nothing, while "/save/old/"
    // is walked.
    if (dirPath.empty() || dirPath.back() != '/' || refusesWrite(dirPath, "remove")) {
        return false;
    }
    // Depth first, so each directory is empty when its turn comes; symbolic links are removed, not followed.
    return ::nftw(dirPath.c_str(), removeVisitedEntry, 64, FTW_DEPTH | FTW_PHYS) == 0;
}

bool FileUtils::removeFile(const std::string& filepath) {
    if (refusesWrite(filepath, "remove")) {
        return false;
    }
    // std::remove also deletes an empty directory, so a path to one succeeds here as well.
    return std::remove(getSuitableFOpen(filepath).c_str()) == 0;
}

bool FileUtils::renameFile(const std::string& path, const std::string& oldName, const std::string& name) {
    // The parts are joined as plain text, so path must bring its own final "/".
    return renameFile(path + oldName, path + name);
}

bool FileUtils::renameFile(const std::string& oldFullPath, const std::string& newFullPath) {
    // Both ends are checked, as a rename takes a name away in one place and creates one in the
    // other. A file already at the new path is replaced.
    if (refusesWrite(oldFullPath, "rename") || refusesWrite(newFullPath, "rename")) {
        return false;
    }
    return std::rename(getSuitableFOpen(oldFullPath).c_str(), getSuitableFOpen(newFullPath).c_str()) == 0;
}

int64_t FileUtils::getFileSize(const std::string& filepath) {
    std::string fullPath = filepath;
    if (!isAbsolutePath(filepath)) {
        fullPath = fullPathForFilename(filepath);
        // Two different answers for a missing file: a relative name the search cannot find gives
        // 0, while a path that stat cannot reach gives -1.
        if (fullPath.empty()) {
            return 0;
        }
    }
    struct stat info {};
    if (::stat(getSuitableFOpen(fullPath).c_str(), &info) != 0) {
        return -1;
    }
    return static_cast<int64_t>(info.st_size);
}

} // namespace tessel
