/*
 * Turns the reports of a video-ad client into changes of the game, and provides two clients that
 * play no video. Reports may come from other threads, so those that touch the menu or the save are
 * first handed to the main thread through the scheduler. Only a finished video with the right end
 * state reaches the reward.
 */
#include "app/VideoAds.h"

#include "base/Director.h"
#include "base/Log.h"
#include "base/MainThread.h"
#include "base/Scheduler.h"
#include "data/ResMgr.h"
#include "data/UserData.h"
#include "ground/GameMenu.h"

using tessel::log;

// The scheduler is fetched once here and retained, so a report from another thread need not ask
// the director for it; the destructor gives the reference back.
AdRewardDelegate::AdRewardDelegate() : _scheduler(tessel::Director::getInstance()->getScheduler()) {
    _scheduler->retain();
}

AdRewardDelegate::~AdRewardDelegate() {
    _scheduler->release();
}

void AdRewardDelegate::onReady() {
    if (!tessel::isMainThread()) {
        // Queues this same method, which then passes the thread check and goes on. The queued
        // function holds a plain pointer, so the delegate must outlive it.
        _scheduler->performFunctionInEngineThread([this] { onReady(); });
        return;
    }
    log("ads: a video is ready");
    if (GameMenu* menu = GameMenu::current()) {
        menu->setAdButtonVisible(true);
    }
}

void AdRewardDelegate::onError(int code, const std::string& message) {
    log("ads: error %d: %s", code, message.c_str());
}

void AdRewardDelegate::onStart() {
    log("ads: a video started");
}

void AdRewardDelegate::onFinish(const std::string& placement, int state) {
    // The grant changes the save data and the main menu, which live on the main thread.
    if (!tessel::isMainThread()) {
        // The placement is captured by value because the caller's string may be gone when the
        // function runs.
        _scheduler->performFunctionInEngineThread(
            [this, placement, state] { finishOnMainThread(placement, state); });
        return;
    }
    finishOnMainThread(placement, state);
}

void AdRewardDelegate::finishOnMainThread(const std::string& placement, int state) {
    log("ads: video '%s' finished with state %d", placement.c_str(), state);
    if (state != kWatchedToTheEnd) {
        return;
    }
    popMessageBox(kRewardText);
    UserData* data = UserData::getInstance();
    data->addCrystal(kRewardCrystals);
    data->saveAll(true);
}

void UnavailableAdClient::init() {
    log("ads: the video-ad client is not available in this build");
}

void UnavailableAdClient::show() {
    log("ads: no video to show: the video-ad client is not available in this build");
    popMessageBox(ResMgr::getInstance()->text(kNotAvailableKey));
}

void TestAdClient::init() {
    log("ads: the test client stands in for the video-ad client");
    // A real client answers later, never inside its start.
    AdRewardDelegate* delegate = &_delegate;
    // The function captures the delegate rather than the client, so it depends on the delegate's
    // lifetime alone.
    tessel::Director::getInstance()->getScheduler()->performFunctionInEngineThread(
        [delegate] { delegate->onReady(); });
}

void TestAdClient::show() {
    log("ads: the test client shows no video; nothing is granted");
}
