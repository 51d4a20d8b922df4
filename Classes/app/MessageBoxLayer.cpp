/*
 * Shows message texts one at a time, each in a modal layer with one button. The queue takes texts
 * from the platform's message presenter, opens the first over the next or running scene and keeps
 * the others in order. A box ends in one of two ways: its button closes it and the queue goes on
 * to the next text, or its scene exits first and the queue puts the text back at the front. The
 * box's closed flag keeps the two apart, and a retry through the scheduler covers the time when no
 * scene can take a box.
 */
#include "app/MessageBoxLayer.h"

#include <algorithm>
#include <new>
#include <utility>

#include "2d/Label.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "data/ResMgr.h"
#include "ground/PlatformBridge.h"
#include "platform/Touch.h"

using namespace tessel;

namespace {

constexpr float kPanelWidth = 520.0f;
// Narrower than the panel by 60, which leaves 30 at each side of the centred text.
constexpr float kTextWidth = 460.0f;
constexpr float kFontSize = 28.0f;
constexpr float kButtonWidth = 220.0f;
constexpr float kButtonHeight = 64.0f;
constexpr float kMargin = 36.0f;
const ColorRGBA kShade(0, 0, 0, 160);
const ColorRGBA kPanel(250, 244, 228, 255);
const ColorRGBA kInk(40, 30, 20, 255);
const ColorRGBA kButton(214, 120, 40, 255);
const ColorRGBA kButtonInk(255, 255, 255, 255);

// A text the Latin font covers whole.
bool isAscii(const std::string& text) {
    // In UTF-8 every byte of a character outside ASCII is 0x80 or above. The cast matters where
    // char is signed, since such bytes would compare as negative.
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

} // namespace

// The box is autoreleased: the caller must add it to a node or retain it to keep it. A layer whose
// setup fails is deleted here, and the callback is dropped without running.
MessageBoxLayer* MessageBoxLayer::create(const std::string& text, std::function<void()> onClosed) {
    auto* layer = new (std::nothrow) MessageBoxLayer();
    if (layer && layer->initWithText(text, std::move(onClosed))) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    log("message box: cannot make the box for '%s'", text.c_str());
    return nullptr;
}

bool MessageBoxLayer::initWithText(const std::string& text, std::function<void()> onClosed) {
    Director* director = Director::getInstance();
    const Vec2 origin = director->getVisibleOrigin();
    const Size visible = director->getVisibleSize();
    if (!initWithColorSize(kShade, visible.width, visible.height)) {
        return false;
    }
    _text = text;
    _onClosed = std::move(onClosed);
    setPositionVec(origin);

    const char* font = isAscii(text) ? kLatinFont : kFont;
    _textLabel = Label::createWithTTF(text, font, kFontSize, Size(kTextWidth, 0), TextHAlignment::Center,
                                      TextVAlignment::Top);
    if (!_textLabel) {
        log("message box: font '%s' missing: the text is drawn by the system font", font);
        _textLabel = Label::createWithSystemFont(text, "sans", kFontSize, Size(kTextWidth, 0),
                                                 TextHAlignment::Center, TextVAlignment::Top);
    }
    if (!_textLabel) {
        return false;
    }
    _textLabel->setTextColor(kInk);
    // A label lower than one line still counts as one line. A text 28 high gives a panel of 36 +
    // 28 + 36 + 64 + 36 = 200, with the button from 36 to 100 and the text from 136 to 164.
    const float textHeight = std::max(_textLabel->getContentSize().height, kFontSize);
    const float panelHeight = kMargin + textHeight + kMargin + kButtonHeight + kMargin;
    LayerColor* panel = LayerColor::createWithColorSize(kPanel, kPanelWidth, panelHeight);
    if (!panel) {
        return false;
    }
    panel->setPositionXY((visible.width - kPanelWidth) / 2.0f, (visible.height - panelHeight) / 2.0f);
    addChild(panel);
    _textLabel->setAnchorPoint(Vec2(0.5f, 1.0f));
    _textLabel->setPositionXY(kPanelWidth / 2.0f, panelHeight - kMargin);
    panel->addChild(_textLabel);

    LayerColor* button = LayerColor::createWithColorSize(kButton, kButtonWidth, kButtonHeight);
    // The title every other text of the game is in: the strings table's.
    std::string title = ResMgr::getInstance()->text(kButtonKey);
    if (title.empty()) {
        title = kButtonText;
    }
    _buttonLabel = Label::createWithTTF(title, isAscii(title) ? kLatinFont : kFont, kFontSize);
    if (!button) {
        return false;
    }
    button->setPositionXY((kPanelWidth - kButtonWidth) / 2.0f, kMargin);
    panel->addChild(button);
    // The title is optional: without its label the box still opens and its button still works.
    if (_buttonLabel) {
        _buttonLabel->setTextColor(kButtonInk);
        _buttonLabel->setPositionXY(kButtonWidth / 2.0f, kButtonHeight / 2.0f);
        button->addChild(_buttonLabel);
    }
    // Both positions are added because the button's is relative to the panel. With a visible size
    // of 640 by 960 and a panel 200 high, the panel sits at (60, 380) and the button at (150, 36)
    // in it, so the rectangle starts at (210, 416).
    _buttonRect = Rect(panel->getPositionX() + button->getPositionX(),
                       panel->getPositionY() + button->getPositionY(), kButtonWidth, kButtonHeight);

    // Every touch is the box's while it is open; only a release on the button closes it.
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    listener->onTouchEnded = [this](Touch* touch, Event*) {
        // The layer is placed at the visible origin, so the touch is converted to its space before
        // the comparison with the rectangle.
        if (_buttonRect.containsPoint(convertToNodeSpace(touch->getLocation()))) {
            close();
        }
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

// The flag is set before the removal because the removal runs onExit, which would otherwise report
// the box as left unclosed and queue its text again. It also makes a second call do nothing.
void MessageBoxLayer::close() {
    if (_closed) {
        return;
    }
    _closed = true;
    // Held across the removal: the callback may show the next box at once.
    retain();
    removeFromParentAndCleanup(true);
    if (_onClosed) {
        _onClosed();
    }
    release();
}

void MessageBoxLayer::onExit() {
    LayerColor::onExit();
    if (!_closed && _onLeftUnclosed) {
        // Moved out of the member first, so that a later exit finds it empty and the text is not
        // queued twice.
        auto leftUnclosed = std::move(_onLeftUnclosed);
        leftUnclosed();
    }
}

MessageBoxQueue& MessageBoxQueue::get() {
    static MessageBoxQueue s_queue;
    return s_queue;
}

void MessageBoxQueue::install() {
    setMessageBoxPresenter([](const std::string& text) { get().push(text); });
}

// A box still on screen stays there, but its callbacks are cleared: its button then just removes
// it and no longer reaches the queue.
void MessageBoxQueue::uninstall() {
    setMessageBoxPresenter(nullptr);
    MessageBoxQueue& queue = get();
    queue._waiting.clear();
    if (queue._current) {
        queue._current->_onClosed = nullptr;
        queue._current->_onLeftUnclosed = nullptr;
        queue._current = nullptr;
    }
}

void MessageBoxQueue::push(const std::string& text) {
    _waiting.push_back(text);
    if (!_current) {
        showNext();
    }
}

void MessageBoxQueue::showNext() {
    // One box at a time: the next call comes when the current one closes or is given up.
    if (_current || _waiting.empty()) {
        return;
    }
    Director* director = Director::getInstance();
    // A scene that is about to replace the running one gets the box: it shows as that scene starts.
    Scene* scene = director->getNextScene() ? director->getNextScene() : director->getRunningScene();
    if (!scene) {
        showLater();
        return;
    }
    MessageBoxLayer* box = MessageBoxLayer::create(_waiting.front(), [this] {
        _current = nullptr;
        showNext();
    });
    if (!box) {
        // A text whose box cannot be made is dropped, or it would hold up the ones behind it.
        _waiting.pop_front();
        showNext();
        return;
    }
    // Copied before the pop, which destroys the queue's own string; the callback below needs the
    // text later.
    const std::string text = _waiting.front();
    _waiting.pop_front();
    // Its scene went away first: the text shows again, first in line, over the next scene.
    box->_onLeftUnclosed = [this, text, box] {
        // With A on screen and B waiting, the line becomes A, B again, so the order is kept.
        _current = nullptr;
        _waiting.push_front(text);
        // A pushed-over scene keeps its children: the stale box leaves it (next frame, outside the walk
        // of the scene's exit) so that it does not come back beside its copy.
        box->retain();
        box->_onClosed = nullptr;
        // Marks the stale box as done: neither its button nor its removal can report to the queue
        // any more.
        box->_closed = true;
        Director::getInstance()->getScheduler()->performFunctionInEngineThread([box] {
            box->removeFromParentAndCleanup(true);
            box->release();
        });
        showLater();
    };
    _current = box;
    scene->addChildWithZ(box, MessageBoxLayer::kZOrder);
}

void MessageBoxQueue::showLater() {
    // A single retry is enough, since it shows whatever is first in line by then.
    if (_retryQueued) {
        return;
    }
    _retryQueued = true;
    Director::getInstance()->getScheduler()->performFunctionInEngineThread([this] {
        // Cleared before the attempt, because showNext asks for another retry when there is still
        // no scene.
        _retryQueued = false;
        showNext();
    });
}
