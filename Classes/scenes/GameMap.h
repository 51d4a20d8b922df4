// The layer that hosts the fights inside the main screen: the parallax landscape drawn into a render
// texture, the level screen below it, the dark backdrop and the skip sign. Entering a fight raises the
// picture and slides the level screen up; leaving moves them back. One exists at a time.
#pragma once

#include <array>
#include <deque>
#include <string>

#include "2d/Layer.h"
#include "base/RefVector.h"

#include "rewards/RewardItem.h"

class GameLayer;
struct StageParam;
class RTTNode;

namespace tessel {
class Ref;
}

class GameMap : public tessel::Layer {
public:
    static constexpr int kMapCount = 5;
    static constexpr float kRaiseOffset = 40.0f;
    static constexpr float kWalkScrollSpeed = -200.0f;
    static constexpr int kSweepTag = 1000;
    static constexpr const char* kMapLayout = "mapsnew/map_%d_new.lyt";

    static GameMap* create(int mapId);
    static GameMap* getInstance();
    ~GameMap() override;

    virtual int getFightMode() const { return _fightMode; }
    virtual void setFightMode(int mode) { _fightMode = mode; }
    virtual int getDungeonId() const { return _dungeonId; }

    void update(float dt) override;
    /// A timed scroll of `distance` points over `durationSeconds` (the frame reaching the end does not move).
    void startScroll(float durationSeconds, float distance);
    void setScrollWhileWalking(bool on) { _scrollWhileWalking = on; }
    /// Cross-fades to another landscape; a change asked for during a swap or a texture load waits for it
    /// (the last request wins).
    void changeToMap(int mapId);
    void preloadMapTexture(int mapId);
    void preLoadMapRes();
    void unloadMapRes(int mapId);

    void changeToFight(int unused);
    void enterFight();
    void enterEndlessFight();
    void enterHard();
    void enterDungeon(int dungeonId);
    void changeToWordMap(int unused);
    void quitFight();
    void startFightAfterStory(int flag);
    /// Whether the current story has a part of this kind here (its position, some commands, mode 0).
    bool hasStory(int kind) const;
    void runStoryPart(int kind);
    /// A story part ended: the level screen resumes (kinds 0..2), the skip sign goes.
    void storyEnd(int kind);
    void raiseMap(bool raise, float durationSeconds);
    void pauseMap();
    void resumeMap();

    // The fight's result, drawn on the map above the level screen.
    static constexpr const char* kWinLayout = "lyt/scorenode.lyt";
    static constexpr const char* kLoseLayout = "lyt/scorenode_0.lyt";
    static constexpr const char* kTitleArmature = "effect/scoretexteffect.ExportJson";
    static constexpr int kResultZOrder = 11;
    static constexpr int kResultPopupZOrder = 12;
    /// Once per fight (ignored while a result shows): records the whole outcome in the save data (the
    /// win or loss, the story's progress and bonus, the gold, the experience, the box) and saves it in
    /// one transaction with what the fight's end held for it, then plays the title.
    /// `shares` are the four team slots' parts of the experience.
    void showResult(bool win, int exp, int gold, const float shares[4]);
    /// The win or lose title; when its movement completes the numbers follow.
    void showResaultTextAni(bool win, int exp);
    /// The rows, the box, the hand-out of the experience after 2 s and the taps: what the settlement saved.
    void showResaultNumInfo(bool win, int exp);
    /// Fades the result out and removes it; nothing when none shows.
    void hideResult();
    /// The lose screen's tip buttons read their tag and do nothing else.
    void onResultTipButton(tessel::Ref* sender, int touchType);
    tessel::Node* getResultNode() const { return _resultNode; }
    bool isResultShowing() const { return _resultShowing; }
    /// 0 while the numbers slide in, 1 once the experience is handed out, 2 after the box pop-up.
    int getResultState() const { return _resultState; }
    const std::array<float, 4>& getExpShares() const { return _expShares; }
    /// The tag the last tip button pressed carried; 0 before any.
    int getLastTipButton() const { return _lastTipButton; }

    int getMapId() const { return _mapId; }
    bool isInFight() const { return _inFight; }
    bool isMapRaised() const { return _mapRaised; }
    bool isChangingMap() const { return _changingMap; }
    int getTexturesLoading() const { return _texturesLoading; }
    const std::deque<std::string>& getPreloadQueue() const { return _preloadQueue; }
    float getMapShift() const { return _mapShift; }
    RTTNode* getMapView() const { return _mapView; }
    tessel::Node* getMapLayout() const { return _mapLayout; }
    tessel::Node* getSkipNode() const { return _skipNode; }
    /// The level screen the map holds, made with it; null when it could not be made.
    GameLayer* getLevelScreen() const { return _levelScreen; }
    const tessel::RefVector<tessel::Node*>& getMapLayers() const { return _mapLayers; }
    const std::array<float, 3>& getWrapDistances() const { return _wrap; }
    const std::array<float, 5>& getLayerSpeeds() const { return _speeds; }
    /// Fills the layers, wrap distances and speeds of the map id from the current layout.
    void initLayers(int mapId);

protected:
    GameMap();
    using tessel::Layer::init;
    bool init(int mapId);
    /// The level screen of the map, made as the map is (a test map makes one of its own or none).
    virtual GameLayer* createLevelScreen();

private:
    void scrollLayers(float dt);
    void enterShared();
    void showBackdrop();
    float levelRestOffset() const;
    static float boardAreaHeight();
    /// What a fight's end records, all of it saved in one transaction before the result's first frame;
    /// the result screen then only shows it.
    struct Settlement {
        int pos = 0;
        bool storyHere = false; ///< the story of the stage was told (its bonus rows show)
        bool boxFull = false;
        std::array<int, 4> handOut{}; ///< the experience each team slot was given
        RewardList box;               ///< the box that dropped, granted: {20000 + kind, 1, level, 0}
        RewardList opened;            ///< a boss stage's box, opened at once: what it gave
    };
    void settle(bool win, int exp, int gold, const float* shares);
    /// The box of a win: rolled, and put into a slot or (a boss stage's) opened at once.
    void settleBox(int pos, const StageParam* stage);
    void recordOutcome(bool win, int pos);
    /// Tries the four box kinds at the stage; appends the one box found to the rewards.
    bool dropBox(int pos, RewardList& rewards);
    /// The dropped box's background and icon in the box row.
    static void showDroppedBox(tessel::Node* boxRow, const RewardList& box);
    void listenToResultTaps(tessel::Node* layout, bool win, int closingState, bool boxDropped);
    bool runPendingMapChange();

    int _fightMode = 0;
    int _dungeonId = 0;
    tessel::Node* _skipNode = nullptr;
    bool _paused = false;
    bool _mapRaised = true;
    std::array<float, 3> _wrap{}; // layers 1, 2, 3
    std::array<float, 5> _speeds{0.2f, 0.6f, 0.8f, 1.0f, 1.2f};
    tessel::LayerColor* _backdrop = nullptr;
    int _texturesLoading = 0;
    std::deque<std::string> _preloadQueue;
    bool _preloadRequested = false;
    int _mapId = 0;
    int _pendingMapId = -1;
    tessel::RefVector<tessel::Node*> _mapLayers;
    tessel::Node* _mapLayout = nullptr;
    tessel::Node* _nextMapLayout = nullptr;
    RTTNode* _mapView = nullptr;
    GameLayer* _levelScreen = nullptr;
    float _scrollDuration = 0.0f;
    float _scrollElapsed = 0.0f;
    bool _scrolling = false;
    float _scrollSpeed = 0.0f;
    bool _changingMap = false;
    bool _scrollWhileWalking = false;
    float _mapShift = 540.0f;
    bool _inFight = false;
    tessel::Node* _resultNode = nullptr;
    bool _resultShowing = false;
    int _resultState = 0;
    std::array<float, 4> _expShares{};
    Settlement _settlement;
    int _lastTipButton = 0;
};
