// A clipping layout that shows one full-size page at a time out of a row of pages laid left to right.
// A drag moves the row (never past its end pages); a release animates to the neighbouring page when the
// current one was dragged far enough, or back to it, and every animation ends with TURNING. A drag that
// starts on a widget of a page is taken over past a few points.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "base/RefVector.h"
#include "ui/Layout.h"

namespace tessel::ui {

class PageView : public Layout {
public:
    enum class EventType { TURNING = 0 };
    using PageViewCallback = std::function<void(Ref* sender, EventType type)>;
    using SEL_PageViewEvent = void (Ref::*)(Ref* sender, int eventCode);

    /// A new autoreleased page view with clipping on, or null when init fails.
    static PageView* create();

    ~PageView() override;

    /// "PageView".
    std::string getDescription() const override;

    /// Appends the page (retained) and adds it as a child; null or a page already listed is ignored. The
    /// first page becomes current.
    void addPage(Widget* page);
    /// The page at the index, or null.
    Widget* getPage(std::ptrdiff_t index) const;
    const RefVector<Widget*>& getPages() const { return _pages; }
    std::ptrdiff_t getCurPageIndex() const { return _curPageIndex; }
    /// The pages jump there at the next layout, without animation or event; out of range is ignored.
    void setCurPageIndex(std::ptrdiff_t index);
    /// Animates the page at the index into view in 0.2 s; out of range is ignored.
    void scrollToPage(std::ptrdiff_t index);
    /// A fixed drag distance that turns a page, in place of half the view width.
    void setCustomScrollThreshold(float threshold);
    float getCustomScrollThreshold() const { return _customScrollThreshold; }
    bool isUsingCustomScrollThreshold() const { return _usingCustomScrollThreshold; }
    bool isAutoScrolling() const { return _isAutoScrolling; }
    /// Replaces the typed callback.
    void addEventListener(const PageViewCallback& callback) { _eventCallback = callback; }

    /// A removed page also leaves the pages list, so no stale page is moved or laid out.
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    /// Nothing: the page view places its pages itself.
    void setLayoutType(Type type) override;
    Type getLayoutType() const override { return Type::ABSOLUTE; }
    void doLayout() override;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;

    void onEnter() override;
    void update(float dt) override;
    bool init() override;

protected:
    PageView();

    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;

    /// Moves every page; false (with the row put on the view's edge) where an end page would leave it.
    virtual bool scrollPages(const Vec2& offset);
    virtual void handleMoveLogic(Touch* touch);
    virtual void handleReleaseLogic(Touch* touch);

    void updateAllPagesPosition();
    void updateAllPagesSize();
    void updateBoundaryPages();
    void movePages(const Vec2& offset);
    void autoScroll(float dt);
    void pageTurningEvent();

    enum class Way { LEFT = 0, RIGHT = 1 };

    bool _isAutoScrolling = false;
    float _autoScrollDistance = 0.0f;
    float _autoScrollSpeed = 0.0f;
    Way _autoScrollDirection = Way::LEFT;
    std::ptrdiff_t _curPageIndex = -1;
    RefVector<Widget*> _pages;
    Way _touchMoveDirection = Way::LEFT;
    // The end pages of the row; not retained (the pages list holds them).
    Widget* _leftBoundaryChild = nullptr;
    Widget* _rightBoundaryChild = nullptr;
    float _leftBoundary = 0.0f;
    float _rightBoundary = 0.0f;
    float _customScrollThreshold = 0.0f;
    bool _usingCustomScrollThreshold = false;
    // Points the finger may move on a child before the view takes the drag over.
    float _childFocusCancelOffset = 5.0f;
    Ref* _pageViewEventListener = nullptr;
    SEL_PageViewEvent _pageViewEventSelector = nullptr;
    PageViewCallback _eventCallback;
};

} // namespace tessel::ui
