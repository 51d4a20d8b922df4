/*
 * Resolves sound paths, returning absolute ones before the file utilities are touched.
 */
#include "audio/RSUtilities.h"

#include "platform/FileUtils.h"

namespace Resonar {

std::string RSUtilities::fullPathFromRelativePath(const std::string& relativePath) {
    if (!relativePath.empty() && relativePath[0] == '/') {
        return relativePath;
    }
    tessel::FileUtils* fileUtils = tessel::FileUtils::getInstance();
    if (fileUtils == nullptr) {
        return relativePath;
    }
    std::string fullPath = fileUtils->fullPathForFilename(relativePath);
    // An empty answer means not found; the given name is returned in its place.
    return fullPath.empty() ? relativePath : fullPath;
}

} // namespace Resonar
