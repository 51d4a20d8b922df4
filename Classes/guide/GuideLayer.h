// The board tutorial of a new player's first fight: an overlay above the board that plays a fixed
// script of dialogs, bubbles, forced colours, swap arrows and a dimmed spotlight. It takes every touch
// and hands the board only what a swap step waits for; the board's states drive its steps.
#pragma once

#include <vector>

#include "2d/Layer.h"
#include "guide/GuideScript.h"
#include "level/BoardGuide.h"

class GuideLayer : public tessel::Layer, public BoardGuide {
public:
    static constexpr int kStepTag = 800;
    static constexpr int kStepCount = 31;

    static GuideLayer* create();
    /// The overlay now shown, or null.
    static GuideLayer* getInstance();

    bool init() override;

    void tryStartStep(int trigger) override;
    void tryEndStep(int trigger) override;

    bool onTouchBegan(tessel::Touch* touch, tessel::Event* event) override;
    void onTouchMoved(tessel::Touch* touch, tessel::Event* event) override;
    void onTouchEnded(tessel::Touch* touch, tessel::Event* event) override;
    void onTouchCancelled(tessel::Touch* touch, tessel::Event* event) override;

    int getCurrentStep() const { return _current; }
    bool isStepActive() const { return _active; }
    const std::vector<guide::StepRecord>& getSteps() const { return _steps; }

protected:
    GuideLayer();
    ~GuideLayer() override;

private:
    void showStep(int index);
    void endStep(int index);
    void finish();

    void showDialogBox(int number);
    void forceCell(const guide::ActionRecord& action);
    void showSwapArrow(const guide::ActionRecord& action);
    void showSpotlight(const guide::ActionRecord& action);
    void removeStepNodes();
    /// The end trigger of the current step, -1 past the script.
    int currentEndTrigger() const;
    /// A board cell's centre in this layer's space; false (logged) when there is no board or the cell
    /// is off it.
    bool cellCentre(int row, int col, tessel::Vec2* out) const;

    std::vector<guide::StepRecord> _steps;
    int _current = 0;
    bool _active = false;
    bool _pressed = false;
};
