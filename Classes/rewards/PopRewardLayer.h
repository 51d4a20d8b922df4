// The one pop-up through which the game hands out rewards, in four faces: the reward list, the box
// opening (rolled by the box rules, revealed group by group on cards), the new character, and the
// last week's rank line over a list. Whatever it shows is granted when it is created: callers only
// build the list or name the box, and add the pop-up to a node of their own. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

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

    /// Makes the figure of a character for the new-character face (the fight's armature wrapper, which
    /// this layer cannot include); unset, that face shows no figure (logged).
    using RoleFigureMaker = std::function<tessel::Node*(int role)>;
    static void setRoleFigureMaker(RoleFigureMaker maker);
    /// Resumes the running level screen when a box opening over a fight (open mode 4) closes.
    static void setResumeGame(std::function<void()> resume);
    /// Installs the rewards' pop-up hooks and the roster's new-character pop-up, adding each pop-up to
    /// the node the provider answers (the main menu); with no node the rewards are still granted.
    static void installHooks(std::function<tessel::Node*()> parentProvider);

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

    bool onTouchBegan(tessel::Touch* touch, tessel::Event* event);
    void onTouchEnded(tessel::Touch* touch, tessel::Event* event);

    const RewardList& rewards() const { return _rewards; }
    float rowY() const { return _rowY; }
    int titleMode() const { return _titleMode; }
    int revealGroup() const { return _revealGroup; }
    bool isReadyForTap() const { return _readyForTap; }
    bool isOpenBox() const { return _isOpenBox; }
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
};
