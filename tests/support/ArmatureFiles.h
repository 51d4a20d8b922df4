// The armature data files under a folder, for the fixtures that load every figure of a bundle before
// their tests. Header-only, as TempFolder.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace tessel::test {

/// Every armature data file under the folder, as paths relative to it; none when it cannot be read.
inline std::vector<std::string> armatureFilesUnder(const std::filesystem::path& root) {
    std::vector<std::string> paths;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(root, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->path().extension() == ".ExportJson") {
            paths.push_back(std::filesystem::relative(it->path(), root).string());
        }
    }
    return paths;
}

} // namespace tessel::test
