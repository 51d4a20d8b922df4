// A temporary folder for generated files, removed with everything in it at destruction. Header-only so
// that the benchmarks, which compile a few test sources each, use it too.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace tessel::test {

class TempFolder {
public:
    /// Made under the system's temporary folder as "<prefix>-XXXXXX"; the path is empty when that fails.
    explicit TempFolder(const std::string& prefix = "tessel-files") {
        std::error_code error;
        const std::filesystem::path root = std::filesystem::temp_directory_path(error);
        std::string pattern =
            ((error ? std::filesystem::path("/tmp") : root) / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            _path = pattern;
        }
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!_path.empty()) {
            std::filesystem::remove_all(_path, ignored);
        }
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return _path; }
    std::string file(const std::string& name) const { return (_path / name).string(); }

private:
    std::filesystem::path _path;
};

} // namespace tessel::test
