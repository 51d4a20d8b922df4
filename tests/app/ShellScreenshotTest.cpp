// The game's shell run as a program: --stats with --screenshot writes the last headless frame as a PNG,
// with the statistics' ink in the bottom-left corner and nothing elsewhere; option errors are refused.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "GameProcess.h"
#include "platform/Image.h"
#include "support/TesselTest.h"

namespace tessel {
namespace {

// Exit status of the game run with the arguments.
int runGame(const std::vector<std::string>& arguments) {
    std::string output;
    return test::runGame(arguments, &output);
}

bool fileExists(const std::string& path) {
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        std::fclose(file);
        return true;
    }
    return false;
}

class ShellScreenshotTest : public test::TesselTest {};

TEST_F(ShellScreenshotTest, WritesTheLastHeadlessFrameWithTheStatisticsAtTheBottomLeft) {
    const std::string path = ::testing::TempDir() + "shell-screenshot.png";
    std::remove(path.c_str());
    // An empty resource folder: the start scene finds nothing to draw, the statistics' font is built in.
    const std::string empty = ::testing::TempDir() + "shell-screenshot-empty/";
    std::filesystem::create_directories(empty);
    ASSERT_EQ(runGame({"--headless", "--frames", "3", "--stats", "--resources", empty, "--screenshot", path}),
              0);
    ASSERT_TRUE(fileExists(path));

    auto* image = new Image();
    ASSERT_TRUE(image->initWithImageFile(path));
    ASSERT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
    // The game's design size in points is the headless surface's size in pixels.
    EXPECT_EQ(image->getWidth(), 640);
    EXPECT_EQ(image->getHeight(), 960);
    const int width = image->getWidth();
    const int height = image->getHeight();
    // Rows of the file run top down; (x, y) here counts from the bottom, as the labels are placed.
    const auto lit = [&](int x, int y) {
        const unsigned char* pixel =
            image->getData() + (size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4;
        return pixel[0] > 128;
    };
    // Three rows of labels, 22 points apart from the bottom, none wider than 15 cells of 12.
    int inkInRows[3] = {0, 0, 0};
    int inkElsewhere = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!lit(x, y)) {
                continue;
            }
            if (x < 15 * 12 && y < 3 * 22) {
                ++inkInRows[y / 22];
            } else {
                ++inkElsewhere;
            }
        }
    }
    image->release();
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_GT(inkInRows[row], 50);
    }
    EXPECT_EQ(inkElsewhere, 0);
    std::remove(path.c_str());
}

TEST_F(ShellScreenshotTest, RefusesAScreenshotWithoutAFileAndWritesNoneWithoutAFrame) {
    EXPECT_EQ(runGame({"--headless", "--frames", "1", "--screenshot"}), 2);
    const std::string path = ::testing::TempDir() + "shell-no-frame.png";
    std::remove(path.c_str());
    EXPECT_EQ(runGame({"--headless", "--frames", "0", "--screenshot", path}), 1);
    EXPECT_FALSE(fileExists(path));
}

} // namespace
} // namespace tessel
