// The one pop-up through which the game hands out rewards, in four faces: the reward list, the box
// opening (rolled by the box rules, revealed group by group on cards), the new character, and the
// last week's rank line over a list. Whatever it shows is granted when it is created: callers only
// build the list or name the box, and add the pop-up to a node of their own or show it on the pop-up
// parent. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "2d/Layer.h"
#include "rewards/RewardItem.h"

namespace tessel {
class Event;
class Touch;
} // namespace tessel
namespace mosaic {
class Armature;
} // namespace mosaic

class PopRewardLayer : public tessel::Layer {
public:
    static constexpr const char* kBoxArmatureFile = "effect/baoxiang_kaiqi/baoxiang_kaiqi.ExportJson";
    static constexpr const char* kBoxArmature = "baoxiang_kaiqi";
    static constexpr const char* kDigits = "fonts/num_boxreward.png";
    static constexpr const char* kMaskName = "mask";
    static constexpr int kMenuZOrder = 10;
    /// The groups a box opening reveals: 0 currencies, 1..4 weapon parts, 5 fixed items.
    static constexpr int kGroupCount = 6;
    static constexpr int kCardsPerTap = 3;

    /// The node a pop-up of the rewards goes on: the main menu, or the running scene without one (so
    /// that it is not lost); null with neither.
    static tessel::Node* popupParent();
    /// The reward list (title mode 0) on the pop-up parent at the z-order; it grants what it shows.
    /// The pop-up, or null when none could be made or shown (logged; the rewards of one made are
    /// still granted).
    static PopRewardLayer* show(const RewardList& rewards, int zOrder);
    /// The box opening on the pop-up parent at the z-order, as `show`.
    static PopRewardLayer* showOpenBox(int boxType, int level, int openMode, int zOrder);
    /// The roster's new-character pop-up goes on the pop-up parent.
    static void installNewRolePopup();

    /// The reward list; title mode 0, 1, 2, or -1 for none. Null when the layer cannot initialise.
    static PopRewardLayer* create(const RewardList& rewards, int titleMode = 0);
    static PopRewardLayer* createWithItem(int32_t itemId, int32_t count, int titleMode = 0);
    /// The reward list of rewards the caller has already granted (and saved): shown only.
    static PopRewardLayer* createGranted(const RewardList& rewards, int titleMode = 0);
    /// The box opening: open mode 0 store, fight or ten-victories box; 1 a box slot or daily tasks; 2
    /// the time-of-day stamina box; 3 without its first stamina reward; 4 over a fight, resumed at the end.
    static PopRewardLayer* createOpenBox(int boxType, int level, int openMode);
    /// What createOpenBox grants, granted now (counted, rolled and saved in one transaction) without a
    /// pop-up: for a caller that saves the opening with more of its own and shows it later.
    static RewardList grantBoxOpening(int boxType, int level, int openMode);
    /// The box opening of rewards grantBoxOpening already granted: shown only.
    static PopRewardLayer* createOpenedBox(int boxType, int level, int openMode, const RewardList& granted);
    /// The new-character face; grants nothing.
    static PopRewardLayer* createWithRole(int role);

    /// The number in the box armature's movement names of a box type (1..7).
    static int boxAnimIndexOf(int boxType);

    /// Adds the last week's rank line over the list.
    void showLastRank(int rank);
    /// What a box opening over a fight (open mode 4) tells the fight that opened it when it closes.
    void setOnFightBoxClosed(std::function<void()> closed) { _onFightBoxClosed = std::move(closed); }

    bool onTouchBegan(tessel::Touch* touch, tessel::Event* event);
    void onTouchEnded(tessel::Touch* touch, tessel::Event* event);

    const RewardList& rewards() const { return _rewards; }
    float rowY() const { return _rowY; }
    int titleMode() const { return _titleMode; }
    int revealGroup() const { return _revealGroup; }
    bool isReadyForTap() const { return _readyForTap; }
    bool isOpenBox() const { return _isOpenBox; }
    int boxType() const { return _boxType; }
    int boxLevel() const { return _boxLevel; }
    int openMode() const { return _openMode; }
    mosaic::Armature* boxArmature() const { return _boxArmature; }
    mosaic::Armature* cardArmature() const { return _cardArmature; }

private:
    PopRewardLayer() = default;
    bool initList(const RewardList& rewards, int titleMode, bool grant = true);
    /// With `granted` null the opening is granted here; otherwise it shows those rewards.
    bool initOpenBox(int boxType, int level, int openMode, const RewardList* granted);
    bool initWithRole(int role);

    tessel::Node* addMask();
    void addTitle();
    void addBoxLabel(int boxType, int level, const tessel::Vec2& point);
    /// Grants the rewards in one transaction of the save data (a box with no room is reported).
    static void grantRewards(const RewardList& rewards);
    void listenToTouches(tessel::Node* mask);
    void finishOpening();
    /// Puts the rewards on the card bones by their number (1..3) and plays the card movement.
    void showCards(mosaic::Armature* armature, const RewardList& cards);
    static tessel::Node* createRewardCard(int32_t itemId, int32_t count);

    RewardList _rewards;
    int _titleMode = 0;
    bool _isOpenBox = false;
    int _boxType = 0;
    int _boxLevel = 0;
    int _openMode = 0;
    int _boxAnimIndex = 1;
    int _revealGroup = 0;
    /// How many of the current group's rewards earlier taps showed (a group of more than three).
    size_t _shownInGroup = 0;
    bool _readyForTap = false;
    bool _firstTap = true;
    float _rowY = 0.0f;
    mosaic::Armature* _boxArmature = nullptr;
    mosaic::Armature* _cardArmature = nullptr;
    std::function<void()> _onFightBoxClosed;
};
