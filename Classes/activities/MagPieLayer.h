// The seven-day magpie event: the day's task with its progress and claim, the bonus for the tasks of the
// week reached. Modal; the main menu opens it at z-order 9.
#pragma once

#include <cstdint>

#include "2d/Layer.h"

class MagPieLayer : public tessel::LayerColor {
public:
    static constexpr const char* kLayout = "lyt/magpie_layer.lyt";
    static constexpr const char* kSheet = "ui/magpieui.plist";
    /// The server day of the event's first day (8 August 2016).
    static constexpr int32_t kFirstDay = 57;
    static constexpr int kPopupZOrder = 1000;

    /// The event's task of a server day, 0..6; 7 (no task) outside the seven days.
    static int taskOfDay(int32_t serverDay);

    static MagPieLayer* create();
    ~MagPieLayer() override;

    /// Shows the task's description, progress and claim; a task outside 0..6 shows none.
    void updateMagPieTask(int task);
    tessel::Node* layout() const { return _root; }

private:
    MagPieLayer();
    bool init() override;
    void claim(int task);

    tessel::Node* _root = nullptr;
};
