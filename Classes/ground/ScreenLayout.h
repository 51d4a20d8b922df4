// The five screen-layout values, worked out once at launch from the visible top (the visible
// rectangle's origin y plus its height, in design points) and read by the board, the fight field, the
// party and the maps. The board area is never lower than 580 points and the fight field never higher:
// a tall screen gives its extra height to the board area.
#pragma once

struct ScreenLayout {
    float boardAreaHeight = 580.0f;
    float fightAreaHeight = 380.0f;
    /// Ground lines of the characters and the monsters: boardAreaHeight + 108.
    float roleBaseY = 688.0f;
    float monsterBaseY = 688.0f;
    /// 50 - boardAreaHeight.
    float levelLayerOffsetY = -530.0f;

    /// The values for a visible top.
    static ScreenLayout forVisibleTop(float top);

    /// The process's values (those of a 960-point screen until the launch sets them).
    static const ScreenLayout& current();
    static void setCurrent(const ScreenLayout& layout);
};
