// The menu mode's pages on the real bundle with warm caches: the character page, the five weapon pages
// and the five skill pages built and drawn until their first frame, beside the floor: the same layouts
// through the layout loader and the same sprites, bars, labels and armatures placed by hand with no
// logic (no save reads, no managers, no listeners). Each build is freed again inside the timing.
//
// BM_Pages_Paired runs both in one process over kRounds rounds, in turn, and reports the median
// microseconds of each and the ratio pages_vs_floor; its argument 0 leaves the frame out (the builds
// alone), 1 draws it (the software renderer's fill of eleven overlapping panels then dominates).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "HeadlessScene.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "base/TextJoin.h"
#include "base/ZipUtils.h"
#include "data/ParamMgr.h"
#include "data/UserData.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/ArmatureAnimation.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "figures/GameArmtr.h"
#include "ground/GameKeys.h"
#include "pages/EquipLayer.h"
#include "pages/PlayersLayer.h"
#include "pages/SkillLayer.h"
#include "platform/FileUtils.h"
#include "platform/linux/LinuxFileUtils.h"
#include "ui/Layout.h"
#include "ui/LoadingBar.h"
#include "ui/ScrollView.h"
#include "ui/Text.h"
#include "ui/TextAtlas.h"
#include "widgets/GameButton.h"
#include "widgets/GameLayoutLoader.h"
#include "widgets/LayoutChild.h"
#include "widgets/QxPageView.h"

using namespace tessel;

namespace {

using Clock = std::chrono::steady_clock;

// Each of the twelve samples is itself a mean over kBuildsPerRound builds, so one paired run makes
// 12 * 4 = 48 builds of each side.
constexpr int kRounds = 12;
constexpr int kBuildsPerRound = 4;

// Whether a build is drawn once (the paired runs measure with and without the frame).
bool g_draw = true;

// The scene's reference keeps the tree alive through the frame. Afterwards the tree leaves the
// scene first and the pool is cleared second, so that neither still holds it on return. The clear
// matters most with g_draw off, when no main loop runs between builds and autoreleased nodes would
// pile up.
void firstFrame(Node* built) {
    bench::headlessScene()->addChild(built);
    if (g_draw) {
        Director::getInstance()->mainLoop();
    }
    built->removeFromParent();
    PoolManager::getInstance()->getCurrentPool()->clear();
}

// The work runs once per process, on the first call, and its result is kept. A failure is kept as
// well, so every later benchmark skips at once instead of trying again.
bool setUp() {
    static const bool ready = [] {
        if (bench::headlessScene() == nullptr) {
            return false;
        }
        LinuxFileUtils::setResourceRoot(TESSEL_BUNDLE_DIR);
        // Dropped after the root is set and before the writable path is, so that the instance
        // created by the next getInstance() starts with the new root and is the one that receives
        // the path.
        FileUtils::destroyInstance();
        // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer
        // to a literal. The new folder starts empty, which keeps saves of earlier runs out of the
        // measurement.
        char folder[] = "/tmp/pages-bench-XXXXXX";
        if (!mkdtemp(folder)) {
            return false;
        }
        FileUtils::getInstance()->setWritablePath(std::string(folder) + "/");
        for (int i = 0; i < 4; ++i) {
            ZipUtils::setArchiveKeyPart(i, game_keys::kArchiveKeyParts[i]);
        }
        // Frames are later looked up by name alone, both here in the floor and through sprite(),
        // so their sheets have to be in the cache before any build.
        for (const char* sheet : {"ui/mainui.plist", "ui/comui.plist", "ui/wenponui.plist",
                                  "ui/skillicon.plist", "ui/wupui.plist", "ui/newstoreui.plist",
                                  "ui/comitems.plist", "roles/zhuangbei/zhuangbei0.plist"}) {
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        }
        if (!ParamMgr::getInstance()->loadAll()) {
            return false;
        }
        // Every weapon begun, so that each slot shows its bar and part marker on both sides.
        for (int32_t& parts : UserData::getInstance()->current().weaponPartsNum) {
            parts = 1;
        }
        // Registers the armature data of all five roles, since figure() creates an armature by
        // name only and gives no file path.
        for (int i = 0; i < 5; ++i) {
            const RoleRes* res = ParamMgr::getInstance()->getRoleRes(i);
            mosaic::ArmatureDataManager::getInstance()->addArmatureFileInfo(
                GameArmtr::dataFilePath(res->folder, res->armature));
        }
        // Warm: the layouts, the armature data and the save store are read once before timing.
        Node* warm = Node::create();
        // This runs before BM_Pages_Paired writes g_draw, so the warming build also draws a frame,
        // even if the first run asked for builds alone.
        warm->addChild(PlayersLayer::create());
        firstFrame(warm);
        return true;
    }();
    return ready;
}

// One players layer and five pairs make 1 + 5 * 2 = 11 layers. They share one parent, so a single
// frame and a single release cover them all.
void buildPages() {
    Node* all = Node::create();
    all->addChild(PlayersLayer::create());
    for (int i = 0; i < 5; ++i) {
        all->addChild(EquipLayer::create(i));
        all->addChild(SkillLayer::create(i));
    }
    firstFrame(all);
}

// Returns null, with nothing added to the parent, when no sprite could be made for the frame name.
// hide() accepts that null.
Sprite* sprite(Node* parent, const char* frame, int z = 0) {
    Sprite* s = Sprite::createWithSpriteFrameName(frame);
    if (s) {
        parent->addChildWithZ(s, z);
    }
    return s;
}

void figure(Node* parent, int character) {
    const RoleRes* res = ParamMgr::getInstance()->getRoleRes(character);
    if (mosaic::Armature* armature = mosaic::Armature::create(res->armature)) {
        armature->setScale(0.8f);
        parent->addChildWithZ(armature, 2);
        armature->getAnimation()->play("stand");
    }
}

// Takes null so that the results of findLayoutNode() and sprite() can be passed straight in. A
// hidden node is still built and freed, so it counts towards the build but not towards the
// drawing.
void hide(Node* node) {
    if (node) {
        node->setVisible(false);
    }
}

// The pages start with an empty title and description.
void clearTexts(Node* root) {
    for (const char* name : {"text_title", "text_des"}) {
        if (auto* text = findLayoutChild<ui::Text>(root, name)) {
            text->setString("");
        }
    }
}

// The same nodes as the pages, with the same ones hidden as a fresh save with every weapon begun has.
void buildFloor() {
    // Two columns at x 165 and 480, with the fifth card alone in the last row. The positions refer
    // to the 1500 high inner container of the list, not to its 910 high visible part.
    static const Vec2 cards[5] = {{165, 1370}, {480, 1370}, {165, 920}, {480, 920}, {165, 520}};
    Node* all = Node::create();
    ui::Layout* players = ui::Layout::create();
    all->addChild(players);
    auto* details = qxui::QxPageView::create();
    details->setContentSize(Size(640, 960));
    // The pager is filled with five pages below but stays invisible, so the frame draws only the
    // list.
    details->setVisible(false);
    players->addChild(details);
    auto* list = ui::ScrollView::create();
    list->setContentSize(Size(640, 910));
    list->setInnerContainerSize(Size(640, 1500));
    list->setClippingEnabled(true);
    players->addChild(list);
    for (int i = 0; i < 5; ++i) {
        Node* card = Node::create();
        card->setPositionVec(cards[i]);
        Node* listCard = createLayoutNode(tessel::joinText("lyt/player_", i, ".lyt"));
        card->addChild(listCard);
        figure(card, i);
        list->addChild(card);
        ui::Layout* page = ui::Layout::create();
        Node* pageCard = createLayoutNode(tessel::joinText("lyt/player_", i, ".lyt"));
        page->addChild(pageCard);
        figure(page, i);
        details->addPage(page);
        // The last character gets the buy layout on both its card and its page. The ordinary
        // layout is hidden rather than left out, and the figure, being its sibling, stays visible.
        if (i == 4) {
            card->addChild(createLayoutNode("lyt/player_4_buy.lyt"));
            page->addChild(createLayoutNode("lyt/player_4_buy.lyt"));
            hide(listCard);
            hide(pageCard);
        }
    }
    for (int i = 0; i < 5; ++i) {
        Node* weapons = createLayoutNode("lyt/layer_0.lyt");
        all->addChild(weapons);
        clearTexts(weapons);
        hide(findLayoutNode(weapons, "btn_node"));
        for (int k = 0; k < 3; ++k) {
            hide(findLayoutNode(weapons, tessel::joinText("attacknode_", k)));
        }
        hide(sprite(weapons, "wup_icon_select.png", 10));
        GameButton* action = GameButton::create("com_ok_bg.png", "", "", 1);
        weapons->addChildWithZ(action, 2);
        sprite(action, "wup_jiantou_down.png");
        sprite(action, "wup_text_hc.png");
        // Hiding the button takes its two sprites with it, so they need no call of their own.
        hide(action);
        for (int s = 0; s < 10; ++s) {
            // Ten slots in two rows of five, 128 apart, which spans the 640 width. Slot 7 is
            // column 2 of the second row: x = 64 + 2 * 128 = 320, y = 307.
            const Vec2 at(64.0f + 128.0f * static_cast<float>(s % 5), s < 5 ? 435.0f : 307.0f);
            sprite(weapons, "wup_itembg_0.png", 1)->setPositionVec(at);
            // One node per slot groups the bar, the count and the level. Its z of 3 puts the group
            // over the slot background at 1 and the weapon picture at 2, and below the marker at
            // 8.
            Node* bar = Node::create();
            weapons->addChildWithZ(bar, 3);
            sprite(bar, "wup_bar_bg.png", 3)->setPositionVec(at);
            bar->addChild(ui::LoadingBar::create("wup_bar_0.png", ui::Widget::TextureResType::PLIST, 50.0f));
            bar->addChild(ui::Text::create("1/3", "", 14.0f));
            Node* level = Node::create();
            bar->addChild(level);
            sprite(level, "wup_text_lv.png");
            // The atlas starts at the character '.', so '0' is the third 13 by 18 cell, after '.'
            // and '/'.
            level->addChild(ui::TextAtlas::create("0", "fonts/font_wuplv.png", 13, 18, "."));
            hide(level);
            sprite(weapons, "store_spicon.png", 8)->setPositionVec(at);
            // Each page owns ten consecutive icon numbers: page 2, slot 3 gives 500 + 20 + 3 =
            // 523, and the whole range is 500 to 549. A slot whose icon has no frame simply goes
            // without a picture.
            const std::string icon = tessel::joinText("weapon_icon_", 500 + 10 * i + s, ".png");
            if (Sprite* picture = Sprite::createWithSpriteFrameName(icon)) {
                picture->setPositionVec(at);
                weapons->addChildWithZ(picture, 2);
            }
        }
        Node* cost = Node::create();
        weapons->addChild(cost);
        sprite(cost, "com_wup_goldbg.png");
        sprite(cost, "wup_text_hf.png");
        cost->addChild(ui::Text::create("1000", "", 24.0f));
        sprite(cost, "com_goldbag.png");
        hide(cost);

        Node* skills = createLayoutNode("lyt/layer_1.lyt");
        all->addChild(skills);
        clearTexts(skills);
        hide(findLayoutNode(skills, "btn_node"));
        hide(sprite(skills, "skill_select.png", 3));
        for (int s = 0; s < 12; ++s) {
            // Two rows of six, 103 apart. Slot 8 is column 2 of the second row: x = 60 + 2 * 103 =
            // 266, y = 189.
            sprite(skills, "mainui_skill_itembg_0.png", 1)
                ->setPositionVec(Vec2(60.0f + 103.0f * static_cast<float>(s % 6), s < 6 ? 63.0f : 189.0f));
        }
    }
    firstFrame(all);
}

// Times the whole batch with one pair of clock reads and returns the mean, which spreads the cost
// of the reads over four builds.
template <class F> double microsecondsPerBuild(F build) {
    const auto start = Clock::now();
    for (int i = 0; i < kBuildsPerRound; ++i) {
        build();
    }
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kBuildsPerRound;
}

void BM_Pages(benchmark::State& state) {
    if (!setUp()) {
        state.SkipWithError("no headless context or bundle");
        return;
    }
    for (auto _ : state) {
        buildPages();
    }
}
BENCHMARK(BM_Pages)->Unit(benchmark::kMicrosecond);

void BM_PagesFloor(benchmark::State& state) {
    if (!setUp()) {
        state.SkipWithError("no headless context or bundle");
        return;
    }
    for (auto _ : state) {
        buildFloor();
    }
}
BENCHMARK(BM_PagesFloor)->Unit(benchmark::kMicrosecond);

void BM_Pages_Paired(benchmark::State& state) {
    if (!setUp()) {
        state.SkipWithError("no headless context or bundle");
        return;
    }
    // Set only after setUp(), and put back to true at the end, because BM_Pages and BM_PagesFloor
    // rely on the default and never set it.
    g_draw = state.range(0) != 0;
    std::vector<double> pages, floor;
    for (auto _ : state) {
        pages.clear();
        floor.clear();
        for (int round = 0; round < kRounds; ++round) {
            // The two sides alternate within a round, so a slow drift of the machine's speed falls
            // on both and largely cancels in the ratio.
            pages.push_back(microsecondsPerBuild(buildPages));
            floor.push_back(microsecondsPerBuild(buildFloor));
        }
    }
    const double pagesUs = bench::median(pages);
    const double floorUs = bench::median(floor);
    state.counters["pages_us"] = pagesUs;
    state.counters["floor_us"] = floorUs;
    // Above 1 the real pages cost more than the floor. A floor time of zero reports 0 instead of
    // dividing by it.
    state.counters["pages_vs_floor"] = floorUs > 0 ? pagesUs / floorUs : 0;
    g_draw = true;
}
// One iteration is enough because the body repeats the rounds itself. The time the library prints
// therefore covers all 96 builds of both sides, and the results to read are the counters.
BENCHMARK(BM_Pages_Paired)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
