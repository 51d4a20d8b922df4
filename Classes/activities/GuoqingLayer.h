// The national-day event: its four tasks with the amount still missing, their claims, and the way to
// the store. Modal; the main menu opens it at z-order 9 while the event runs.
#pragma once

#include <array>

#include "2d/Layer.h"

namespace tessel::ui {
class Widget;
}

class GuoqingLayer : public tessel::LayerColor {
public:
    static constexpr const char* kLayout = "activitys/nationalday.lyt";
    static constexpr const char* kSheet = "activitys/nationalday_ui.plist";
    static constexpr int kSlots = 4;
    /// The store page the store button opens.
    static constexpr int kStorePage = 3;

    static GuoqingLayer* create();
    ~GuoqingLayer() override;

    /// Shows each slot as open, reached or taken.
    void updateTasks();
    tessel::Node* layout() const { return _root; }

private:
    struct Slot {
        tessel::ui::Widget* get = nullptr;
        tessel::Node* lack = nullptr;
        tessel::Node* finished = nullptr;
        tessel::Node* icon = nullptr;
        tessel::Node* iconShadow = nullptr;
    };

    GuoqingLayer();
    bool init() override;
    void claim(int slot);
    void openStore();

    tessel::Node* _root = nullptr;
    std::array<Slot, kSlots> _slots{};
};
