// The game's reach into the platform: message boxes, video ads, payments and the hooks the screens call.
// There is no native alert on this host: a message is logged and handed to the presenter, which the
// in-engine dialog (or a test) installs. Most other calls have no platform behind them here and answer
// fixed values. Main thread.
#pragma once

#include <functional>
#include <string>

/// Shows the text in a message box with an empty title and one button. Main thread.
void popMessageBox(const std::string& text);

/// Receives every message box's text; an empty presenter only logs. Returns the one it replaces.
using MessageBoxPresenter = std::function<void(const std::string& text)>;
MessageBoxPresenter setMessageBoxPresenter(MessageBoxPresenter presenter);

/// No toast on this platform: nothing is shown.
void popToast(const std::string& text);

/// The rewarded-video client of the build, as the game sees it.
class VideoAdClient {
public:
    virtual ~VideoAdClient() = default;
    /// Starts the client; its answers arrive at the delegate the application gave it.
    virtual void init() = 0;
    /// Whether a video can be shown now.
    virtual bool isReady() const = 0;
    /// Shows a rewarded video; the client reports its finish to the delegate.
    virtual void show() = 0;
};

/// The client initVideoAds and showVideoAd reach; null detaches. Not owned. Returns the previous one.
VideoAdClient* setVideoAdClient(VideoAdClient* client);
/// Starts the installed client (logged when there is none).
void initVideoAds();
/// Asks the installed client for a rewarded video; crystals come only from its finish report.
void showVideoAd();

/// Real money cannot be spent in this build: false.
bool isPaymentAvailable();
enum class PaymentResult { NotAvailable };
/// A purchase with real money: answers NotAvailable (logged); nothing is charged or granted.
PaymentResult buyWithRealMoney(const std::string& productId);

/// No push service and no rating prompt here: one log line each when the shell starts them.
void startPushNotifications();
void startRatingPrompt();

// Hooks of the screens with no effect on this platform.
void levelStartHook(const std::string& stageName);
void levelWinHook(const std::string& stageName);
void levelLoseHook(const std::string& stageName);
void playerLevelHook(const std::string& highestLevel);
void backKeyHook();
void pauseScreenHook(int value);
void announcementHook(const std::string& name, const std::string& value);

/// Every nickname is accepted: 0.
int nicknameCheck(const std::string& text);
/// Whether the nickname may not be used: blank (nothing but spaces), holding a control character or
/// ill-formed UTF-8, or holding a word of the list "config/nick_forbidden.txt" (one word a line, matched
/// without regard to ASCII case; read once). A missing list forbids only the first two.
bool isNickForbidden(const std::string& text);

/// The platform's local settings (kept in the user defaults, under "config_" and the key): the empty text
/// for a key never set.
std::string getConfigString(const std::string& key);
void setConfigString(const std::string& key, const std::string& value);
/// The channel of the ranking and gift-code requests: "1".
std::string getChannelId();
/// "1".
std::string getBuildParam();
/// No online parameters here: the empty text.
std::string getOnlineParam(const std::string& name);
