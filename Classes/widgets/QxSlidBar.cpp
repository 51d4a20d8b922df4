/*
 * Keeps a marker node in step with a loading bar: setPercent fills the bar, then places the marker
 * from the same percent and the bar's content width. The marker is held by a plain pointer and
 * kept alive as a child, so it must stay attached while the percent may still change.
 */
#include "widgets/QxSlidBar.h"

#include <cmath>
#include <new>

#include "base/Log.h"

namespace qxui {

QxSlidBar* QxSlidBar::create(const std::string& imageName, tessel::Node* marker, int textureKind) {
    auto* bar = new (std::nothrow) QxSlidBar();
    if (bar == nullptr || !bar->initWithImage(imageName, marker, textureKind)) {
        delete bar;
        return nullptr;
    }
    bar->autorelease();
    return bar;
}

bool QxSlidBar::initWithImage(const std::string& imageName, tessel::Node* marker, int textureKind) {
    if (!Widget::init()) {
        return false;
    }
    loadTexture(imageName, textureKind == 1 ? TextureResType::PLIST : TextureResType::LOCAL);
    LoadingBar::setPercent(0.0f);
    _marker = marker;
    if (_marker != nullptr) {
        _marker->setPositionY(getContentSize().height / 2.0f);
        addChildWithZ(_marker, 1);
    }
    return true;
}

void QxSlidBar::setPercent(float percent) {
    // NaN would otherwise carry through the multiplication into the marker's x.
    if (std::isnan(percent)) {
        tessel::log("qxslidbar: percent is not a number; 0 is taken");
        percent = 0.0f;
    }
    LoadingBar::setPercent(percent);
    if (_marker != nullptr) {
        // At width 200, 25 percent gives x 50 and 120 percent gives x 240, past the bar's end.
        _marker->setPositionX(getContentSize().width * percent / 100.0f);
    }
}

} // namespace qxui
