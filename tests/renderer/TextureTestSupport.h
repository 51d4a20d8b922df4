// Pieces of the texture tests and benchmarks: a scratch folder that removes itself, files of bytes, and
// generated pixels (PNG files come from support/PngFile.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/PngFile.h"

namespace tessel::test {

/// A fresh folder under the system temp dir, removed with everything in it when the object goes.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& tag);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    /// The folder, ending in "/".
    const std::string& path() const { return _path; }
    /// path() + name.
    std::string file(const std::string& name) const { return _path + name; }

private:
    std::string _path;
};

/// Writes the bytes as they are; false when the file cannot be written.
bool writeFileBytes(const std::string& path, const std::string& bytes);

/// width x height RGBA pixels whose colour depends on position and `seed`, alpha 255.
std::vector<uint8_t> makeGradientRgba(int width, int height, int seed);

} // namespace tessel::test
