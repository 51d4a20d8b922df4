// The level screen around a fight, as far as the fight field and the monsters reach it: the fight's
// mode and stage, the box-monster flag, the kill multiplier, and the HUD calls of the fight (fight
// counter, boss bar, combo, dungeon targets, turn timer, item buttons, story hand-back, reborn offer,
// pause). The screen itself (its bars, buttons, stories and results) is the level screen's own code and
// joins this class; until it does those calls change nothing on screen.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "2d/Layer.h"

struct _LoadResInfo;
struct RewardItem;
class CrushLayer;
class FightLayer;

namespace tessel {
class EventListenerTouchOneByOne;
class LayerColor;
class Menu;
class Sprite;
} // namespace tessel
namespace tessel::ui {
class ListView;
class LoadingBar;
class TextAtlas;
class Widget;
} // namespace tessel::ui

class GameLayer : public tessel::Layer {
public:
    static GameLayer* create();
    /// The level screen, null when none.
    static GameLayer* getInstance();

    ~GameLayer() override;

    /// The dark overlay behind attacking characters (hidden until a take) and the bottom bar with the
    /// party's bars; a part of the bar's layout that is missing is logged and left out.
    bool init() override;

    /// The fight field, made once with the screen.
    FightLayer* getFightLayer() const { return _fightLayer; }
    /// The bar from "lyt/fightBottomLayer.lyt", null when it could not be read.
    tessel::Node* getBottomLayer() const { return _bottomLayer; }
    /// Shows or hides the bottom bar (around stories and results).
    void setBottomLayerVisible(bool visible);
    /// The boss's hit-point bar and its background; null when a frame is missing.
    tessel::ui::LoadingBar* getBossBar() const { return _bossBar; }
    tessel::Sprite* getBossBarBg() const { return _bossBarBg; }

    /// 0 stage, 1 endless, 2 hard, 3 dungeon.
    virtual int getFightMode() const { return _fightMode; }
    virtual void setFightMode(int mode) { _fightMode = mode; }
    /// The world-map place in modes 0 and 2, -1 endless, -2 dungeon.
    virtual int getStageId() const { return _stageId; }
    virtual void setStageId(int stageId) { _stageId = stageId; }
    virtual bool hasBonusMonster() const { return _bonusMonster; }
    virtual void setBonusMonster(bool present) { _bonusMonster = present; }
    virtual bool isGuideFight() const { return _guideFight; }
    virtual void setGuideFight(bool guideFight) { _guideFight = guideFight; }
    /// The kill experience multiplier (1 unless an item raised it).
    virtual int getExpRate() const { return _expRate; }
    virtual void setExpRate(int rate) { _expRate = rate; }

    /// The fight counter shows index of total, animated over the seconds.
    virtual void setCurFightIndex(int index, int total, float seconds);
    virtual void setBossHp(float hp, float percent);
    /// One more hit of the turn's combo; the monsters' turn resets it.
    virtual void addCombo();
    virtual void resetCombo();
    int getCombo() const { return _combo; }
    virtual void setDungeonTargets(const std::vector<int>& kinds);
    virtual void setTargetNum(int movesLeft);
    virtual void updateDungeonTarget(int kind, int progress, int goal);
    /// Starts and stops the endless mode's turn timer.
    virtual void startTurnTimer();
    virtual void stopTurnTimer();
    /// Whether the endless mode's turn timer runs.
    bool isTurnTimerRunning() const { return _turnTimerRunning; }
    /// Enables or disables every existing quick-use item button.
    virtual void setItemButtonsEnabled(bool enabled);
    /// The item button of a slot 0..3, null where the slot is empty (or outside 0..3).
    tessel::ui::Widget* getItemButton(int slot) const;
    /// Puts a button into an item slot 0..3 (the HUD's item row fills them).
    void setItemButton(int slot, tessel::ui::Widget* button);
    /// A story part ended (or, with part 0, the opening encounter had none): the fight resumes.
    virtual void onStoryPartDone(int part);
    virtual void offerReborn();
    /// The party's bars: hit points and shield points with their percent of the maximum.
    virtual void setHp(float hp, float percent);
    virtual void setDef(float def, float percent, float maxDef);
    /// Pulses a bar's icon: 0 hit points, 1 shield.
    virtual void pulseBarIcon(int bar);
    /// The shield figure over the party while the shield is full; null when the screen has none.
    virtual tessel::Node* getShieldArmature() const { return nullptr; }
    /// 0 takes one request for the dark overlay behind a skill, 1 returns one; it fades in on the first
    /// take and out on the last return.
    virtual void setOverlay(int mode);
    tessel::LayerColor* getOverlay() const { return _overlay; }
    int getOverlayCount() const { return _overlayCount; }
    /// The numbers the party's bars show; -1 before the first.
    int getShownHp() const { return _shownHp; }
    int getShownDef() const { return _shownDef; }
    /// A bar's number for a value: truncated, but a value strictly between 0 and 1 shows as 1.
    static int shownNumber(float value);
    /// A skill texture finished loading (kind 0: a character's skill).
    virtual void onSkillTextureLoaded(const _LoadResInfo& info, int kind, int skillId);
    /// Pauses the screen and its descendants while a pop-up shows.
    virtual void pauseGame();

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
    void resumeAfterStory(int kind) { onStoryPartDone(kind); }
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
    /// The story panel (made on first use); null when it cannot be made.
    tessel::ui::ListView* getStoryList();
    tessel::Menu* getSelectMenu() const { return _selectMenu; }
    tessel::EventListenerTouchOneByOne* getStoryListener() const { return _storyListener; }
    int getStoryPart() const { return _storyPart; }
    CrushLayer* getBoard() const { return _board; }
    bool isFightRunning() const { return _fightRunning; }
    virtual bool isNonStageFight() const { return _nonStageFight; }
    virtual void setNonStageFight(bool nonStage) { _nonStageFight = nonStage; }
    /// The endless turn bar and its background (made on first use); null when a frame is missing.
    tessel::ui::LoadingBar* getTurnBar();
    tessel::Sprite* getTurnBarBg() const { return _turnBarBg; }
    /// The tutorial overlay of the running fight, or null.
    tessel::Node* getGuideOverlay() const { return _guideOverlay; }
    /// The reborn pack the rotation picks for a stage kind, advancing the saved index.
    static std::string nextRebornPack(bool bossStage);

protected:
    GameLayer();

private:
    int _fightMode = 0;
    int _stageId = 0;
    bool _bonusMonster = false;
    int _expRate = 1;
    bool _guideFight = false;
    bool _turnTimerRunning = false;
    int _combo = 0;
    tessel::LayerColor* _overlay = nullptr; // child of the layer
    int _overlayCount = 0;
    void initBottomLayer();
    void initBossBar();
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

    // The fight flow and the story panel (GameLayerFlow.cpp). Nodes are children of the layer.
    bool guideTestPasses() const;
    void runStoryPart();
    bool _fightRunning = false;
    bool _nonStageFight = false;
    CrushLayer* _board = nullptr;
    tessel::Node* _guideOverlay = nullptr;
    int _storyPart = 0;
    tessel::Node* _storyNode = nullptr;
    tessel::ui::ListView* _storyList = nullptr;
    tessel::EventListenerTouchOneByOne* _storyListener = nullptr; // registered on _storyNode
    tessel::Menu* _selectMenu = nullptr;
    tessel::ui::LoadingBar* _turnBar = nullptr;
    tessel::Sprite* _turnBarBg = nullptr;
};
