/*
 * Counts through pages from 1 to a fixed total and reports each turn to a callback. An arrow's
 * release goes to previousPage or nextPage, which check the busy flag and the end of the range;
 * turnTo then stores the page, tells the callback, rewrites the label and starts the pause. Both
 * arrows are shown or hidden from the current page after the turn.
 */
#include "pages/PageSelecter.h"

#include <string>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "base/Log.h"
#include "ui/TextAtlas.h"
#include "widgets/GameButton.h"

using namespace tessel;

namespace {

constexpr int kFromSpriteFrames = 1;

} // namespace

PageSelecter* PageSelecter::create(int count, const std::string& normal, const std::string& pressed,
                                   const std::string& disabled, ui::TextAtlas* label, PageChanged callback) {
    auto* selector = new (std::nothrow) PageSelecter();
    // A selector that fails to initialise is deleted here; otherwise it is autoreleased, so a
    // caller that keeps it must add it to a parent or retain it.
    if (selector && selector->initSelector(count, normal, pressed, disabled, label, std::move(callback))) {
        selector->autorelease();
        return selector;
    }
    delete selector;
    return nullptr;
}

PageSelecter::~PageSelecter() {
    _callback = nullptr;
}

bool PageSelecter::initSelector(int count, const std::string& normal, const std::string& pressed,
                                const std::string& disabled, ui::TextAtlas* label, PageChanged callback) {
    if (!Node::init()) {
        return false;
    }
    if (count < 1) {
        log("page selector: %d pages, showing 1", count);
        count = 1;
    }
    _pageCount = count;
    _currentPage = 1;
    _callback = std::move(callback);
    _label = label;
    if (_label) {
        addChild(_label);
    }
    updateLabel();
    _left = GameButton::create(normal, pressed, disabled, kFromSpriteFrames);
    _right = GameButton::create(normal, pressed, disabled, kFromSpriteFrames);
    if (_left) {
        addChild(_left);
        // Both arrows use the same three frames, so the left one is the right one mirrored.
        _left->setScaleX(-1.0f);
        _left->setPositionXY(-kArrowX, 0.0f);
        _left->addTouchEventListener([this](Ref*, ui::Widget::TouchEventType type) {
            if (type == ui::Widget::TouchEventType::ENDED) {
                previousPage();
            }
        });
        _left->setVisible(false);
    }
    if (_right) {
        addChild(_right);
        _right->setPositionXY(kArrowX, 0.0f);
        _right->addTouchEventListener([this](Ref*, ui::Widget::TouchEventType type) {
            if (type == ui::Widget::TouchEventType::ENDED) {
                nextPage();
            }
        });
        _right->setVisible(true);
    }
    return true;
}

void PageSelecter::previousPage() {
    // A release during the pause is dropped, not queued.
    if (_busy) {
        return;
    }
    if (_currentPage > 1) {
        turnTo(_currentPage - 1);
    }
    updateArrows();
}

void PageSelecter::nextPage() {
    if (_busy) {
        return;
    }
    if (_currentPage < _pageCount) {
        turnTo(_currentPage + 1);
    }
    updateArrows();
}

void PageSelecter::turnTo(int page) {
    const int old = _currentPage;
    // Stored before the callback runs, so getCurrentPage already gives the new page there.
    _currentPage = page;
    // The owner hears of the turn before the label changes, so it can still read the old text.
    if (_callback) {
        _callback(old, page);
    }
    updateLabel();
    _busy = true;
    // The pause is an action of this node; stopping the node's actions before it ends would leave
    // the selector busy and both arrows dead.
    runAction(
        Sequence::create(DelayTime::create(kTurnDelaySeconds), CallFunc::create([this] { _busy = false; })));
}

void PageSelecter::updateLabel() {
    if (_label) {
        _label->setString(std::to_string(_currentPage) + "/" + std::to_string(_pageCount));
    }
}

// With three pages, page 1 shows only the right arrow, page 2 both and page 3 only the left.
void PageSelecter::updateArrows() {
    if (_left) {
        _left->setVisible(_currentPage != 1);
    }
    if (_right) {
        // On page 1 the right arrow always shows, even with one page: it then turns nothing.
        _right->setVisible(_currentPage == 1 || _currentPage != _pageCount);
    }
}
