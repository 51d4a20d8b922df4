// MainLayer::init on the real bundle with warm caches (sheets, layouts, armature data, tables), beside
// the floor: the same node tree built by hand with no logic (the top bar, the two layouts, the two page
// views of five pages, the menus and their six items, the touch node, both side columns with their
// red points, the two texts in the menu's TrueType font, armatures and countdown label, the two
// countdown nodes, the pause button, background and logo, and the two reads of the save store the
// right column and the team totals need). Each build is freed again inside the timing as a menu that goes
// is: cleaned up (its actions and timers end, so its countdowns go and close the store) and released.
// The menu pages (characters, weapons, skills, bag) are not wired here; PagesBench measures them.
//
// BM_MainMenuInit_Paired runs both in one process over kRounds rounds, in turn, and reports the median
// microseconds of each and the ratio init_vs_floor.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "2d/Layer.h"
#include "2d/Menu.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "HeadlessScene.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/PoolManager.h"
#include "base/TextJoin.h"
#include "base/ZipUtils.h"
#include "data/ParamMgr.h"
#include "data/UserData.h"
#include "editor-support/armature/Armature.h"
#include "ground/GameKeys.h"
#include "mainmenu/MainLayer.h"
#include "mainmenu/MainMenuArmature.h"
#include "mainmenu/StandInMenu.h"
#include "net/TimeCountDownNode.h"
#include "platform/FileUtils.h"
#include "platform/linux/LinuxFileUtils.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Layout.h"
#include "ui/Text.h"
#include "ui/TextAtlas.h"
#include "widgets/GameButton.h"
#include "widgets/GameLayoutLoader.h"
#include "widgets/QxMenuItemSprite.h"
#include "widgets/QxPageView.h"

using namespace tessel;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 15;
constexpr int kBuildsPerRound = 8;

void endFrame() {
    PoolManager::getInstance()->getCurrentPool()->clear();
}

bool setUp() {
    static const bool ready = [] {
        if (bench::headlessScene() == nullptr) {
            return false;
        }
        LinuxFileUtils::setResourceRoot(TESSEL_BUNDLE_DIR);
        FileUtils::destroyInstance();
        char folder[] = "/tmp/main-menu-bench-XXXXXX";
        if (!mkdtemp(folder)) {
            return false;
        }
        FileUtils::getInstance()->setWritablePath(std::string(folder) + "/");
        for (int i = 0; i < 4; ++i) {
            ZipUtils::setArchiveKeyPart(i, game_keys::kArchiveKeyParts[i]);
        }
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/newstoreui.plist");
        if (!ParamMgr::getInstance()->loadAll()) {
            return false;
        }
        // One build warms every cache.
        MainLayer* menu = StandInMenu::create();
        endFrame();
        return menu != nullptr;
    }();
    return ready;
}

// A menu that goes is cleaned up by its removal (its actions and timers end) and then released.
void buildMenu() {
    MainLayer* menu = StandInMenu::create();
    benchmark::DoNotOptimize(menu);
    if (menu) {
        menu->cleanup();
    }
    endFrame();
}

GameButton* button(Node* parent, const char* image, int kind = 1) {
    GameButton* b = GameButton::create(image, "", "", kind);
    parent->addChild(b);
    return b;
}

// The same tree by hand.
void buildFloor() {
    Layer* layer = Layer::create();
    layer->retain();
    for (const char* sheet :
         {"ui/mainui.plist", "ui/comui.plist", "ui/skillicon.plist", "ui/comitems.plist"}) {
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    }
    auto* bg = ui::ImageView::create("bgs/main_darkness_bg.png");
    bg->setScale9Enabled(true);
    layer->addChild(bg);
    layer->addChild(Sprite::create("bgs/main_dark_logo.png"));
    Layer* container = Layer::create();
    layer->addChild(container);
    Node* top = Node::create();
    layer->addChild(top);
    for (const char* icon : {"com_goldbag.png", "com_crystal.png", "com_icon_jingqi.png"}) {
        auto* back = ui::ImageView::create("com_goldnumbg.png", ui::Widget::TextureResType::PLIST);
        back->setScale9Enabled(true);
        top->addChild(back);
        top->addChild(Sprite::createWithSpriteFrameName(icon));
        top->addChild(ui::TextAtlas::create("110", "fonts/font_goldnum.png", 24, 30, "."));
        top->addChild(GameButton::create("com_addbtn_0.png", "com_addbtn_1.png", "", 1));
    }
    top->addChild(Sprite::createWithSpriteFrameName("com_tilimax.png"));
    layer->addChild(createLayoutNode("lyt/topinfonode.lyt"));
    layer->addChild(createLayoutNode("lyt/pagemarknode.lyt"));
    for (int v = 0; v < 2; ++v) {
        qxui::QxPageView* view = qxui::QxPageView::create();
        view->setContentSize(Size(640, 550));
        for (int i = 0; i < 5; ++i) {
            view->addPage(ui::Layout::create());
        }
        container->addChild(view);
    }
    layer->addChild(Sprite::createWithSpriteFrameName("mainui_menubg.png"));
    layer->addChild(Sprite::createWithSpriteFrameName("mainui_item_bg.png"));
    Menu* open = Menu::create();
    Menu* tabs = Menu::create();
    layer->addChild(open);
    layer->addChild(tabs);
    for (int i = 0; i < 6; ++i) {
        const std::string frame = i == 0 ? "mainui_item_sp.png" : tessel::joinText("mainui_item_", i, ".png");
        (i == 0 ? open : tabs)
            ->addChild(qxui::QxMenuItemSprite::create(Sprite::createWithSpriteFrameName(frame), nullptr));
    }
    Node* touch = Node::create();
    layer->addChild(touch);
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [](Touch*, Event*) { return false; };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, touch);
    // The countdowns start before the columns, as in the menu: their start writes the save store.
    for (const auto& [seconds, slot] : {std::pair{20, 3}, std::pair{43200, 1}}) {
        TimeCountDownNode* countdown = TimeCountDownNode::create(seconds, slot, 0);
        layer->addChild(countdown);
        countdown->start();
    }
    // The reads of the save store the menu needs: whether the first gift is owned (the right column)
    // and the fifth character (the team totals).
    UserData* data = UserData::getInstance();
    benchmark::DoNotOptimize(data->getItemCount("item_good_firstgift", false));
    benchmark::DoNotOptimize(data->getItemCount("item_good_player_4", false));
    Node* left = Node::create();
    Node* right = Node::create();
    layer->addChild(left);
    layer->addChild(right);
    for (const char* image : {"store_dayactivity.png", "main_wujing_btn.png", "store_dungeon.png",
                              "main_bgl_btn.png", "mian_chenjiu_btn.png", "main_juqing_btn.png"}) {
        button(left, image);
    }
    for (int i = 0; i < 3; ++i) {
        left->addChild(Sprite::createWithSpriteFrameName("box_red_bg.png"));
    }
    // The achievement count on its red point and the box button's bubble text.
    left->addChild(ui::Text::create("", "fonts/Marker Felt.ttf", 24));
    right->addChild(ui::Text::create("", "fonts/Marker Felt.ttf", 24));
    for (const char* image : {"box_shop_btn.png", "main_box_btn.png", "store_gifts.png",
                              "store_icon_firstbuy.png", "store_icon_qixi.png"}) {
        button(right, image);
    }
    button(right, "storeassets/ios_ad.png", 0);
    right->addChild(ui::TextAtlas::create("110", "fonts/num_boxcountout.png", 12, 20, "."));
    if (Node* chest = createMenuArmature("effect/btnani/cangbaoge.ExportJson", "cangbaoge", "daiji")) {
        right->addChild(chest);
    }
    if (Node* pack = createMenuArmature("effect/libao.ExportJson", "libao", "libao_2")) {
        right->addChild(pack);
    }
    layer->addChild(
        ui::Button::createWithTextures("com_pause_0.png", "", "", ui::Widget::TextureResType::PLIST));
    Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(touch);
    layer->cleanup();
    layer->release();
    endFrame();
}

void BM_MainMenuInit(benchmark::State& state) {
    if (!setUp()) {
        state.SkipWithError("no headless context or bundle");
        return;
    }
    for (auto _ : state) {
        buildMenu();
    }
}
BENCHMARK(BM_MainMenuInit)->Unit(benchmark::kMicrosecond);

void BM_MainMenuFloor(benchmark::State& state) {
    if (!setUp()) {
        state.SkipWithError("no headless context or bundle");
        return;
    }
    for (auto _ : state) {
        buildFloor();
    }
}
BENCHMARK(BM_MainMenuFloor)->Unit(benchmark::kMicrosecond);

template <class F> double microsecondsPerBuild(F build) {
    const auto start = Clock::now();
    for (int i = 0; i < kBuildsPerRound; ++i) {
        build();
    }
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kBuildsPerRound;
}

void BM_MainMenuInit_Paired(benchmark::State& state) {
    if (!setUp()) {
        state.SkipWithError("no headless context or bundle");
        return;
    }
    std::vector<double> init, floor;
    for (auto _ : state) {
        init.clear();
        floor.clear();
        for (int round = 0; round < kRounds; ++round) {
            init.push_back(microsecondsPerBuild(buildMenu));
            floor.push_back(microsecondsPerBuild(buildFloor));
        }
    }
    const double initUs = bench::median(init);
    const double floorUs = bench::median(floor);
    state.counters["init_us"] = initUs;
    state.counters["floor_us"] = floorUs;
    state.counters["init_vs_floor"] = floorUs > 0 ? initUs / floorUs : 0;
}
BENCHMARK(BM_MainMenuInit_Paired)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
