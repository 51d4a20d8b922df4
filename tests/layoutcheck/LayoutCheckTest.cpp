// The layout check's rules on small screens built in a scene of a 320 x 480 design view, drawn headless:
// each defect the check is made for (a text overflowing its cell, overlapping buttons and texts, a page
// that lets what is under it show, low contrast, a covered text, a foreign character, a text leaving the
// view) is caught with its rule and node path, and its mended form passes; a modal's dimmed backdrop and
// a text a scroll view clips away are no findings.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "2d/Layer.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "layoutcheck/LayoutCheck.h"
#include "layoutcheck/SceneCapture.h"
#include "platform/ios/GLViewImpl.h"
#include "support/DirectorView.h"
#include "ui/Button.h"
#include "ui/Layout.h"
#include "ui/ScrollView.h"
#include "ui/Text.h"

namespace tessel::layoutcheck {
namespace {

// The view is 320 x 480 points. check() captures it at one pixel a point, so distances in points
// and in pixels are the same numbers here.
constexpr float kWidth = 320.0f;
constexpr float kHeight = 480.0f;
constexpr const char* kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The box is in the parent's coordinates, and its lower-left corner becomes the position. No
// anchor is set, so this counts on a layout's default anchor being its lower-left corner; button()
// sets that anchor itself.
ui::Layout* panel(Node* parent, const std::string& name, const Rect& box, const ColorRGB& colour) {
    ui::Layout* layout = ui::Layout::create();
    layout->setName(name);
    layout->setBackGroundColorType(ui::Layout::BackGroundColorType::SOLID);
    layout->setBackGroundColor(colour);
    layout->setContentSize(box.size);
    layout->setPositionXY(box.getMinX(), box.getMinY());
    parent->addChild(layout);
    return layout;
}

// A text whose centre is at (x, y) of its parent.
ui::Text* text(Node* parent, const std::string& name, const std::string& words, float x, float y,
               float size = 16.0f, const std::string& font = kSans) {
    ui::Text* label = ui::Text::create(words, font, size);
    label->setName(name);
    label->setPositionXY(x, y);
    parent->addChild(label);
    return label;
}

// The button gets no image, so its box comes from setContentSize() alone. setIgnoreSize(false)
// goes first so that the widget keeps the size it is given.
ui::Button* button(Node* parent, const std::string& name, const Rect& box) {
    ui::Button* b = ui::Button::create();
    b->setName(name);
    b->setIgnoreSize(false);
    b->setContentSize(box.size);
    b->setAnchorPoint(Vec2::ZERO);
    b->setPositionXY(box.getMinX(), box.getMinY());
    parent->addChild(b);
    return b;
}

// One screen: built under the root, with the node laid over the whole view (if any).
using Build = std::function<Node*(Node* root)>;

// One row of the table. The defect must give exactly one finding, of this rule and with exactly
// this path, and the mended form none. Each builder fills the root and returns the full-view node,
// or null when the case has none, which leaves the opaque rule nothing to check.
struct Case {
    const char* name;
    Build defect;
    Rule rule;
    const char* path;
    Build mended;
};

// A list scrolling up and down, 200 x 100 at (20, 100), clipping what leaves it.
ui::ScrollView* list(Node* parent) {
    ui::ScrollView* view = ui::ScrollView::create();
    view->setName("list");
    view->setDirection(ui::ScrollView::Direction::VERTICAL);
    view->setClippingEnabled(true);
    view->setContentSize(Size(200, 100));
    view->setInnerContainerSize(Size(200, 300));
    view->setPositionXY(20, 100);
    parent->addChild(view);
    return view;
}

const ColorRGB kBrown(120, 80, 40);
const ColorRGB kRed(200, 30, 30);

// Names given in a builder show up in the expected path, after the root's own name "screen", so
// renaming a node means changing the path too.
const Case kCases[] = {
    {"a label overflowing its cell",
     [](Node* root) {
         // The text is centred at x 80 of a cell 100 wide. With the slack of 2 points it may be 44
         // wide at most, and these capitals are far wider. The mended cell has room for 204 points
         // around x 100.
         text(panel(root, "cell", Rect(20, 400, 100, 40), kBrown), "todo", "TO DO TODAY", 80, 20);
         return nullptr;
     },
     Rule::Inside, "screen/cell/todo",
     [](Node* root) {
         text(panel(root, "cell", Rect(20, 400, 200, 40), kBrown), "todo", "TO DO TODAY", 100, 20);
         return nullptr;
     }},
    {"a number running over the icon beside it",
     [](Node* root) {
         // Seven digits at 16 points are about 71 wide, so around x 80 they end near 116, past the
         // coin's left edge at 100. The coin is added first, hence "over" in the path. The mended
         // coin ends at 34, before the digits begin near 44.
         ui::Layout* bar = panel(root, "bar", Rect(0, 440, kWidth, 40), kBrown);
         panel(bar, "coin", Rect(100, 8, 24, 24), ColorRGB(230, 190, 40));
         text(bar, "gold", "9999999", 80, 20);
         return nullptr;
     },
     Rule::Inside, "screen/bar/gold over screen/bar/coin",
     [](Node* root) {
         ui::Layout* bar = panel(root, "bar", Rect(0, 440, kWidth, 40), kBrown);
         panel(bar, "coin", Rect(10, 8, 24, 24), ColorRGB(230, 190, 40));
         text(bar, "gold", "9999999", 80, 20);
         // Wholly on a plate that is not its parent is no finding.
         panel(bar, "plate", Rect(200, 4, 100, 32), kRed);
         text(bar, "crystals", "999", 250, 20);
         return nullptr;
     }},
    {"a text partly under a bar drawn over it",
     [](Node* root) {
         // The text's centre lies at y 40 + 6 = 46 of the root, and the tabs, added later, reach
         // up to 44, so they hide its lower edge. That makes the path say "under". The mended text
         // sits at y 70, clear of the tabs.
         text(panel(root, "party", Rect(0, 40, kWidth, 60), kBrown), "hp", "490", 160, 6);
         panel(root, "tabs", Rect(0, 0, kWidth, 44), kRed);
         return nullptr;
     },
     Rule::Inside, "screen/party/hp under screen/tabs",
     [](Node* root) {
         text(panel(root, "party", Rect(0, 40, kWidth, 60), kBrown), "hp", "490", 160, 30);
         panel(root, "tabs", Rect(0, 0, kWidth, 44), kRed);
         // Scenery drawn under a text, on another branch than the text's parent, is no ground of the
         // text's.
         Node* sky = Node::create();
         // The caption is centred on the cloud's lower-left corner and so lies partly over it, as
         // the number does over the coin. The coin shares the text's parent and counts; the cloud
         // hangs from another branch and must not.
         root->addChild(sky);
         panel(sky, "cloud", Rect(200, 300, 60, 30), ColorRGB(90, 90, 90));
         Node* caption = Node::create();
         root->addChild(caption);
         text(caption, "title", "The shore", 200, 300);
         return nullptr;
     }},
    {"two overlapping buttons",
     [](Node* root) {
         // The boxes share x 120 to 140 and y 110 to 140, a patch of 20 x 30 points against a
         // slack of 1.
         button(root, "back", Rect(40, 100, 100, 40));
         button(root, "fight", Rect(120, 110, 100, 40));
         return nullptr;
     },
     Rule::Apart, "screen/back + screen/fight",
     [](Node* root) {
         // The two buttons now stand 40 points apart. The badge sticks out of its button by 10
         // points at the right and the top, and being its child is still enough to keep it from
         // counting.
         button(root, "back", Rect(40, 100, 100, 40));
         // A button inside another one is the other's part, not an overlap.
         button(button(root, "fight", Rect(180, 100, 100, 40)), "badge", Rect(80, 20, 30, 30));
         return nullptr;
     }},
    {"two overlapping texts",
     [](Node* root) {
         // The centres are 5 points apart, less than the height of a 16-point line, so the lines
         // overlap; 40 points apart they do not.
         text(root, "name", "Shore of Beginnings", 160, 240);
         text(root, "cost", "Stamina 5", 160, 245);
         return nullptr;
     },
     Rule::Apart, "screen/name + screen/cost",
     [](Node* root) {
         text(root, "name", "Shore of Beginnings", 160, 240);
         text(root, "cost", "Stamina 5", 160, 200);
         return nullptr;
     }},
    {"a see-through page",
     [](Node* root) {
         // The page is handed over as the full-view node but covers only y 240 to 480. The lower
         // 320 x 240 points leave the test pattern in sight, far more than the 64 that
         // kPatternPoints allows.
         ui::Layout* page = panel(root, "page", Rect(0, 240, kWidth, 240), kBrown);
         text(page, "title", "WEAPONS", 160, 200);
         return page;
     },
     Rule::Opaque, "screen/page",
     [](Node* root) {
         ui::Layout* page = panel(root, "page", Rect(0, 0, kWidth, kHeight), kBrown);
         text(page, "title", "WEAPONS", 160, 440);
         return page;
     }},
    {"a translucent page",
     [](Node* root) {
         // What a modal's backdrop does, on a page: the map under it shows through, dimmed.
         panel(root, "map", Rect(0, 0, kWidth, kHeight), ColorRGB(40, 90, 160));
         // This page covers the whole view, so only its strength is at fault: at opacity 200 of
         // 255, about 22 percent of what lies under it comes through. Swapping the pattern's
         // colours therefore changes the pixels, which a Page does not allow.
         ui::Layout* page = panel(root, "page", Rect(0, 0, kWidth, kHeight), kBrown);
         page->setBackGroundColorOpacity(200);
         text(page, "title", "WEAPONS", 160, 440);
         return page;
     },
     Rule::Opaque, "screen/page",
     [](Node* root) {
         panel(root, "map", Rect(0, 0, kWidth, kHeight), ColorRGB(40, 90, 160));
         ui::Layout* page = panel(root, "page", Rect(0, 0, kWidth, kHeight), kBrown);
         text(page, "title", "WEAPONS", 160, 440);
         return page;
     }},
    {"low contrast",
     [](Node* root) {
         // The green differs from the red by 200 in the red channel, well over kGlyphChange, so
         // the glyphs can be told from their ground and contrast alone decides. By the WCAG
         // luminance ratio the pair comes to about 1.3 and white on the same red to about 5.7, on
         // either side of kMinContrast.
         ui::Layout* bar = panel(root, "bar", Rect(20, 200, 200, 40), kRed);
         text(bar, "hp", "490", 100, 20)->setTextColor(ColorRGBA(0, 100, 0, 255));
         return nullptr;
     },
     Rule::Legible, "screen/bar/hp",
     [](Node* root) {
         ui::Layout* bar = panel(root, "bar", Rect(20, 200, 200, 40), kRed);
         text(bar, "hp", "490", 100, 20)->setTextColor(ColorRGBA(255, 255, 255, 255));
         return nullptr;
     }},
    {"a text covered by what is drawn over it",
     [](Node* root) {
         // The figures panel is added after the text and hides it wholly, so hiding the text
         // changes no pixel. That is a matter for the legible rule, where a text covered in part,
         // as under the tabs, belongs to the inside rule. The mended form only swaps the order of
         // the two.
         text(root, "bubble", "Grub! My count is down", 160, 300);
         panel(root, "figures", Rect(0, 280, kWidth, 40), kBrown);
         return nullptr;
     },
     Rule::Legible, "screen/bubble",
     [](Node* root) {
         panel(root, "figures", Rect(0, 280, kWidth, 40), kBrown);
         text(root, "bubble", "Grub! My count is down", 160, 300);
         return nullptr;
     }},
    {"a foreign character",
     [](Node* root) {
         // A system font: fontconfig finds the ideographs a font of the system has.
         text(panel(root, "alert", Rect(40, 200, 240, 80), kBrown), "ok", "我知道了", 120, 40, 20, "Sans");
         return nullptr;
     },
     Rule::Language, "screen/alert/ok",
     [](Node* root) {
         // The font and size stay those of the defect, so that the characters are the only
         // difference between the two forms.
         text(panel(root, "alert", Rect(40, 200, 240, 80), kBrown), "ok", "Got it", 120, 40, 20, "Sans");
         return nullptr;
     }},
    {"a text cut at the side of its list",
     [](Node* root) {
         // The row is centred 60 points from the list's left side, so a line wider than about 120
         // points is cut there. The list scrolls up and down only, so no scrolling would bring the
         // cut part into sight.
         text(list(root), "row", "Beat a cleared boss again", 60, 250);
         return nullptr;
     },
     Rule::Inside, "screen/list/row",
     [](Node* root) {
         // A row the list has scrolled half out at its bottom edge is cut where the list scrolls.
         text(list(root), "row", "Beat a boss", 100, 2);
         return nullptr;
     }},
    {"a text leaving the view",
     [](Node* root) {
         // Only 20 points lie between the text's centre and the right edge of the view, far fewer
         // than half its width. Centred at 160 it has half the view on each side.
         text(root, "tip", "A storm threw the little boat", 300, 100);
         return nullptr;
     },
     Rule::Inside, "screen/tip",
     [](Node* root) {
         text(root, "tip", "A storm threw the little boat", 160, 100);
         return nullptr;
     }},
};

// Lets gtest print a row by its name instead of dumping its bytes. It has to stay in the namespace
// of Case, where gtest finds it by argument-dependent lookup.
void PrintTo(const Case& row, std::ostream* out) {
    *out << row.name;
}

// Gives each test a fresh running scene with an empty root named "screen". A test fills the root
// and then calls check().
class LayoutCheckTest : public ::testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite() {
        // The view is static and installed once: the suite derived from this class inherits this
        // method and finds the view already there.
        if (s_view == nullptr) {
            s_view = test::installDirectorView("egl-headless");
        }
        ASSERT_NE(s_view, nullptr);
        s_view->setDesignResolutionSize(kWidth, kHeight, ResolutionPolicy::FIXED_WIDTH);
    }
    void SetUp() override {
        // A failed assertion in the suite's set-up need not keep a test from starting, so the view
        // is checked again before the scene is handed to the Director.
        ASSERT_NE(s_view, nullptr);
        _scene = Scene::create();
        _root = Node::create();
        _root->setName("screen");
        _scene->addChild(_root);
        Director* director = Director::getInstance();
        // Only the first test finds no running scene; the later ones replace the empty scene that
        // TearDown() left.
        if (director->getRunningScene() == nullptr) {
            director->runWithScene(_scene);
        } else {
            director->replaceScene(_scene);
        }
        // One turn of the loop makes the scene the running one, which is the scene
        // SceneCapture::draw() asks the Director for.
        director->mainLoop();
    }
    // Puts an empty scene in place of the test's own, so that nothing built for one case is still
    // on screen in the next.
    void TearDown() override {
        Director::getInstance()->replaceScene(Scene::create());
        Director::getInstance()->mainLoop();
    }

    // Runs all rules on what the test has built. The loop turns first so that the nodes just added
    // are laid out and drawn once before they are measured. The capture lives only for this call;
    // the report holds a picture of its own.
    Report check(Node* fullView, Cover cover = Cover::Page) {
        Director::getInstance()->mainLoop();
        const LayoutCheck check(Rect(0, 0, kWidth, kHeight), TextLanguage(Script::Latin));
        SceneCapture capture(Size(kWidth, kHeight), 1.0f);
        return check.run({"case", "fresh", _root, fullView, cover}, &capture);
    }
    static std::string listed(const Report& report) {
        std::string text;
        for (const Finding& finding : report.findings) {
            text += finding.describe() + "\n";
        }
        return text;
    }

    static GLViewImpl* s_view;
    Scene* _scene = nullptr;
    Node* _root = nullptr;
};

GLViewImpl* LayoutCheckTest::s_view = nullptr;

TEST_P(LayoutCheckTest, CatchesTheDefectByItsRuleAndPath) {
    const Case& row = GetParam();
    const Report report = check(row.defect(_root));
    // Exactly one finding, so a defect that trips a second rule or is reported twice fails as
    // well.
    ASSERT_EQ(report.findings.size(), 1u) << listed(report);
    EXPECT_EQ(report.findings[0].rule, row.rule) << listed(report);
    EXPECT_EQ(report.findings[0].path, row.path) << listed(report);
    EXPECT_EQ(report.findings[0].screen, "case");
    EXPECT_EQ(report.findings[0].save, "fresh");
    EXPECT_EQ(report.picture.width(), int(kWidth));
    EXPECT_EQ(report.picture.height(), int(kHeight));
}

TEST_P(LayoutCheckTest, PassesTheMendedFormAndLeavesTheTreeAsItWas) {
    const Case& row = GetParam();
    Node* fullView = row.mended(_root);
    // Counted before the check, since the check puts a pattern under a full-view screen and hides
    // texts for its second frame, and both have to be undone when it returns.
    const size_t children = _root->getChildrenCount();
    const Report report = check(fullView);
    EXPECT_TRUE(report.findings.empty()) << listed(report);
    EXPECT_EQ(_root->getChildrenCount(), children);
    for (Node* child : _root->getChildren()) {
        EXPECT_TRUE(child->isVisible());
    }
    if (fullView != nullptr) {
        // The pattern would be a sibling of the full-view node, so it is looked for under that
        // node's parent.
        EXPECT_EQ(fullView->getParent()->getChildByName("layout-check-pattern"), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, LayoutCheckTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // Test names may hold only letters and digits and must differ from
                             // each other. Letters after a space are raised and other characters
                             // dropped: "a see-through page" becomes "ASeethroughPage". c[-1] is
                             // read only once the name has a character, so it never reaches before
                             // the string.
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c) {
                                 if (std::isalnum(static_cast<unsigned char>(*c))) {
                                     name += (name.empty() || c[-1] == ' ') ? char(std::toupper(*c)) : *c;
                                 }
                             }
                             return name;
                         });

// A suite of its own because gtest does not let TEST_F and TEST_P share one. Its tests have no
// parameter, so they must not call GetParam().
class LayoutCheckScreensTest : public LayoutCheckTest {};

TEST_F(LayoutCheckScreensTest, AModalsDimmedBackdropHidesWhatIsUnderIt) {
    panel(_root, "map", Rect(0, 0, kWidth, kHeight), ColorRGB(255, 0, 255));
    // Black at alpha 140 leaves 115 of 255 of what is under it, so the map's 255 shows as about
    // 115: dimmed, which Cover::Modal allows and Cover::Page would not.
    LayerColor* backdrop = LayerColor::createWithColorSize(ColorRGBA(0, 0, 0, 140), kWidth, kHeight);
    _root->addChild(backdrop);
    text(panel(backdrop, "dialog", Rect(40, 160, 240, 160), kBrown), "title", "FIGHT", 120, 120);
    const Report report = check(backdrop, Cover::Modal);
    EXPECT_TRUE(report.findings.empty()) << listed(report);
}

TEST_F(LayoutCheckScreensTest, AModalsBackdropThatDimsNothingLetsWhatIsUnderItShow) {
    panel(_root, "map", Rect(0, 0, kWidth, kHeight), ColorRGB(255, 0, 255));
    // At alpha 0 the map shows at full strength around the dialog, which even a modal may not let
    // happen. The backdrop is named because the finding's path must end in it.
    LayerColor* backdrop = LayerColor::createWithColorSize(ColorRGBA(0, 0, 0, 0), kWidth, kHeight);
    backdrop->setName("backdrop");
    _root->addChild(backdrop);
    text(panel(backdrop, "dialog", Rect(40, 160, 240, 160), kBrown), "title", "FIGHT", 120, 120);
    const Report report = check(backdrop, Cover::Modal);
    ASSERT_EQ(report.findings.size(), 1u) << listed(report);
    EXPECT_EQ(report.findings[0].rule, Rule::Opaque);
    EXPECT_EQ(report.findings[0].path, "screen/backdrop");
}

TEST_F(LayoutCheckScreensTest, ATextAClippingLayoutCutsAwayIsNotDrawn) {
    ui::Layout* list = panel(_root, "list", Rect(20, 100, 200, 60), kBrown);
    list->setClippingEnabled(true);
    // Scrolled out of the list: it would overlap the caption above the list and leave its box.
    text(list, "row", "Row seven", 100, 120);
    // The row's (100, 120) in a list at (20, 100) is (120, 220) of the root, exactly the caption's
    // place. Only the clipping, which ends at y 160, keeps the two from being an overlap.
    text(_root, "caption", "Row seven", 120, 220);
    const Report report = check(nullptr);
    EXPECT_TRUE(report.findings.empty()) << listed(report);
}

TEST_F(LayoutCheckScreensTest, AButtonsTitleIsATextInsideTheButton) {
    // The title is much wider than the button's 60 points. The test gives it no name, and the path
    // shows it as "(title)".
    ui::Button* fight = button(_root, "fight", Rect(100, 100, 60, 30));
    fight->setTitleFontName(kSans);
    fight->setTitleFontSize(16);
    fight->setTitleText("Fight the boss");
    const Report report = check(nullptr);
    ASSERT_EQ(report.findings.size(), 1u) << listed(report);
    EXPECT_EQ(report.findings[0].rule, Rule::Inside);
    EXPECT_EQ(report.findings[0].path, "screen/fight/(title)");
}

TEST_F(LayoutCheckScreensTest, AFullViewNodeOutsideTheTreeIsAFindingNotACrash) {
    panel(_root, "page", Rect(0, 0, kWidth, kHeight), kBrown);
    // Never added to the root, so it has no parent under which a pattern could be laid. The one
    // finding must be of the rule "opens", with the subject's screen and save in its key.
    Node* detached = Node::create();
    const LayoutCheck check(Rect(0, 0, kWidth, kHeight), TextLanguage(Script::Latin));
    SceneCapture capture(Size(kWidth, kHeight), 1.0f);
    const Report report = check.run({"bag", "rich", _root, detached}, &capture);
    ASSERT_EQ(report.findings.size(), 1u) << listed(report);
    EXPECT_EQ(report.findings[0].key(), "bag | rich | opens | (full view)");
}

TEST_F(LayoutCheckScreensTest, NoRootIsAFindingNotACrash) {
    const LayoutCheck check(Rect(0, 0, kWidth, kHeight), TextLanguage(Script::Latin));
    SceneCapture capture(Size(kWidth, kHeight), 1.0f);
    // Calls run() directly, since check() always passes the fixture's root. With a null root there
    // is no tree to walk, and the answer is a single finding that names the root.
    const Report report = check.run({"stage dialog", "rich", nullptr, nullptr}, &capture);
    ASSERT_EQ(report.findings.size(), 1u);
    EXPECT_EQ(report.findings[0].rule, Rule::Opens);
    EXPECT_EQ(report.findings[0].key(), "stage dialog | rich | opens | (root)");
}

} // namespace
} // namespace tessel::layoutcheck
