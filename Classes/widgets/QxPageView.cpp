/*
 * Puts a switch in front of the page view's touch handling. The flag is tested as a touch begins,
 * so switching paging off does not by itself end a drag under way.
 */
#include "widgets/QxPageView.h"

#include <new>

namespace qxui {

QxPageView* QxPageView::create() {
    auto* view = new (std::nothrow) QxPageView();
    if (view == nullptr || !view->init()) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

bool QxPageView::init() {
    if (!PageView::init()) {
        return false;
    }
    _pagingEnabled = true;
    return true;
}

bool QxPageView::onTouchBegan(tessel::Touch* touch, tessel::Event* event) {
    if (!_pagingEnabled) {
        return false;
    }
    return PageView::onTouchBegan(touch, event);
}

} // namespace qxui
