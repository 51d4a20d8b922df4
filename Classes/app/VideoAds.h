// Rewarded videos. This build has no ad client: `UnavailableAdClient` says so once, never reports a
// video ready (so the free-crystal button stays hidden) and answers a show with a message that ads are
// not available, granting nothing. `TestAdClient`, for tests of the whole program only, reports a video
// ready so that the button shows. `AdRewardDelegate` holds the game's rules for a client's reports,
// whatever client is behind them.
#pragma once

#include <string>

#include "ground/PlatformBridge.h"

namespace tessel {
class Scheduler;
} // namespace tessel

class AdRewardDelegate {
public:
    static constexpr int kWatchedToTheEnd = 2;
    static constexpr int kRewardCrystals = 5;
    static constexpr const char* kRewardText = "恭喜获得5钻石";

    /// Made on the main thread: reports from other threads are handed to it through the scheduler of
    /// the director of that moment.
    AdRewardDelegate();
    ~AdRewardDelegate();
    AdRewardDelegate(const AdRewardDelegate&) = delete;
    AdRewardDelegate& operator=(const AdRewardDelegate&) = delete;

    /// A video is ready: the main menu (when it exists) shows its free-crystal button.
    void onReady();
    void onError(int code, const std::string& message);
    void onStart();
    /// State 2 (watched to the end): the message "恭喜获得5钻石", 5 crystals, saved. Other states
    /// (error, skipped) grant nothing.
    void onFinish(const std::string& placement, int state);

private:
    void finishOnMainThread(const std::string& placement, int state);

    tessel::Scheduler* _scheduler;
};

class UnavailableAdClient final : public VideoAdClient {
public:
    /// Key of the strings table's "not available" text.
    static constexpr const char* kNotAvailableKey = "ads_not_available";

    void init() override;
    bool isReady() const override { return false; }
    void show() override;
};

/// A stand-in for tests of the whole program: started, it reports a video ready on the next frame (the
/// free-crystal button shows); asked to show one, it only logs, so nothing is ever granted.
class TestAdClient final : public VideoAdClient {
public:
    explicit TestAdClient(AdRewardDelegate& delegate) : _delegate(delegate) {}

    void init() override;
    bool isReady() const override { return true; }
    void show() override;

private:
    AdRewardDelegate& _delegate;
};
