// Check boxes through touches and by pixels: the cross shown and hidden as the selection toggles, the
// order of the three listeners, the pressed look, and the disabled looks by which images exist.
#include "ui/CheckBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Sprite.h"
#include "LeafWidgetTest.h"
#include "base/TextJoin.h"

namespace tessel::test {
namespace {

using ui::CheckBox;

// Records what the older listener form receives.
class SelectListener : public Ref {
public:
    void onSelect(Ref*, CheckBox::EventType type) { calls->push_back(tessel::joinText("old ", int(type))); }
    // Borrowed from the test, which must set it before the first event, since onSelect uses it
    // unchecked.
    std::vector<std::string>* calls = nullptr;
};

class CheckBoxTest : public LeafWidgetTest {
protected:
    // A red 20 x 20 box with a green 10 x 10 cross, centred on the surface; the other images by name.
    CheckBox* box(const std::string& selected = "", const std::string& backDisabled = "",
                  const std::string& crossDisabled = "") {
        // The arguments run box, pressed box, cross, disabled box, disabled cross. Centred at 32,
        // the box covers 22 to 42 and the cross 27 to 37, so a pixel at 32 shows the cross when
        // there is one and a pixel at 24 shows the box alone.
        CheckBox* check =
            CheckBox::create(flatImage("box.png", 20, 20, kRed), selected,
                             flatImage("cross.png", 10, 10, kGreen), backDisabled, crossDisabled);
        EXPECT_NE(check, nullptr);
        check->setPositionXY(32, 32);
        scene()->addChild(check);
        return check;
    }
    void tap() {
        view.down(32, 32);
        view.up(32, 32);
    }
};

TEST_F(CheckBoxTest, ATapTogglesTheCrossAndTellsTheThreeListenersInOrder) {
    CheckBox* check = box();
    EXPECT_FALSE(check->isSelected());
    renderScene();
    EXPECT_TRUE(colourNear(pixelAt(32, 32), kRed, 2)) << "a new box shows no cross";

    std::vector<std::string> calls;
    // The three listeners write to one list with a prefix each, so the comparison below checks
    // their order, the event codes and that none is called twice.
    check->addEventListener(
        [&](Ref*, CheckBox::EventType type) { calls.push_back(tessel::joinText("typed ", int(type))); });
    check->setEventCallback([&](Ref*, int code) { calls.push_back(tessel::joinText("generic ", code)); });
    // Lives on the stack of the test and therefore outlasts both taps; its list is set before it
    // is registered.
    SelectListener listener;
    listener.calls = &calls;
    check->addEventListenerCheckBox(&listener,
                                    static_cast<CheckBox::SEL_SelectedStateEvent>(&SelectListener::onSelect));
    tap();
    EXPECT_TRUE(check->isSelected());
    // Code 0 reports a box that became selected, and code 1, after the second tap, one that was
    // deselected.
    EXPECT_EQ(calls, (std::vector<std::string>{"typed 0", "generic 0", "old 0"}));
    renderScene();
    EXPECT_TRUE(colourNear(pixelAt(32, 32), kGreen, 2));
    EXPECT_TRUE(colourNear(pixelAt(24, 32), kRed, 2));

    // Emptied so that the second comparison holds the calls of the second tap alone.
    calls.clear();
    tap();
    EXPECT_EQ(calls, (std::vector<std::string>{"typed 1", "generic 1", "old 1"}));
    renderScene();
    EXPECT_TRUE(colourNear(pixelAt(32, 32), kRed, 2));
}

// Where a touch begins decides whether the box takes it; where it ends does not matter. The first
// touch ends far outside and still selects. The second begins outside and ends on the box, and the
// selection stays as it was.
TEST_F(CheckBoxTest, TheSelectionTogglesWhereverTheClaimedTouchEnds) {
    CheckBox* check = box();
    view.down(32, 32);
    view.up(5, 5);
    EXPECT_TRUE(check->isSelected());
    view.down(5, 5); // outside: not claimed
    view.up(32, 32);
    EXPECT_TRUE(check->isSelected());
}

TEST_F(CheckBoxTest, PressingGrowsBoxAndCrossUnlessThereIsAPressedBox) {
    CheckBox* check = box();
    view.down(32, 32);
    EXPECT_FLOAT_EQ(check->getRendererBackground()->getScaleX(), 1.1f);
    EXPECT_FLOAT_EQ(check->getRendererFrontCross()->getScaleY(), 1.1f);
    view.up(32, 32);
    EXPECT_FLOAT_EQ(check->getRendererBackground()->getScaleX(), 1.0f);
    // The second box is put in the same place, so the first has to go or it could take the touch
    // or be drawn there as well.
    scene()->removeAllChildren();

    CheckBox* pressedBox = box(flatImage("pressed.png", 20, 20, kBlue));
    view.down(32, 32);
    renderScene();
    EXPECT_TRUE(colourNear(pixelAt(24, 32), kBlue, 2));
    // With a pressed image the look changes by swapping, so the scale stays at 1.
    EXPECT_FLOAT_EQ(pressedBox->getRendererBackground()->getScaleX(), 1.0f);
    view.up(32, 32);
}

// True for an opaque pixel whose neighbouring channels differ by at most 1. 0x4D4D4EFF passes with
// 77, 77 and 78; 0x4D4D4FFF fails, as green and blue are 2 apart. Black and clear pixels fail on
// red being zero.
bool isGrey(uint32_t rgba) {
    const int r = int(rgba >> 24), g = int((rgba >> 16) & 0xFF), b = int((rgba >> 8) & 0xFF);
    return r > 0 && std::abs(r - g) <= 1 && std::abs(g - b) <= 1 && (rgba & 0xFF) == 0xFF;
}

// The disabled box image shows only together with a disabled cross image: alone it leaves the edge
// grey and not blue. A disabled cross image shows without the other, over a greyed box.
TEST_F(CheckBoxTest, ASelectedDisabledBoxShowsWhatItsDisabledImagesAllow) {
    struct Row {
        const char* name;
        bool backDisabled;
        bool crossDisabled;
        uint32_t edge;   // 0: grey
        uint32_t centre; // 0: grey
    };
    const Row rows[] = {
        {"both disabled images", true, true, kBlue, kYellow},
        {"only the disabled box", true, false, 0, 0},
        {"only the disabled cross", false, true, 0, kYellow},
        {"none", false, false, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CheckBox* check = box("", row.backDisabled ? flatImage("back-off.png", 20, 20, kBlue) : "",
                              row.crossDisabled ? flatImage("cross-off.png", 10, 10, kYellow) : "");
        check->setSelected(true);
        check->setEnabled(false);
        renderScene();
        // Zero can mark grey in the table because a fully clear black pixel is not a colour any
        // row expects.
        auto expect = [](uint32_t actual, uint32_t wanted) {
            return wanted == 0 ? isGrey(actual) : colourNear(actual, wanted, 2);
        };
        EXPECT_TRUE(expect(pixelAt(24, 32), row.edge)) << std::hex << pixelAt(24, 32);
        EXPECT_TRUE(expect(pixelAt(32, 32), row.centre)) << std::hex << pixelAt(32, 32);
        // Holds for all four rows: a disabled box hides its normal cross even when there is no
        // disabled cross image to take its place.
        EXPECT_FALSE(check->getRendererFrontCross()->isVisible());
        // The next row's box goes to the same spot and must not be drawn over this one.
        scene()->removeAllChildren();
    }
}

TEST_F(CheckBoxTest, OnlyTheBoxImageSetsTheSizeAndAFittedBoxScalesItsCrossAlike) {
    CheckBox* check = CheckBox::create();
    ASSERT_NE(check, nullptr);
    // The cross is loaded first on purpose: the size stays 0 x 0 until the box image arrives, and
    // then becomes 20 x 20 and not the cross's 10 x 10.
    check->loadTextureFrontCross(flatImage("cross.png", 10, 10, kGreen));
    EXPECT_TRUE(sizeIs(check->getContentSize(), 0, 0));
    check->loadTextureBackGround(flatImage("box.png", 20, 20, kRed));
    EXPECT_TRUE(sizeIs(check->getContentSize(), 20, 20));
    check->setIgnoreSize(false);
    check->setContentSize(Size(40, 40));
    check->setPositionXY(32, 32);
    check->setSelected(true);
    scene()->addChild(check);
    renderScene();
    EXPECT_EQ(pixelsInRow(32, kGreen), 40) << "the cross fills the size like the box";
    view.down(32, 32);
    // The box is fitted from 20 to 40, a scale of 2, and the zoom adds 0.1. The cross takes this
    // same 2.1 while pressed, although its own fit from 10 to 40 would be 4.
    EXPECT_FLOAT_EQ(check->getRendererFrontCross()->getScaleX(), 2.1f) << "the box's fitted scale + zoom";
    view.up(32, 32);
}

TEST_F(CheckBoxTest, ACloneKeepsTheImagesTheSelectionAndTheListener) {
    CheckBox* model = box();
    model->setSelected(true);
    int calls = 0;
    model->addEventListener([&](Ref*, CheckBox::EventType) { ++calls; });
    auto* copy = dynamic_cast<CheckBox*>(model->clone());
    ASSERT_NE(copy, nullptr);
    // Taken out so that the tap reaches the copy. The single call counted below then shows that
    // the copy has the listener, and the selection turning off shows that it started out selected
    // like the model.
    model->removeFromParent();
    scene()->addChild(copy);
    EXPECT_TRUE(copy->isSelected());
    renderScene();
    EXPECT_TRUE(colourNear(pixelAt(32, 32), kGreen, 2));
    EXPECT_TRUE(colourNear(pixelAt(24, 32), kRed, 2));
    tap();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(copy->isSelected());
}

} // namespace
} // namespace tessel::test
