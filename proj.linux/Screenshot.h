// The shell's --screenshot: reads back the frame just drawn and writes it as a PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessel {
class GLView;
} // namespace tessel

/// RGBA8 pixels as GL reads them: rows bottom-up.
struct FramePixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

/// Reads the whole surface of the view from the bound framebuffer; call it before the buffers are
/// swapped. False (with a message on stderr) when GL reports an error.
bool readFramePixels(const tessel::GLView& view, FramePixels* outPixels);

/// Whether a screenshot can be written there, checked by creating (and removing) its temporary file and
/// by whether that file may then be renamed over the path (not a folder, not another user's file in a
/// sticky folder); false, with the reason in outWhy, when it cannot.
bool canCreateScreenshot(const std::string& path, std::string* outWhy);

/// Writes the pixels top row first as an 8-bit RGBA PNG, under a temporary name renamed over the path
/// once whole; false (with a message on stderr) when the file cannot be written.
bool writeFramePng(const std::string& path, const FramePixels& pixels);
