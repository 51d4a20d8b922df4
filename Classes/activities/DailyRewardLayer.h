// The sign-in reward: seven days with a reward each, of which only the current day can be claimed, in
// three kinds: 0 the first week (each day once), 1 the weekly cycle after it, 2 the event week. Modal,
// with no close button: the claim closes it. The main menu opens it at z-order 9.
#pragma once

#include <array>
#include <cstdint>

#include "2d/Layer.h"

namespace tessel {
class Event;
class Touch;
} // namespace tessel

class DailyRewardLayer : public tessel::Layer {
public:
    static constexpr const char* kLayout = "lyt/loginui_main_layer.lyt";
    static constexpr const char* kSheet = "ui/loginui.plist";
    static constexpr int kDays = 7;
    /// The event week's first server day (1 October 2016).
    static constexpr int kEventFirstDay = 111;
    static constexpr int kPopupZOrder = 10;

    struct DayReward {
        int32_t itemId, count;
    };
    /// The reward tables of the three kinds, day 1 first (the weekly parts before their shift).
    static const std::array<DayReward, kDays>& rewardTable(int kind);

    /// Kind 1 when weekly, else kind 0.
    static DailyRewardLayer* create(bool weekly);
    /// Any kind; the day is the server day, used by kind 2 only. Null when the kind has no current day
    /// (kind 0 all claimed, kind 2 outside the event week) or the layout does not load.
    static DailyRewardLayer* createWithDay(int kind, int day);
    ~DailyRewardLayer() override;

    bool onTouchBegan(tessel::Touch* touch, tessel::Event* event) override;

    int kind() const { return _kind; }
    int currentDay() const { return _currentDay; }
    tessel::Node* layout() const { return _layout; }
    /// The reward the current day's claim gives (kind 0's owned weapon already turned into its parts).
    DayReward claimedReward() const;

private:
    DailyRewardLayer() = default;
    using tessel::Layer::init;
    bool init(int kind, int day);
    void drawPartCharacters();
    void fillDay(int day);
    /// The day's item id as shown and given: the weekly parts shifted by their character.
    int32_t shownItemId(int day) const;
    void claim();

    int _kind = 0;
    int _currentDay = -1;
    std::array<int32_t, kDays> _partCharacters{};
    tessel::Node* _layout = nullptr;
};
