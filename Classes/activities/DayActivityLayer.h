// The daily tasks' dialog: the eleven tasks with their progress and points, the day's score bar, the
// points to the next reward, the three reward marks and the claim button. Modal; the main menu opens it
// at z-order 9.
#pragma once

#include "2d/Layer.h"

class DayActivityLayer : public tessel::LayerColor {
public:
    static constexpr const char* kLayout = "lyt/dayactivitylayer.lyt";
    static constexpr const char* kNotDone = "dayactivity_text_wwc.png";
    static constexpr const char* kTaken = "dayactivity_text_ylq.png";

    static DayActivityLayer* create();

    /// Hides the marks of thresholds not reached, marks the taken ones, and hides the claim button when
    /// nothing is left to claim.
    void updateRewardMarks();
    tessel::Node* layout() const { return _layout; }

private:
    DayActivityLayer() = default;
    bool init() override;
    void fitToScreen(float top);
    void fillTask(int task);
    void fillScore();

    tessel::Node* _layout = nullptr;
};
