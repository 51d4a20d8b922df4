// The level screen around a fight. This holds what the board asks of it so far: the instance, the
// fight mode, the tutorial-fight flag, the item buttons' enabling and the endless turn timer's stop;
// the HUD, the fight flow and the stories are built on it by the level screen's own work.
#pragma once

#include <array>

#include "2d/Layer.h"

namespace tessel::ui {
class Widget;
}

class GameLayer : public tessel::Layer {
public:
    /// The current level screen, or null.
    static GameLayer* getInstance();
    static GameLayer* create();

    bool init() override;

    virtual bool isGuideFight() const { return _guideFight; }
    virtual void setGuideFight(bool guideFight) { _guideFight = guideFight; }
    /// 0 stage, 1 endless, 2 hard, 3 dungeon.
    virtual int getFightMode() const { return _fightMode; }
    virtual void setFightMode(int mode) { _fightMode = mode; }

    /// Enables or disables every existing quick-use item button.
    void setItemButtonsEnabled(bool enabled);
    /// The item button of a slot 0..3, null where the slot is empty (or outside 0..3).
    tessel::ui::Widget* getItemButton(int slot) const;
    /// Puts a button into an item slot 0..3 (the HUD's item row fills them).
    void setItemButton(int slot, tessel::ui::Widget* button);

    /// Starts and stops the endless mode's turn timer.
    void startTurnTimer();
    void stopTurnTimer();
    /// Whether the endless mode's turn timer runs.
    bool isTurnTimerRunning() const { return _turnTimerRunning; }

protected:
    GameLayer();
    ~GameLayer() override;

private:
    bool _turnTimerRunning = false;
    bool _guideFight = false;
    int _fightMode = 0;
    std::array<tessel::ui::Widget*, 4> _itemButtons{}; // children of the HUD: the scene graph owns them
};
