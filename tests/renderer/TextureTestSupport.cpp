/*
 * Gives tests disposable folders, raw files and predictable pixels. Folder names combine the tag,
 * the process id and a process-wide counter, so parallel runs and repeated tags do not collide.
 * The folder calls take an error code rather than throw.
 */
#include "TextureTestSupport.h"
#include "base/TextJoin.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>

namespace tessel::test {

ScratchFolder::ScratchFolder(const std::string& tag) {
    static std::atomic<int> s_counter{0};
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        (tessel::joinText("tessel-", tag, "-", ::getpid(), "-", s_counter.fetch_add(1)));
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    std::filesystem::create_directories(folder, error);
    _path = folder.string() + "/";
}

ScratchFolder::~ScratchFolder() {
    std::error_code error;
    std::filesystem::remove_all(_path, error);
}

bool writeFileBytes(const std::string& path, const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so the file is closed even after a short write, and a failed flush also
    // gives false.
    return std::fclose(file) == 0 && written;
}

std::vector<uint8_t> makeGradientRgba(int width, int height, int seed) {
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
            // The last column reaches 255: width 3 gives 0, 127, 255. Width 1 divides by 1, not 0.
            p[0] = uint8_t(x * 255 / (width > 1 ? width - 1 : 1));
            p[1] = uint8_t(y * 255 / (height > 1 ? height - 1 : 1));
            p[2] = uint8_t(seed * 37);
            p[3] = 255;
        }
    }
    return pixels;
}

} // namespace tessel::test
