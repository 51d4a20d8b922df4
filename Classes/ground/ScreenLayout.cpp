/*
 * Splits the screen height between the board and the fight field and derives the ground lines from
 * that split.
 */
#include "ground/ScreenLayout.h"

namespace {

ScreenLayout s_current;

} // namespace

ScreenLayout ScreenLayout::forVisibleTop(float top) {
    ScreenLayout layout;
    if (top > 1160.0f) {
        layout.fightAreaHeight = 580.0f;
        layout.boardAreaHeight = top - 580.0f;
    } else {
        layout.boardAreaHeight = 580.0f;
        layout.fightAreaHeight = top - 580.0f;
    }
    layout.roleBaseY = layout.boardAreaHeight + 108.0f;
    layout.monsterBaseY = layout.roleBaseY;
    layout.levelLayerOffsetY = 50.0f - layout.boardAreaHeight;
    return layout;
}

const ScreenLayout& ScreenLayout::current() {
    return s_current;
}

void ScreenLayout::setCurrent(const ScreenLayout& layout) {
    s_current = layout;
}
