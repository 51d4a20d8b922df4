// The dungeons: three special fights open on fixed server weekdays, entered up to eight times a day,
// the first five entries free and later ones for crystals. `DungeonLayer` is the selection screen the
// main menu opens at z-order 9; `DungeonMissionNode` is one mission's icon and counter in a dungeon
// fight's level screen.
#pragma once

#include <array>
#include <cstdint>

#include "2d/Layer.h"

namespace tessel::ui {
class TextAtlas;
class Widget;
} // namespace tessel::ui

/// The built-in schedule: open weekdays (1 Monday .. 7 Sunday) and the crystal cost of each entry.
struct DungeonSchedule {
    static constexpr int kDungeons = 3;
    static constexpr int kMaxEntries = 8;
    static constexpr int kFreeEntries = 5;

    /// False for a dungeon or weekday out of range (logged).
    static bool isOpen(int dungeon, int weekday);
    /// The cost of entry n (1..8) of a day; -1 for an entry or dungeon out of range.
    static int32_t entryCost(int dungeon, int entry);
};

class DungeonLayer : public tessel::Layer {
public:
    static constexpr const char* kLayout = "lyt/dungeonlayer.lyt";
    static constexpr const char* kCostDigits = "fonts/dungeon_font_costnum.png";
    static constexpr const char* kCostLabelName = "cost_label";

    static DungeonLayer* create();

    void onGoButton(tessel::Ref* sender, int touchType);
    /// Disables the go buttons of dungeons used up today or closed on the server weekday.
    void updateGoButtons();
    tessel::Node* layout() const { return _root; }

    /// Today's entries of a dungeon, a damaged negative count read as 0.
    static int32_t entriesToday(int dungeon);

private:
    DungeonLayer() = default;
    bool init() override;
    void fillDungeon(int dungeon, int weekday, float shift);

    tessel::Node* _root = nullptr;
};

class DungeonMissionNode : public tessel::Node {
public:
    static constexpr const char* kLayout = "lyt/dungeonMission.lyt";
    static constexpr const char* kOpenDigits = "fonts/dungeon_font_num_0.png";
    static constexpr const char* kReachedDigits = "fonts/dungeon_font_num_1.png";

    static DungeonMissionNode* create(int kind);
    /// Shows "current/goal", in the second font once the goal is reached, with a short pulse.
    void setProgress(int current, int goal);

    tessel::ui::TextAtlas* counter() const { return _counter; }
    int kind() const { return _kind; }
    bool goalReached() const { return _goalReached != 0; }
    /// The digit font of the counter that shows now.
    const char* counterDigits() const { return _digits; }

private:
    DungeonMissionNode() = default;
    using tessel::Node::init;
    bool init(int kind);
    void replaceCounter(const char* digits, int current, int goal);

    tessel::ui::TextAtlas* _counter = nullptr;
    int _kind = 0;
    int _goalReached = 0;
    tessel::Node* _root = nullptr;
    const char* _digits = kOpenDigits;
};
