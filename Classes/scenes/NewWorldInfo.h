// The new-world dialog the world map opens: the ten colour stones (grey where not owned), the title and
// text of the stone last touched under a selection frame, and the gate page that opens only with all
// ten. Its first opening shows the introduction over it. Main thread.
#pragma once

#include "2d/Layer.h"

namespace tessel {
class Sprite;
namespace ui {
class Button;
class Text;
} // namespace ui
} // namespace tessel

class NewWorldInfo : public tessel::LayerColor {
public:
    static constexpr const char* kLayout = "lyt/newworldinfo.lyt";
    static constexpr const char* kIntroLayout = "lyt/newWorldDes.lyt";
    static constexpr const char* kIntroName = "new_world_intro";
    static constexpr const char* kGreyStone = "newworld_icon_colorstone_1.png";
    static constexpr const char* kSelectFrame = "mainui_bag_select_select.png";
    static constexpr int kDimOpacity = 188;

    static NewWorldInfo* create();

    tessel::Node* root() const { return _root; }
    tessel::ui::Text* tipTitle() const { return _tipTitle; }
    tessel::ui::Text* tipText() const { return _tipText; }
    tessel::Sprite* selectFrame() const { return _selectFrame; }

private:
    NewWorldInfo() = default;
    bool init() override;
    void initStones(tessel::Node* stonePage);
    void initPageButtons(tessel::Node* stonePage, tessel::Node* gatePage);
    void showIntroduction(float top);
    void selectStone(int stone, tessel::ui::Button* button);

    tessel::ui::Text* _tipTitle = nullptr;
    tessel::ui::Text* _tipText = nullptr;
    tessel::Sprite* _selectFrame = nullptr;
    tessel::Node* _root = nullptr;
};
