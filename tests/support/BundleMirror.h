// A test's own bundle made from the real one, to change a few files of it: every file is a hard link to
// the original when both folders lie on one file system, else a copy. Never a symbolic link: the file
// utilities refuse a link that leads out of its resource folder. Header-only, as TempFolder.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace tessel::test {

/// Mirrors every entry below `from` into `to` (folders made as needed), but those whose path relative to
/// `from` ("json/stage.json", or "fonts" for a whole folder) is in `leftOut`. A mirrored file may share
/// its bytes with the original: remove it, never write into it. False when a folder or file could not
/// be made.
inline bool mirrorFolder(const std::filesystem::path& from, const std::filesystem::path& to,
                         const std::vector<std::string>& leftOut = {}) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories(to, error);
    if (error) {
        return false;
    }
    bool made = true;
    for (auto entry = fs::recursive_directory_iterator(from, error); !error && entry != fs::end(entry);
         entry.increment(error)) {
        const std::string relative = fs::relative(entry->path(), from).generic_string();
        if (std::find(leftOut.begin(), leftOut.end(), relative) != leftOut.end()) {
            entry.disable_recursion_pending();
            continue;
        }
        const fs::path target = to / relative;
        std::error_code step;
        if (entry->is_directory()) {
            fs::create_directories(target, step);
        } else {
            fs::create_hard_link(entry->path(), target, step);
            if (step) {
                step.clear();
                fs::copy_file(entry->path(), target, step);
            }
        }
        made = made && !step;
    }
    return made && !error;
}

} // namespace tessel::test
