/*
 * Stretches a label to a widget's size, each axis on its own, and centres it.
 */
#include "ui/TextLabelFit.h"

#include "2d/Label.h"

namespace tessel::ui {

void fitLabelToSize(Label* label, const Size& contentSize, bool ignoreSize) {
    if (ignoreSize) {
        label->setScale(1.0f);
    } else {
        const Size& textSize = label->getContentSize();
        // Avoids dividing by zero for an empty text.
        if (textSize.width <= 0.0f || textSize.height <= 0.0f) {
            label->setScale(1.0f);
            return;
        }
        // A text of 50 x 20 in a widget of 100 x 60 gets scales 2 and 3, so proportions are not
        // kept.
        label->setScaleXY(contentSize.width / textSize.width, contentSize.height / textSize.height);
    }
    label->setPositionXY(contentSize.width / 2.0f, contentSize.height / 2.0f);
}

} // namespace tessel::ui
