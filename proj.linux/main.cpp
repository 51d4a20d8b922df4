// Entry point of the game on Linux. Until the director and the window exist it runs the frame loop's
// runtime services (scheduler, autorelease pool) at 60 frames per second.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include "CommandLine.h"
#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "base/Scheduler.h"
#include "platform/linux/LinuxFileUtils.h"

namespace {

std::atomic<bool> s_stopRequested{false};

void requestStop(int) { s_stopRequested.store(true); }

} // namespace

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
    if (!options.resourceRoot.empty()) {
        tessel::LinuxFileUtils::setResourceRoot(options.resourceRoot);
    }
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);

    using namespace tessel;
    constexpr float kFrameSeconds = 1.0f / 60.0f;
    const auto frameDuration = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<float>(kFrameSeconds));
    auto* scheduler = new Scheduler();
    auto next = std::chrono::steady_clock::now();
    for (long frame = 0; !s_stopRequested.load() && (options.frameCount < 0 || frame < options.frameCount);
         ++frame) {
        scheduler->update(kFrameSeconds);
        PoolManager::getInstance()->getCurrentPool()->clear();
        next += frameDuration;
        std::this_thread::sleep_until(next);
    }
    scheduler->release();
    PoolManager::destroyInstance();
    return 0;
}
