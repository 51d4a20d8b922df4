#include "net/NetTestSupport.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "base/Scheduler.h"
#include "net/TimeMgr.h"

namespace net_test {

bool runFramesUntil(const std::function<bool()>& done, double maxSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        tessel::Director::getInstance()->getScheduler()->update(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

std::string onlineTime(int year, int dayOfYear, int hour, int minute, int second) {
    char text[64];
    std::snprintf(text, sizeof text, "%d-%d-%d-%d-%d", year, dayOfYear, hour, minute, second);
    return text;
}

bool setClock(const std::string& onlineTimeText) {
    TimeMgr::setTimeSource([onlineTimeText] { return onlineTimeText; });
    TimeMgr* clock = TimeMgr::getInstance();
    // A fetch already under way read the old source: let it end first.
    if (!runFramesUntil([clock] { return !clock->isFetching(); })) {
        return false;
    }
    clock->startThread();
    return runFramesUntil([clock] { return !clock->isFetching(); }) && clock->hasOnlineTime();
}

} // namespace net_test

namespace {

void dropOnline() {
    // Ends what a test left in flight before the pools go: queued functions may hold responses.
    TimeMgr::destroyInstance();
    tessel::Director::getInstance()->getScheduler()->update(0.0f);
    tessel::PoolManager::getInstance()->getCurrentPool()->clear();
}

} // namespace

void NetTest::SetUp() {
    GameDataTest::SetUp();
    // No test reaches the network unless it sets an address of its own server.
    NetSettings::set(NetSettings{});
    TimeMgr::setTimeSource([] { return std::string("error"); });
}

void NetTest::TearDown() {
    dropOnline();
    TimeMgr::setTimeSource(nullptr);
    NetSettings::set(NetSettings{});
    GameDataTest::TearDown();
}
