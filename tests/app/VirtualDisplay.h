// A virtual X server (Xvfb) of the test's own, on a display number the server picks free (-displayfd),
// so that tests running at once never share one; and the X tools a test drives a window with: xdotool
// for the mouse and xwd for a window's picture, read here into plain pixels.
#pragma once

#include <sys/types.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace tessel::test {

/// A window's picture: x from the left, y from the top, in the window's pixels.
struct WindowShot {
    int width = 0;
    int height = 0;
    /// Red, green and blue of each pixel, rows from the top.
    std::vector<uint8_t> rgb;

    bool empty() const { return rgb.empty(); }
    /// The share of pixels in the box [x0, x1) x [y0, y1) (clipped to the picture) that the test holds.
    template <typename Test> double share(int x0, int y0, int x1, int y1, Test test) const {
        int hits = 0;
        int all = 0;
        for (int y = std::max(0, y0); y < std::min(height, y1); ++y) {
            for (int x = std::max(0, x0); x < std::min(width, x1); ++x) {
                const uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
                hits += test(p[0], p[1], p[2]) ? 1 : 0;
                ++all;
            }
        }
        return all == 0 ? 0.0 : double(hits) / double(all);
    }
    /// Reads an XWD file's bytes (xwd's output: a ZPixmap of 32 bits a pixel); false when they are not
    /// one, with the reason in outError.
    bool readXwd(const std::string& bytes, std::string* outError);
};

class VirtualDisplay {
public:
    VirtualDisplay() = default;
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    /// Stops the server if it runs.
    ~VirtualDisplay();

    /// Starts Xvfb with one screen of that size; false (with the reason in outError) when it cannot be
    /// started or names no display within maxSeconds.
    bool start(int width, int height, std::string* outError, int maxSeconds = 20);
    /// ":N", once started.
    const std::string& display() const { return _display; }

    /// Runs an X tool on this display (arguments as words, no shell), its standard output into
    /// outOutput; its exit status, or -1 when it could not be run.
    int run(const std::vector<std::string>& arguments, std::string* outOutput = nullptr) const;
    /// The first window whose name matches the pattern, waited for up to maxSeconds; empty when none.
    std::string findWindow(const std::string& namePattern, int maxSeconds = 30) const;
    /// The window's picture now (xwd); empty when it could not be taken.
    WindowShot capture(const std::string& window, std::string* outError) const;

private:
    pid_t _pid = -1;
    std::string _display;
};

} // namespace tessel::test
