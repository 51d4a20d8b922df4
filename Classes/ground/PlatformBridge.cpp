/*
 * Answers the game's platform calls with what this host has. Message boxes and video ads go to a
 * presenter and a client installed from outside, and the calls still work, with a log line, while
 * neither is set. Nicknames are checked against a word list loaded at the first check that gets
 * that far, and local settings go through the user defaults. The remaining calls log, return a
 * constant or do nothing.
 */
#include "ground/PlatformBridge.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/Log.h"
#include "base/StringUtils.h"
#include "base/TextJoin.h"
#include "platform/FileUtils.h"
#include "platform/UserDefault.h"

using tessel::log;

namespace {

// A function-local static is built on first use, so a presenter can be installed even during
// another file's static initialisation.
MessageBoxPresenter& presenter() {
    static MessageBoxPresenter s_presenter;
    return s_presenter;
}

// Borrowed, not owned: whoever installs a client must detach it with null before destroying it.
VideoAdClient* s_adClient = nullptr;

constexpr const char* kNickWordList = "config/nick_forbidden.txt";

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

namespace {

// Changes only the bytes A to Z, so the bytes of multi-byte UTF-8 characters stay intact. Both the
// words and the names go through it, which makes their comparison ignore ASCII case.
std::string lowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = char(c - 'A' + 'a');
        }
    }
    return text;
}

// The initialiser runs once, so an edited list takes effect only in the next run.
const std::vector<std::string>& forbiddenWords() {
    static const std::vector<std::string> s_words = [] {
        std::vector<std::string> words;
        const std::string list = tessel::FileUtils::getInstance()->getStringFromFile(kNickWordList);
        if (list.empty()) {
            log("nickname: no word list '%s'; only blank names and control characters are refused",
                kNickWordList);
        }
        size_t start = 0;
        while (start < list.size()) {
            size_t end = list.find('\n', start);
            if (end == std::string::npos) {
                end = list.size();
            }
            std::string word = list.substr(start, end - start);
            while (!word.empty() && (word.back() == '\r' || word.back() == ' ')) {
                word.pop_back();
            }
            // An empty word must not get in: find would match it at position 0 of any name and
            // forbid them all. A '#' in the first column marks a comment line.
            if (!word.empty() && word[0] != '#') {
                words.push_back(lowerAscii(word));
            }
            // Steps over the newline. After a last line without one, end is list.size(), so start
            // passes the size and the loop stops: "ab\ncd" gives starts 0, 3 and 6.
            start = end + 1;
        }
        return words;
    }();
    return s_words;
}

} // namespace

bool isNickForbidden(const std::string& text) {
    const auto* cursor = reinterpret_cast<const uint8_t*>(text.data());
    if (!tessel::StringUtils::isLegalUtf8String(&cursor, cursor + text.size())) {
        return true;
    }
    // Stays true for the empty text too, so an empty nickname is refused.
    bool blank = true;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            return true;
        }
        if (c != ' ') {
            blank = false;
        }
    }
    if (blank) {
        return true;
    }
    const std::string lowered = lowerAscii(text);
    for (const std::string& word : forbiddenWords()) {
        // A word matches anywhere in the name, not only as a whole: "bad" in the list refuses
        // "Sinbad".
        if (lowered.find(word) != std::string::npos) {
            return true;
        }
    }
    return false;
}

std::string getConfigString(const std::string& key) {
    return tessel::UserDefault::getInstance()->getStringForKey((tessel::joinText("config_", key)).c_str());
}

void setConfigString(const std::string& key, const std::string& value) {
    tessel::UserDefault* defaults = tessel::UserDefault::getInstance();
    defaults->setStringForKey((tessel::joinText("config_", key)).c_str(), value);
    // Flushed after every single value, so a caller need not save the settings itself.
    defaults->flush();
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
