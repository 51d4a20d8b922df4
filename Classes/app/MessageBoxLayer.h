// The in-game message box behind popMessageBox: a dark layer over the running scene with a panel that
// holds exactly the text (empty title) and one button, "我知道了" (the strings table's "msgbox_ok", in the
// table's language, where it has one). It claims and swallows every touch
// until the button closes it, and never blocks the main loop. Boxes asked for while one is open wait
// in order; a box whose scene goes away before it was closed comes back over the next scene.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "2d/Layer.h"

namespace tessel {
class Label;
} // namespace tessel

class MessageBoxLayer : public tessel::LayerColor {
public:
    static constexpr const char* kFont = "fonts/cjk-fallback.ttf";
    /// The CJK font has no Latin letters: a text of ASCII alone is drawn in this one.
    static constexpr const char* kLatinFont = "fonts/Marker Felt.ttf";
    static constexpr const char* kButtonText = "我知道了";
    /// The strings table's key of the button's title; kButtonText where the table lacks it.
    static constexpr const char* kButtonKey = "msgbox_ok";
    /// Above every screen, dialog and tutorial overlay of the game.
    static constexpr int kZOrder = 100000;

    /// Null (logged) when the layer cannot be made. `onClosed` runs once the button was released.
    static MessageBoxLayer* create(const std::string& text, std::function<void()> onClosed);

    const std::string& getText() const { return _text; }
    tessel::Label* getTextLabel() const { return _textLabel; }
    tessel::Label* getButtonLabel() const { return _buttonLabel; }
    /// The button's rectangle in the layer's space.
    const tessel::Rect& getButtonRect() const { return _buttonRect; }
    bool wasClosed() const { return _closed; }

    /// What the button does: removes the box and reports it.
    void close();

    void onExit() override;

private:
    bool initWithText(const std::string& text, std::function<void()> onClosed);

    std::string _text;
    std::function<void()> _onClosed;
    std::function<void()> _onLeftUnclosed;
    tessel::Label* _textLabel = nullptr;
    tessel::Label* _buttonLabel = nullptr;
    tessel::Rect _buttonRect;
    bool _closed = false;

    friend class MessageBoxQueue;
};

/// The presenter of popMessageBox: shows one box at a time over the running scene.
class MessageBoxQueue {
public:
    static MessageBoxQueue& get();
    /// Makes this queue popMessageBox's presenter; `uninstall` restores an empty one and drops the queue.
    static void install();
    static void uninstall();

    void push(const std::string& text);
    /// The box on screen, or null.
    MessageBoxLayer* current() const { return _current; }
    /// Texts waiting behind the box on screen.
    size_t waiting() const { return _waiting.size(); }

private:
    void showNext();
    void showLater();

    std::deque<std::string> _waiting;
    MessageBoxLayer* _current = nullptr;
    bool _retryQueued = false;
};
