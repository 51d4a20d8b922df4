// The achievements dialog: the six lifetime achievements with their level stars, target, progress and
// crystal reward, and the claim of a reached level. Modal; the main menu opens it at z-order 9.
#pragma once

#include <array>
#include <string>

#include "2d/Layer.h"

class AchieveLayer : public tessel::LayerColor {
public:
    static constexpr const char* kLayout = "lyt/achievement_layer.lyt";
    static constexpr const char* kSheet = "ui/achievementui.plist";
    static constexpr int kRows = 6;
    static constexpr int kPopupZOrder = 1000;

    static AchieveLayer* create();
    ~AchieveLayer() override;

    /// Refreshes row index (0..5) from the achievement tracker; another index is logged.
    void updateAchieveItem(int index);
    tessel::Node* layout() const { return _layout; }

private:
    AchieveLayer();
    bool init() override;
    void claim(int index);
    void close();

    tessel::Node* _layout = nullptr;
    std::array<std::string, kRows> _formats;
    bool _firstFill = false;
};
