/*
 * Works out points of the director's visible rectangle, each call building on a fresh
 * visibleRect().
 */
#include "widgets/ScreenAnchors.h"

#include "base/Director.h"

using tessel::Director;
using tessel::Rect;
using tessel::Vec2;

Rect ScreenAnchors::visibleRect() {
    const Director* director = Director::getInstance();
    const Vec2 origin = director->getVisibleOrigin();
    const tessel::Size size = director->getVisibleSize();
    return Rect(origin.x, origin.y, size.width, size.height);
}

// The origin is added because the visible area need not start at (0, 0): with origin (0, 80) and
// size 640 x 960 this gives (640, 560).
Vec2 ScreenAnchors::right() {
    const Rect r = visibleRect();
    return Vec2(r.origin.x + r.size.width, r.origin.y + r.size.height / 2.0f);
}

Vec2 ScreenAnchors::top() {
    const Rect r = visibleRect();
    return Vec2(r.origin.x + r.size.width / 2.0f, r.origin.y + r.size.height);
}

Vec2 ScreenAnchors::center() {
    const Rect r = visibleRect();
    return Vec2(r.origin.x + r.size.width / 2.0f, r.origin.y + r.size.height / 2.0f);
}

Vec2 ScreenAnchors::rightTop() {
    const Rect r = visibleRect();
    return Vec2(r.origin.x + r.size.width, r.origin.y + r.size.height);
}
