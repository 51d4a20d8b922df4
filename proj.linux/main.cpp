// Entry point of the game on Linux. Until the director and the window exist it runs the frame loop's
// runtime services (scheduler, autorelease pool) at 60 frames per second.
#include <chrono>
#include <cstdio>
#include <thread>

#include "CommandLine.h"
#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"


int main(int argc, char** argv) {
    const CommandLine options = CommandLine::parse(argc, argv);
    if (!options.error.empty()) {
        std::fprintf(stderr, "game: %s\n%s", options.error.c_str(), CommandLine::usage());
        return 2;
    }
    if (options.showHelp) {
        std::fputs(CommandLine::usage(), stdout);
        return 0;
    }

    using namespace tessel;
    constexpr auto kFrame = std::chrono::microseconds(16667);

    auto next = std::chrono::steady_clock::now();
    for (long frame = 0; options.frameCount < 0 || frame < options.frameCount; ++frame) {

        PoolManager::getInstance()->getCurrentPool()->clear();
        next += kFrame;
        std::this_thread::sleep_until(next);
    }

    PoolManager::destroyInstance();
    return 0;
}
