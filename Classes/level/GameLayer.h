// The level screen: the one layer around a fight. It owns the fight field, shows the board of the
// running fight, and carries the HUD: the party's bars and shield, the boss bar, the combo counter, the
// stage title with its wave bar, the quick-use item buttons, the endless turn bar, the dark overlay
// behind attacks, the story list, the dungeon target row and the experience panels after a win. It
// hears the board and the fight field (their listener), hands the field its values, and drives the
// monsters' part of each round.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "2d/Layer.h"
#include "fight/FightBoardListener.h"
#include "fight/FightLevel.h"
#include "fight/FightListener.h"
#include "level/RoundDriver.h"
#include "ui/Widget.h"

struct _LoadResInfo;
struct RewardItem;
class CrushLayer;
class FightLayer;

namespace tessel {
class EventListenerTouchOneByOne;
class Label;
class LayerColor;
class Menu;
class Sprite;
} // namespace tessel
namespace tessel::ui {
class ListView;
class LoadingBar;
class TextAtlas;
} // namespace tessel::ui
namespace mosaic {
class Armature;
}

class GameLayer : public tessel::Layer, public FightBoardListener, public FightListener {
public:
    static GameLayer* create();
    /// The level screen, null when none.
    static GameLayer* getInstance();

    ~GameLayer() override;

    /// Builds the HUD; a part of a layout or a frame that is missing is logged and left out.
    bool init() override;
    /// The bottom bar and the item row slide in from the sides.
    void onEnter() override;
    /// Follows the experience bars while they run (the board runs its own frame).
    void update(float dt) override;

    /// The fight field, made once with the screen.
    FightLayer* getFightLayer() const { return _fightLayer; }
    /// The bar from "lyt/fightBottomLayer.lyt", null when it could not be read.
    tessel::Node* getBottomLayer() const { return _bottomLayer; }
    /// Shows or hides the bottom bar (around stories and results).
    virtual void setBottomLayerVisible(bool visible);
    /// Shows or hides the fight's information, the stage title with its wave bar top right over the
    /// field; and the dungeon's mission row.
    virtual void showFightInfo(bool shown);
    virtual void showDungeonInfo(bool shown);
    /// The boss's hit-point bar and its background; null when a frame is missing.
    tessel::ui::LoadingBar* getBossBar() const { return _bossBar; }
    tessel::Sprite* getBossBarBg() const { return _bossBarBg; }

    // What the fight field gets of the level: each setter hands the field the values anew.
    /// A FightMode.
    virtual int getFightMode() const { return _fight.mode; }
    virtual void setFightMode(int mode);
    /// The world-map place in modes 0 and 2, -1 endless, -2 dungeon.
    virtual int getStageId() const { return _fight.stageId; }
    virtual void setStageId(int stageId);
    virtual bool hasBonusMonster() const { return _fight.bonusMonster; }
    void setBonusMonster(bool present) override;
    /// True unless the fight is a stage fight (modes 1, 2 and 3).
    virtual bool isNonStageFight() const { return _nonStageFight; }
    virtual void setNonStageFight(bool nonStage) { _nonStageFight = nonStage; }
    bool isNonStageMode() const { return isNonStageFight(); }
    virtual bool isGuideFight() const { return _guideFight; }
    virtual void setGuideFight(bool guideFight) { _guideFight = guideFight; }
    /// The kill experience multiplier (1 unless an item raised it).
    virtual int getExpRate() const { return _fight.expRate; }
    virtual void setExpRate(int rate);

    // What the board tells the level screen.
    bool isTutorial() const override { return isGuideFight(); }
    /// The item buttons come on; the tutorial's turn step may start.
    void onWaitingForTouch() override;
    void onSwapStarted() override;
    /// The tutorial's turn step ends; the endless turn timer stops.
    void onSwapCrushing() override;
    /// The monsters' part of the round begins once the party has attacked.
    void onTurnEnded(CrushLayer& board) override;
    void onOwnerTurnFrame(CrushLayer& board) override;
    /// The monsters' part of the round and the settlement.
    RoundDriver& getRoundDriver() { return _round; }

    /// The stage title's wave bar moves to index of total over the seconds; the endless mode shows the
    /// floor number instead.
    void setCurFightIndex(int index, int total, float seconds) override;
    tessel::Node* getTitleNode() const { return _titleNode; }
    tessel::Label* getTitleLabel() const { return _titleLabel; }
    /// The endless turn bar and its background.
    tessel::ui::LoadingBar* getTurnBar() const { return _turnBar; }
    tessel::Sprite* getTurnBarBg() const { return _turnBarBg; }
    /// The story panel (hidden until a story plays).
    tessel::ui::ListView* getStoryList() const { return _storyList; }
    void setBossHp(float hp, float percent) override;
    /// One more hit of the turn's combo; the monsters' turn resets it.
    void addCombo() override;
    virtual void resetCombo();
    int getCombo() const { return _combo; }
    tessel::Node* getComboNode() const { return _comboNode; }
    /// The dungeon target row: one mission icon per kind, the moves left, each kind's progress.
    void setDungeonTargets(const std::vector<int>& kinds) override;
    void setTargetNum(int movesLeft) override;
    void updateDungeonTarget(int kind, int progress, int goal) override;
    void hideDungeonTargets();
    tessel::Node* getTargetNode() const { return _targetNode; }
    tessel::ui::TextAtlas* getTargetNum() const { return _targetNum; }
    const std::vector<tessel::Node*>& getTargetIcons() const { return _targetIcons; }
    /// Starts and stops the endless mode's turn timer.
    void startTurnTimer() override;
    void stopTurnTimer() override;
    /// Whether the endless mode's turn timer runs.
    bool isTurnTimerRunning() const { return _turnTimerRunning; }
    /// Enables or disables every existing quick-use item button.
    void setItemButtonsEnabled(bool enabled) override;
    /// The item button of a slot 0..3, null where the slot is empty (or outside 0..3).
    tessel::ui::Widget* getItemButton(int slot) const;
    tessel::Sprite* getItemShadow(int slot) const;
    /// Puts a button into an item slot 0..3 (updateItemButtons fills them from the bag).
    void setItemButton(int slot, tessel::ui::Widget* button);
    /// Rebuilds the four item buttons from the bag's equipped slots; an empty slot leaves a gap.
    virtual void updateItemButtons();
    tessel::Node* getItemHolder() const { return _itemHolder; }
    /// The item buttons' touch callback: a release uses the slot's item when the board waits for a touch.
    void onItemButton(tessel::Ref* sender, tessel::ui::Widget::TouchEventType type);
    /// The item effect's movement at a point of the layer, gone after 2 s.
    void playItemEffect(const std::string& movement, const tessel::Vec2& position);

    // The experience panels after a won fight, one per colour.
    /// Gives the four colours' experience to their characters now, without a save (the settlement saves
    /// it with the rest of the fight's outcome), and keeps where each started for the hand-out to show.
    void grantTeamExp(const std::array<int, 4>& exp);
    /// The four colours' experience: panels, bars, level-ups; then the save. A colour granted already
    /// is only shown, from where it started.
    void showExpGain(int exp0, int exp1, int exp2, int exp3);
    virtual void addTeamExp(int exp0, int exp1, int exp2, int exp3) { showExpGain(exp0, exp1, exp2, exp3); }
    void initExpPanels();
    /// The experience animation of one colour's panel; the experience is given to its character unless
    /// grantTeamExp gave it.
    void showUpdateAni(int index, float exp);
    /// The stat gains from one level to another, rising over the panel.
    void showLevelUpGains(int index, int fromLevel, int toLevel);
    void playLevelUpEffect(int index);
    virtual void removeExpPanels();
    /// Removes the panels' "expadd" labels.
    virtual void hideExpAdd();
    tessel::Node* getExpPanel(int index) const;
    bool isExpAnimating() const { return _expAnimating; }
    /// Fills the party's pools from the characters' level records and shows them.
    void refreshPartyStats();
    virtual void restoreTeamStats() { refreshPartyStats(); }
    /// A story part ended (or, with part 0, the opening encounter had none): the fight resumes.
    void onStoryPartDone(int part) override;
    void offerReborn() override;
    /// The party's bars: hit points and shield points with their percent of the maximum.
    void setHp(float hp, float percent) override;
    void setDef(float def, float percent, float maxDef) override;
    /// Pulses a bar's icon: 0 hit points, 1 shield.
    void pulseBarIcon(int bar) override;
    /// The shield figure on the shield bar while the shield is full; null when its file is missing.
    tessel::Node* getShieldArmature() const override;
    /// 0 takes one request for the dark overlay behind a skill, 1 returns one; it fades in on the first
    /// take and out on the last return.
    void setOverlay(int mode) override;
    /// The party's round tags go on the screen itself.
    tessel::Node* getTagParent() override { return this; }
    /// The board of the running fight settles it.
    bool settleFight() override;
    tessel::LayerColor* getOverlay() const { return _overlay; }
    int getOverlayCount() const { return _overlayCount; }
    /// The numbers the party's bars show; -1 before the first.
    int getShownHp() const { return _shownHp; }
    int getShownDef() const { return _shownDef; }
    /// A bar's number for a value: truncated, but a value strictly between 0 and 1 shows as 1.
    static int shownNumber(float value);
    /// A skill texture finished loading (kind 0: a character's skill).
    void onSkillTextureLoaded(const _LoadResInfo& info, int kind, int skillId) override;
    /// Pauses the screen and its descendants while a pop-up shows.
    void pauseGame() override;
    void resumeGame() override;

    // The fight flow and the story panel (GameLayerFlow.cpp).
    static constexpr int kBoardZOrder = 1;
    static constexpr int kStoryNodeZOrder = 2;
    static constexpr int kSelectMenuZOrder = 3;
    static constexpr int kGuideZOrder = 4;
    static constexpr int kDialogZOrder = 9;
    static constexpr int kRewardZOrder = 10;
    static constexpr float kTurnSeconds = 6.0f;
    /// Starts a fight in the battle map's mode at the world map's position; nothing unless the battle
    /// map is in a fight.
    virtual void startFight();
    /// Tears the fight down (the board goes); nothing while no fight runs.
    virtual void endFight();
    /// The same as onStoryPartDone: the fight goes on after the story part of this kind.
    virtual void resumeAfterStory(int kind) { onStoryPartDone(kind); }
    /// The endless turn ran out: the monsters take the turn.
    virtual void startMonsterTurn();
    /// Plays a story part (0 opening, 1 boss, 2 ending) on the story panel; every touch goes to it.
    virtual void showStory(int part);
    /// Closes the story panel.
    virtual void storyend();
    /// Shows a choice menu at (320, 400), replacing the one shown.
    void showSelectMenu(tessel::Menu* menu);
    void removeSelectMenu();
    /// After a choice: the choice menu goes and the story goes on with that command, 0.01 s later.
    void contitueStoryAfterSelect(int next);
    /// Gives the first reward's count as gold through a reward pop-up.
    void showStoryReward(const std::vector<RewardItem>& rewards);
    tessel::Menu* getSelectMenu() const { return _selectMenu; }
    tessel::EventListenerTouchOneByOne* getStoryListener() const { return _storyListener; }
    int getStoryPart() const { return _storyPart; }
    CrushLayer* getBoard() const { return _board; }
    bool isFightRunning() const { return _fightRunning; }
    /// The tutorial overlay of the running fight, or null.
    tessel::Node* getGuideOverlay() const {
        return _guideOverlay && _guideOverlay->getParent() ? _guideOverlay : nullptr;
    }
    /// The reborn pack the rotation picks for a stage kind, advancing the saved index.
    static std::string nextRebornPack(bool bossStage);

protected:
    GameLayer();

private:
    /// Removes the tutorial overlay (if it has not removed itself) and lets it go.
    void dropGuideOverlay();
    /// The field gets the level's values anew.
    void handFightLevel();
    FightLevel _fight;
    RoundDriver _round;
    bool _nonStageFight = false;
    bool _guideFight = false;
    bool _turnTimerRunning = false;
    int _combo = 0;
    tessel::LayerColor* _overlay = nullptr; // child of the layer
    int _overlayCount = 0;
    void initBottomLayer();
    void initShieldArmature();
    void initBossBar();
    void initTurnBar();
    void initStageTitle();
    void initStoryList();
    void initComboNode();
    void initTargetNode();
    void removeItemSlot(int slot);
    /// Applies a shop item's effect kind; false for a kind with no effect.
    bool applyItemEffect(int typeId, int typeVal, const tessel::Vec2& position);
    /// The panel's experience number while its bar runs.
    void followExpBars();
    /// The role id bound to the colour 0..3 (the colour itself without a party).
    int roleOfColour(int index) const override;
    /// Counts the label to the value and moves the bar to the percent in 0.25 s.
    static void showBar(tessel::ui::TextAtlas* label, tessel::ui::LoadingBar* bar, int from, int to,
                        float percent);

    FightLayer* _fightLayer = nullptr; // child of the layer
    tessel::Node* _bottomLayer = nullptr;
    tessel::ui::LoadingBar* _hpBar = nullptr;
    tessel::ui::LoadingBar* _defBar = nullptr;
    tessel::ui::TextAtlas* _hpLabel = nullptr;
    tessel::ui::TextAtlas* _defLabel = nullptr;
    tessel::Node* _hpIcon = nullptr;
    tessel::Node* _defIcon = nullptr;
    tessel::ui::LoadingBar* _bossBar = nullptr;
    tessel::Sprite* _bossBarBg = nullptr;
    int _shownHp = -1;
    int _shownDef = -1;
    std::array<tessel::ui::Widget*, 4> _itemButtons{}; // children of the HUD: the scene graph owns them
    std::array<tessel::Sprite*, 4> _itemShadows{};
    tessel::Node* _itemHolder = nullptr;
    mosaic::Armature* _shieldArmature = nullptr;
    tessel::ui::LoadingBar* _turnBar = nullptr;
    tessel::Sprite* _turnBarBg = nullptr;
    tessel::Node* _titleNode = nullptr;
    tessel::Label* _titleLabel = nullptr;
    tessel::ui::ListView* _storyList = nullptr;
    tessel::Node* _comboNode = nullptr;
    tessel::Node* _targetNode = nullptr;
    tessel::ui::TextAtlas* _targetNum = nullptr;
    std::vector<tessel::Node*> _targetIcons; // children of the target row
    std::vector<int> _targetKinds;
    std::array<tessel::Node*, 4> _expPanels{};
    bool _expPanelsShown = false;
    bool _expAnimating = false;
    // Where each colour's character stood before grantTeamExp gave its experience; shown once.
    struct ExpStart {
        bool granted = false;
        int32_t level = 0;
        int32_t exp = 0;
    };
    std::array<ExpStart, 4> _expStarts{};

    // The fight flow and the story panel (GameLayerFlow.cpp). Nodes are children of the layer.
    bool guideTestPasses() const;
    void runStoryPart();
    bool _fightRunning = false;
    CrushLayer* _board = nullptr;
    tessel::Node* _guideOverlay = nullptr;
    int _storyPart = 0;
    tessel::Node* _storyNode = nullptr;
    tessel::EventListenerTouchOneByOne* _storyListener = nullptr; // registered on _storyNode
    tessel::Menu* _selectMenu = nullptr;
};
