// The options of the Linux shell's command line.
#pragma once

#include <cstdint>
#include <string>

struct CommandLine {
    bool showHelp = false;
    // Draw off screen (EGL pbuffer) instead of opening a window.
    bool headless = false;
    // Frames to run before exiting; negative runs until the program is asked to stop.
    long frameCount = -1;
    // The resource folder; empty keeps $TESSEL_RESOURCES or "Resources/" beside the program.
    std::string resourceRoot;
    // Show the director's statistics (frame rate, draw calls, vertices) in the bottom-left corner.
    bool showStats = false;
    // Where to write the last frame drawn as a PNG; empty writes none.
    std::string screenshotPath;
    // The writable folder (save database, user defaults, downloads); empty keeps the per-user one.
    std::string saveDir;
    // Whether --seed was given, and the seed of the game's random numbers.
    bool hasSeed = false;
    uint32_t seed = 0;
    // Every frame advances the game clock by exactly one animation interval.
    bool fixedStep = false;
    // A script of actions and checks run against the game; empty runs none.
    std::string playPath;
    // Where to write one line per frame drawn (its number, scene, screen, cost and draw calls); empty
    // writes none.
    std::string frameTimesPath;
    // List at exit every resource the run asked for and did not find.
    bool audit = false;
    // Tests of the whole program: a stand-in video-ad client that reports a video ready.
    bool testAdClient = false;
    std::string error;

    /// Parses argv; on a bad option `error` says what was wrong.
    static CommandLine parse(int argc, char** argv);

    /// The text printed for --help.
    static const char* usage();
};
