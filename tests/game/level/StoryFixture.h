// Tests of the stories and the fight flow on the level screen: the board screen's headless fixture, a
// level screen in its scene, the fixture itself as the scene the stories tell (what it hears recorded),
// and story scripts written into the test's own folder ahead of the bundle's; and a fixture that plays
// the battle map's part in a whole fight.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "board/BoardScreenFixture.h"
#include "fight/FightSceneListener.h"
#include "ground/GameMenu.h"
#include "level/RoundSceneListener.h"
#include "level/StorySceneListener.h"
#include "support/TempFolder.h"

class GameLayer;
namespace tessel {
class Node;
}
namespace tessel::ui {
class ListView;
class Text;
} // namespace tessel::ui

/// The main screen's stand-in while it lives: pop-ups go on its node, and it writes down the purchases
/// and the pause button's visibility it is asked for.
class StoryMenu : public GameMenu {
public:
    /// The packs asked go into `packs`; each purchase opens as `opens` says.
    StoryMenu(tessel::Node* node, std::vector<std::string>* packs, const bool* opens)
        : _node(node), _packs(packs), _opens(opens) {}
    tessel::Node* menuNode() override { return _node; }
    bool showPurchase(const std::string& pack, bool) override {
        _packs->push_back(pack);
        return *_opens;
    }
    void setPauseButtonVisible(bool shown) override { pauseShown.push_back(shown); }

    std::vector<bool> pauseShown; // the pause button's visibility, call by call

private:
    tessel::Node* _node;
    std::vector<std::string>* _packs;
    const bool* _opens;
};

/// The scene around the level screen as the stories hear it: the ends, the skip button and the map's
/// marks are written down, the fight, mode and position answered from the fields below.
class StoryTest : public BoardScreenTest, public StorySceneListener {
public:
    void storyEnd(int kind) override;
    void showSkipButton(bool shown) override { skipShown.push_back(shown); }
    bool isInFight() override { return inFight; }
    int fightMode() override { return mode; }
    int currentPosition() override { return position; }
    void clearStoryMarks() override { ++markClears; }
    void placeStoryMark(int pos) override { marks.push_back(pos); }

protected:
    /// The board screen's suite, then one frame of the story panel's kinds of widgets, whose first
    /// draw makes what lives for the process.
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    /// Writes "story/story<index>.json" where the game finds it before the bundle's.
    void writeStory(int index, const std::string& json);
    /// A tap in the middle of the story panel.
    void tapPanel();
    /// Taps a node at its centre, in world points.
    void tapNode(const tessel::Node* node);
    /// The texts of the panel's widgets, in order.
    std::vector<std::string> panelTexts();
    tessel::ui::Text* panelText(size_t index);
    /// Drops the save data and reads it again from the store (as a new run would).
    void reopenSave();

    GameLayer* level = nullptr;
    std::vector<int> ends;       // storyEnd kinds
    std::vector<bool> skipShown; // the skip button's visibility, call by call
    int markClears = 0;
    std::vector<int> marks;         // placed story markers
    std::vector<std::string> packs; // reborn packs asked of the purchase dialog
    bool purchaseOpens = true;
    bool inFight = true;
    int mode = 0;
    int position = 0;
    tessel::Node* menu = nullptr; // the main screen's stand-in's node, where pop-ups go
    std::unique_ptr<StoryMenu> mainScreen;

private:
    tessel::test::TempFolder _stories{"stories"};
};

/// What the battle map's result screen was shown.
struct ShownResult {
    bool won = false;
    int exp = -1;
    int extra = -1;
    std::array<float, 4> shares{};
    std::array<float, 4> expectedShares{}; // the board's crushed counts over their sum when it was shown
};

/// A whole fight with the test in the battle map's part: a story part of the stage is told on the level
/// screen when the fight asks for it (not while one is told), its end resumes the fight as the map does,
/// and the result shown is written down. No stage is a boss stage.
class StoryFightTest : public StoryTest, public FightSceneListener, public RoundSceneListener {
public:
    bool hasStory(int kind) override;
    void runStoryPart(int kind) override;
    bool isBossStage(int) override { return false; }
    void storyEnd(int kind) override;
    void showResult(bool won, int exp, int extra, const std::array<float, 4>& shares) override;

protected:
    void SetUp() override;
    void TearDown() override;

    std::vector<int> partsRun; // the story parts the fight asked for
    bool storyRunning = false;
    std::vector<ShownResult> results;
};
