// How leaf widgets load a picture into a renderer: from an image file or from a frame of the
// sprite-frame cache. A picture that cannot be found is logged and the renderer keeps what it showed.
#pragma once

#include <string>

#include "ui/Widget.h"

namespace tessel {
class Sprite;
}

namespace tessel::ui {

class Scale9Sprite;

/// The whole picture on the sprite; false (logged, sprite unchanged) when it cannot be loaded.
bool loadSpriteImage(Sprite* sprite, const std::string& name, Widget::TextureResType type,
                     const char* widgetKind);
/// The picture in the nine-slice sprite with zero insets; false (logged) when it cannot be loaded.
bool loadScale9Image(Scale9Sprite* renderer, const std::string& name, Widget::TextureResType type,
                     const char* widgetKind);

} // namespace tessel::ui
