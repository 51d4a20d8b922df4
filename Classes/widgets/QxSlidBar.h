// A loading bar that carries a marker (the game gives it an armature) along its filled end.
#pragma once

#include <string>

#include "ui/LoadingBar.h"

namespace qxui {

class QxSlidBar : public tessel::ui::LoadingBar {
public:
    /// The bar from its image (texture kind 0 file, 1 sprite frame) at 0 percent; the marker (may be
    /// null) becomes a child at the bar's left end, half way up, at z-order 1. Null when init fails.
    static QxSlidBar* create(const std::string& imageName, tessel::Node* marker, int textureKind);

    /// The bar clamped to 0..100 as any loading bar; the marker's x at width x percent / 100, unclamped.
    /// A NaN percent is logged and counts as 0.
    void setPercent(float percent);

    tessel::Node* getMarker() const { return _marker; }

protected:
    QxSlidBar() = default;
    bool initWithImage(const std::string& imageName, tessel::Node* marker, int textureKind);

private:
    tessel::Node* _marker = nullptr; // a child while present
};

} // namespace qxui
