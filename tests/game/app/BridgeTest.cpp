// The platform bridges: the fixed answers and hooks, the usage reports in "analytics.log", the in-game
// message box (by pixels and touches), and the rewarded-video rules over a fake ad client.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "2d/Label.h"
#include "2d/Layer.h"
#include "2d/Scene.h"
#include "app/MessageBoxLayer.h"
#include "app/VideoAds.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "data/ResMgr.h"
#include "data/UserData.h"
#include "ground/AnalyticsBridge.h"
#include "ground/PlatformBridge.h"
#include "rewards/RecordingMenu.h"
#include "scenes/ScreenTestSupport.h"

using namespace tessel;

namespace {

// Drives the bridge functions the game calls and checks what comes out at the far end: a line in a
// file, a box on the screen, a change in the save, or a call on a menu or ad client. A message
// goes from popMessageBox to the installed presenter, waits in MessageBoxQueue, and is drawn over
// the running scene once a frame has run, so the tests step before they look. Presenter, queue and
// ad client are shared by the whole process; tests that swap one keep the previous one and put it
// back. Screen checks read single pixels, with red in the top byte and alpha in the lowest.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    // A file that cannot be opened adds nothing here, so the caller gets an empty string and its
    // comparison fails plainly.
    text << in.rdbuf();
    return text.str();
}

TEST(PlatformBridge, FixedAnswersOfThisPlatform) {
    std::vector<std::string> shown;
    // The lambda refers to the local list, so the previous presenter has to be back in place
    // before this test returns.
    MessageBoxPresenter previous =
        setMessageBoxPresenter([&](const std::string& text) { shown.push_back(text); });
    // An empty text, a plain one, and one with Chinese letters, a line break and quotes: the
    // answers must not depend on the input.
    for (const char* text : {"", "Vandric", "中文\n\"quoted\""}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(nicknameCheck(text), 0);
        EXPECT_EQ(getOnlineParam(text), "");
        popToast(text);
    }
    EXPECT_EQ(getChannelId(), "1");
    EXPECT_EQ(getBuildParam(), "1");
    EXPECT_FALSE(isPaymentAvailable());
    EXPECT_EQ(buyWithRealMoney("crystal_pack_6"), PaymentResult::NotAvailable);
    // A toast shows nothing here; a message box reaches the presenter with exactly its text.
    EXPECT_TRUE(shown.empty());
    popMessageBox("a\n中文");
    EXPECT_EQ(shown, std::vector<std::string>{"a\n中文"});
    setMessageBoxPresenter(previous);
}

class BridgeScreenTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // Installed after the base has set up and removed before the base tears down, so the queue
        // exists only while the screen does.
        MessageBoxQueue::install();
    }
    void TearDown() override {
        MessageBoxQueue::uninstall();
        ScreenTest::TearDown();
    }
    // A white scene whose listener counts the touches that reach it.
    Scene* sceneCountingTouches(int* touches) {
        Scene* scene = Scene::create();
        LayerColor* white = LayerColor::createWithColor(ColorRGBA(255, 255, 255, 255));
        scene->addChild(white);
        auto* listener = EventListenerTouchOneByOne::create();
        // Keeps the bare pointer, so the caller's counter must outlive the last touch sent to this
        // scene. Returning true claims the touch.
        listener->onTouchBegan = [touches](Touch*, Event*) {
            ++*touches;
            return true;
        };
        // Scene-graph priority lets nodes drawn on top hear a touch first. That is how a box above
        // the white layer can keep touches from this listener.
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                              white);
        return scene;
    }
};

TEST_F(BridgeScreenTest, UsageReportsAppendOneLineEachToTheWritableFolder) {
    AnalyticsBridge::event("purchase_ok_by_gold", "skill_6");
    AnalyticsBridge::buy("item_1004", 3, 150.5);
    AnalyticsBridge::use("item_1000", 1, 0);
    // Tabs separate the fields and line breaks separate the reports, so either one inside a value
    // would break the format. Each becomes a space, as the expected fourth line shows.
    AnalyticsBridge::event("buy_good", "two\nlines\tand a tab");
    AnalyticsBridge::beginPage("Vandric");
    AnalyticsBridge::endPage("Vandric");
    // Compares the whole file, so an extra line, a different order or reports left from another
    // test would fail here too.
    EXPECT_EQ(readFile(_writable + "analytics.log"), "event\tpurchase_ok_by_gold\tskill_6\n"
                                                     "buy\titem_1004\t3\t150.5\n"
                                                     "use\titem_1000\t1\t0\n"
                                                     "event\tbuy_good\ttwo lines and a tab\n"
                                                     "page_begin\tVandric\n"
                                                     "page_end\tVandric\n");
}

TEST_F(BridgeScreenTest, AMessageBoxShowsExactlyItsTextAndTakesEveryTouchUntilItsButtonCloses) {
    int below = 0;
    show(sceneCountingTouches(&below));
    popMessageBox("a\n中文");
    step();
    MessageBoxLayer* box = MessageBoxQueue::get().current();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getText(), "a\n中文");
    ASSERT_NE(box->getTextLabel(), nullptr);
    EXPECT_EQ(box->getTextLabel()->getString(), "a\n中文");
    // Two lines of 28-point text, drawn in the CJK font.
    EXPECT_GT(box->getTextLabel()->getContentSize().height, 50.0f);

    // By pixels: the white scene shaded, the light panel, dark ink in the text's box, the button.
    const uint32_t shade = pixelAt(20, 20);
    // The white scene has red 255. Below 140 proves the shade lies over it, and above 60 that the
    // scene still shows through.
    EXPECT_LT(shade >> 24, 140u);
    EXPECT_GT(shade >> 24, 60u);
    const Rect button = box->getButtonRect();
    // Taken just above the button's lower edge, clear of the title. The mask drops alpha and
    // leaves the orange D6 78 28.
    EXPECT_EQ(pixelAt(button.getMidX(), button.getMinY() + 4) & 0xFFFFFF00u, 0xD6782800u);
    const Rect text = box->getTextLabel()->getBoundingBox();
    // The bounding box is in the coordinates of the label's parent, while pixelAt wants screen
    // positions, so the origin is converted first.
    const Vec2 textOrigin = box->getTextLabel()->getParent()->convertToWorldSpace(text.origin);
    int ink = 0;
    for (float y = textOrigin.y; y < textOrigin.y + text.size.height; y += 4) {
        for (float x = textOrigin.x; x < textOrigin.x + text.size.width; x += 4) {
            // Samples every fourth point. The panel's red is FA, 250, so only the dark strokes of
            // the text fall below 128.
            ink += (pixelAt(x, y) >> 24) < 128 ? 1 : 0;
        }
    }
    EXPECT_GT(ink, 8) << "no text drawn";
    // Twelve units above the text there is bare panel, which shows that the text lies on the panel
    // and not straight on the shade.
    EXPECT_EQ(pixelAt(textOrigin.x + 2, textOrigin.y + text.size.height + 12) & 0xFFFFFF00u, 0xFAF4E400u);

    // Touches below the box are blocked, on the panel too; the button closes it; then they reach the scene.
    tap(20, 20);
    // Twenty units above the button is still on the panel: only the button itself may close the
    // box.
    tap(button.getMidX(), button.getMaxY() + 20);
    step();
    EXPECT_EQ(below, 0);
    EXPECT_EQ(MessageBoxQueue::get().current(), box);
    tap(button.getMidX(), button.getMidY());
    step();
    EXPECT_EQ(MessageBoxQueue::get().current(), nullptr);
    tap(20, 20);
    // Exactly one: the tap after closing arrives, and the two blocked earlier were dropped, not
    // kept for later.
    EXPECT_EQ(below, 1);
}

TEST_F(BridgeScreenTest, AnEnglishMessageIsDrawnInInk) {
    // The CJK font has no Latin letters: the save's warning once showed as an empty panel.
    int below = 0;
    show(sceneCountingTouches(&below));
    popMessageBox(ResMgr::getInstance()->text("save_unreadable"));
    step();
    MessageBoxLayer* box = MessageBoxQueue::get().current();
    ASSERT_NE(box, nullptr);
    ASSERT_FALSE(box->getText().empty());
    const Rect text = box->getTextLabel()->getBoundingBox();
    const Vec2 textOrigin = box->getTextLabel()->getParent()->convertToWorldSpace(text.origin);
    int ink = 0;
    for (float y = textOrigin.y; y < textOrigin.y + text.size.height; y += 2) {
        for (float x = textOrigin.x; x < textOrigin.x + text.size.width; x += 2) {
            // Checking the label's string would not notice letters missing from the font, so the
            // drawn pixels are counted. The grid is twice as fine each way as in the test above.
            ink += (pixelAt(x, y) >> 24) < 128 ? 1 : 0;
        }
    }
    EXPECT_GT(ink, 100) << "no text drawn";
    // Three lines at least: the text wraps within the panel.
    EXPECT_GT(text.size.height, 80.0f);
}

TEST_F(BridgeScreenTest, TheButtonsTitleIsTheStringsTablesInItsLanguageAndIsDrawn) {
    // The lock messages' button once read the Chinese title in an English game.
    int below = 0;
    show(sceneCountingTouches(&below));
    popMessageBox(ResMgr::getInstance()->text("dungeon_luck"));
    step();
    MessageBoxLayer* box = MessageBoxQueue::get().current();
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->getButtonLabel(), nullptr);
    // The fixed text pins the language; the next check pins the source, the string table's entry
    // for kButtonKey.
    EXPECT_EQ(box->getButtonLabel()->getString(), "Got it");
    EXPECT_EQ(box->getButtonLabel()->getString(), ResMgr::getInstance()->text(MessageBoxLayer::kButtonKey));
    // In the Latin font, which has its letters: white ink shows on the orange button.
    const Rect title = box->getButtonLabel()->getBoundingBox();
    const Vec2 origin = box->getButtonLabel()->getParent()->convertToWorldSpace(title.origin);
    int ink = 0;
    for (float y = origin.y; y < origin.y + title.size.height; y += 1) {
        for (float x = origin.x; x < origin.x + title.size.width; x += 1) {
            const uint32_t pixel = pixelAt(x, y);
            // Looks at blue and red together. The orange button has a high red, D6, but a blue of
            // only 28, or 40, so it is not counted; white passes both limits of 200.
            ink += ((pixel >> 8) & 0xFF) > 200 && ((pixel >> 24) & 0xFF) > 200 ? 1 : 0;
        }
    }
    EXPECT_GT(ink, 20) << "no title drawn";
}

TEST_F(BridgeScreenTest, BoxesQueueAndABoxWhoseSceneWentComesBackOverTheNext) {
    int below = 0;
    show(sceneCountingTouches(&below));
    popMessageBox("first");
    popMessageBox("second");
    step();
    ASSERT_NE(MessageBoxQueue::get().current(), nullptr);
    EXPECT_EQ(MessageBoxQueue::get().current()->getText(), "first");
    // The open box is not counted as waiting: two messages were sent, one is shown and one is
    // left.
    EXPECT_EQ(MessageBoxQueue::get().waiting(), 1u);

    // The scene is replaced under the open box: it shows again over the new scene, still first.
    show(sceneCountingTouches(&below));
    step(2);
    // Fetched again, because the first box went with its scene. A pointer kept from before the
    // change must not be used.
    MessageBoxLayer* box = MessageBoxQueue::get().current();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getText(), "first");
    EXPECT_EQ(box->getParent(), Director::getInstance()->getRunningScene());
    box->close();
    // The next message appears with a frame, not inside close(), so a step is needed before the
    // queue is read.
    step();
    ASSERT_NE(MessageBoxQueue::get().current(), nullptr);
    EXPECT_EQ(MessageBoxQueue::get().current()->getText(), "second");
    EXPECT_EQ(MessageBoxQueue::get().waiting(), 0u);
}

// Counts the calls that reach the client. No test sets ready to true, and the show request below
// still arrives, so showVideoAd does not wait for isReady.
class FakeAdClient final : public VideoAdClient {
public:
    void init() override { ++inits; }
    bool isReady() const override { return ready; }
    void show() override { ++shows; }
    int inits = 0;
    int shows = 0;
    bool ready = false;
};

TEST_F(BridgeScreenTest, OnlyAVideoWatchedToTheEndGrantsFiveCrystalsSavedWithItsMessage) {
    show(Scene::create());
    FakeAdClient client;
    // The client is a local object known to the bridge only by its address, so the previous one is
    // put back before this test ends.
    VideoAdClient* previous = setVideoAdClient(&client);
    initVideoAds();
    showVideoAd();
    EXPECT_EQ(client.inits, 1);
    EXPECT_EQ(client.shows, 1);

    AdRewardDelegate delegate;
    struct Case {
        int state;
        int crystals;
        bool message;
    };
    // Only state 2 pays. It stands last, so its five crystals cannot leak into the rounds that
    // expect none.
    for (const Case& c : {Case{0, 0, false}, Case{1, 0, false}, Case{2, 5, true}}) {
        SCOPED_TRACE(c.state);
        // Drops the save data in memory, so each round starts from what the store holds.
        UserData::destroyInstance();
        delegate.onFinish("placement_0", c.state);
        step();
        // The test itself saves nothing, so the crystals are found again only if the grant wrote
        // them.
        UserData::destroyInstance(); // read back from the store
        EXPECT_EQ(UserData::getInstance()->getCrystal(), c.crystals);
        MessageBoxLayer* box = MessageBoxQueue::get().current();
        EXPECT_EQ(box != nullptr, c.message);
        if (box) {
            EXPECT_EQ(box->getText(), "恭喜获得5钻石");
            box->close();
        }
    }

    // A report from another thread is granted on the main thread, at the next frame.
    std::thread other([&] { delegate.onFinish("placement_1", 2); });
    // After the join the report has certainly been made, yet the count is still 5: the other
    // thread only hands the grant over. The step below runs it and gives 10.
    other.join();
    EXPECT_EQ(UserData::getInstance()->getCrystal(), 5);
    step();
    EXPECT_EQ(UserData::getInstance()->getCrystal(), 10);
    UserData::destroyInstance();
    EXPECT_EQ(UserData::getInstance()->getCrystal(), 10);
    setVideoAdClient(previous);
}

TEST_F(BridgeScreenTest, AReadyVideoShowsTheFreeCrystalButtonOnlyOverAMainMenu) {
    std::vector<std::string> asked;
    AdRewardDelegate delegate;
    // With no main menu alive the report has nobody to ask and must simply pass.
    delegate.onReady();
    EXPECT_TRUE(asked.empty());
    // Creating the menu is enough for the bridge to find it. It writes into the list above, which
    // is declared first and so outlives it.
    RecordingMenu menu(&asked);
    delegate.onReady();
    EXPECT_EQ(asked, std::vector<std::string>{"adbutton shown"});
}

TEST_F(BridgeScreenTest, TheBuildsAdClientIsNeverReadyAndItsShowGrantsNothing) {
    // The message about missing ads needs a running scene to be drawn over.
    show(Scene::create());
    UnavailableAdClient client;
    VideoAdClient* previous = setVideoAdClient(&client);
    initVideoAds();
    EXPECT_TRUE(_log.sawLineContaining("not available"));
    EXPECT_FALSE(client.isReady());
    showVideoAd();
    step();
    MessageBoxLayer* box = MessageBoxQueue::get().current();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getText(), ResMgr::getInstance()->text("ads_not_available"));
    // The comparison above would also hold if both texts were empty, so the text is checked to say
    // something.
    EXPECT_FALSE(box->getText().empty());
    EXPECT_EQ(UserData::getInstance()->getCrystal(), 0);
    setVideoAdClient(previous);
}

} // namespace
