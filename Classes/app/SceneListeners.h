// The scene's answers to the battle's floors: what the fight, a round and a story tell the screens
// around them, and ask of them, reach the battle map, the world map, the colour-stone drops, the
// dungeon's mission icons and the tutorial's overlay here. Those screens come and go with the main
// menu, so every call asks for the one alive now; without it, the call does nothing or answers false,
// 0 or null. The application makes one and sets it as the three listeners. Main thread.
#pragma once

#include "fight/FightSceneListener.h"
#include "level/RoundSceneListener.h"
#include "level/StorySceneListener.h"

class SceneListeners : public FightSceneListener, public RoundSceneListener, public StorySceneListener {
public:
    SceneListeners() = default;
    /// Stops being the listener wherever it still is one. Virtual: the application owns it by pointer,
    /// and a test may stand a kind of its own in.
    virtual ~SceneListeners();
    SceneListeners(const SceneListeners&) = delete;
    SceneListeners& operator=(const SceneListeners&) = delete;

    /// Sets this as the fight's, the rounds' and the stories' listener.
    void listen();

    // The fight.
    void startScroll(float dx, float seconds) override;
    bool hasStory(int part) override;
    void runStoryPart(int part) override;
    int dungeonIndex() override;
    void markPlaceBoxTaken() override;
    bool isBossStage(int stageId) override;
    void tryStoneDrop(int event) override;
    void showWaitingStones() override;
    // A round.
    void showResult(bool won, int exp, int extra, const std::array<float, 4>& shares) override;
    bool outOfFight() override;
    tessel::Node* missionItem(int kind) override;
    void showMissionProgress(tessel::Node* item, int done, int goal) override;
    // A story.
    void storyEnd(int kind) override;
    void showSkipButton(bool shown) override;
    bool isInFight() override;
    int fightMode() override;
    int currentPosition() override;
    void clearStoryMarks() override;
    void placeStoryMark(int pos) override;
    void showEnterStoryDialog(int story, int pos) override;
    tessel::Node* createGuideOverlay() override;
};
