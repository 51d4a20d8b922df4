/*
 * Turns a file name carried by a layout into a path under the resource roots, with an empty string
 * as the one answer for every kind of refusal. The reference form unwraps the table's text and
 * passes it to layoutFilePath, which holds the actual path rules; existingLayoutResource adds a
 * lookup of the file on top.
 */
#include "editor-support/mosaic/LayoutResourcePath.h"

#include "base/Log.h"
#include "editor-support/mosaic/lyt_generated.h"
#include "platform/FileUtils.h"

namespace mosaic {

std::string layoutResourcePath(const lyt::ResourceReference* reference, const char* what) {
    if (!reference || !reference->path() || reference->path()->size() == 0) {
        return std::string();
    }
    return layoutFilePath(reference->path()->str(), what);
}

std::string layoutFilePath(const std::string& path, const char* what) {
    if (path.empty()) {
        return std::string();
    }
    tessel::FileUtils* files = tessel::FileUtils::getInstance();
    if (!files) {
        return std::string();
    }
    if (files->isAbsolutePath(path)) {
        tessel::log("lyt: %s '%s' is an absolute path; layouts name files under the resource folders", what,
                    path.c_str());
        return std::string();
    }
    std::string normalized;
    if (!tessel::FileUtils::normalizeRelativePath(path, &normalized)) {
        tessel::log("lyt: %s '%s' climbs out of the resource folders; it is not loaded", what, path.c_str());
        return std::string();
    }
    // "." or "a/.." name no file: empty, as a missing path is.
    return normalized;
}

std::string existingLayoutResource(const lyt::ResourceReference* reference, const char* what) {
    std::string path = layoutResourcePath(reference, what);
    // A non-empty path means layoutFilePath has already got a non-null FileUtils, so the pointer
    // is used here without a second check.
    if (!path.empty() && !tessel::FileUtils::getInstance()->isFileExist(path)) {
        path.clear();
    }
    return path;
}

} // namespace mosaic
