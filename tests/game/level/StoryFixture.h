// Tests of the stories and the fight flow on the level screen: the board screen's headless fixture, a
// level screen in its scene, the hooks of the screens above recorded, and story scripts written into
// the test's own folder ahead of the bundle's.
#pragma once

#include <string>
#include <vector>

#include "board/BoardScreenFixture.h"
#include "support/TempFolder.h"

class GameLayer;
namespace tessel {
class Node;
}
namespace tessel::ui {
class ListView;
class Text;
} // namespace tessel::ui

class StoryTest : public BoardScreenTest {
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
    tessel::Node* menu = nullptr; // the main screen's stand-in, where pop-ups go

private:
    tessel::test::TempFolder _stories{"stories"};
};
