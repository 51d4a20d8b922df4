#include "ground/PlatformBridge.h"

#include <utility>

#include "base/Log.h"

using tessel::log;

namespace {

MessageBoxPresenter& presenter() {
    static MessageBoxPresenter s_presenter;
    return s_presenter;
}

VideoAdClient* s_adClient = nullptr;

} // namespace

void popMessageBox(const std::string& text) {
    log("message box: %s", text.c_str());
    if (presenter()) {
        presenter()(text);
    }
}

MessageBoxPresenter setMessageBoxPresenter(MessageBoxPresenter next) {
    return std::exchange(presenter(), std::move(next));
}

void popToast(const std::string&) {}

VideoAdClient* setVideoAdClient(VideoAdClient* client) {
    return std::exchange(s_adClient, client);
}

void initVideoAds() {
    if (!s_adClient) {
        log("ads: no video-ad client in this build");
        return;
    }
    s_adClient->init();
}

void showVideoAd() {
    if (!s_adClient) {
        log("ads: no video-ad client in this build");
        return;
    }
    s_adClient->show();
}

bool isPaymentAvailable() {
    return false;
}

PaymentResult buyWithRealMoney(const std::string& productId) {
    log("payments: '%s' not bought: payments are not available in this build", productId.c_str());
    return PaymentResult::NotAvailable;
}

void startPushNotifications() {
    log("push: no push-notification service in this build");
}

void startRatingPrompt() {
    log("rating: no rating prompt in this build");
}

void levelStartHook(const std::string&) {}
void levelWinHook(const std::string&) {}
void levelLoseHook(const std::string&) {}
void playerLevelHook(const std::string&) {}
void backKeyHook() {}
void pauseScreenHook(int) {}
void announcementHook(const std::string&, const std::string&) {}

int nicknameCheck(const std::string&) {
    return 0;
}

bool isNickForbidden(const std::string&) {
    return false;
}

std::string getChannelId() {
    return "1";
}

std::string getBuildParam() {
    return "1";
}

std::string getOnlineParam(const std::string&) {
    return std::string();
}
