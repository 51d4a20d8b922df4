// The fitting shared by the bitmap-font and character-map text widgets: the label scaled to fill the
// widget (or at scale 1 with ignore size) and centred in it.
#pragma once

#include "math/Size.h"

namespace tessel {
class Label;
}

namespace tessel::ui {

/// A label of no size stays at scale 1 where it was.
void fitLabelToSize(Label* label, const Size& contentSize, bool ignoreSize);

} // namespace tessel::ui
