/*
 * Shows a progress label, a monster and rotating tips while it loads the game's data, textures and
 * sounds, then replaces itself with the main menu. update() runs at most one step per frame and
 * picks it by _counter: first the load tasks, then the textures, then the sounds, then the finish.
 * Tasks and sounds are done within the call, whereas a texture arrives later and _busy holds
 * further steps back until its callback. The skill sheets join the texture list only after the
 * tasks, because they depend on the loaded tables and save data. A table that fails to load sets
 * _stopped, which ends the stepping for good.
 */
#include "scenes/LoadingScene.h"

#include <cstdio>
#include <new>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Label.h"
#include "2d/Scene.h"
#include "2d/SpriteFrameCache.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/TextJoin.h"
#include "data/GameUtils.h"
#include "data/ParamMgr.h"
#include "data/PlistCache.h"
#include "data/ResMgr.h"
#include "data/SkillEquipMgr.h"
#include "data/TableReader.h"
#include "data/UserData.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "figures/DisplayPool.h"
#include "figures/GameArmtr.h"
#include "ground/PlatformBridge.h"
#include "platform/FileUtils.h"
#include "renderer/TextureCache.h"
#include "scenes/GameFlow.h"
#include "widgets/ScreenAnchors.h"
#include "widgets/SoundsMgr.h"

using namespace tessel;

namespace {

constexpr int kSpecialIconPool = 11;
// The message of a table that cannot be used, followed by its file; the English text stands in when the
// strings table has none.
constexpr const char* kDefectiveTableKey = "table_defective";
constexpr const char* kDefectiveTableText =
    "A data file of the game is damaged, and the game cannot go on. Installing it again mends it. The file:";
constexpr int kCrushIconPool = 6;

// A figure for the loading screen and the movement it loops, kept together because the figures do
// not share one movement name.
struct LoadingMonster {
    const char* name;
    const char* movement;
};
const LoadingMonster kMonsters[] = {{"fire", "stand"},
                                    {"snake", "walk"},
                                    {"black_luopo", "walk"},
                                    {"tree_01", "stand"},
                                    {"dragon01", "walk"}};

// The number in each entry decides how loadResource builds the path. Types 0 and 1 name a complete
// file, whereas type 3 gives a stem without extension: "ui/mainui" is loaded as
// "ui/mainui.pvr.ccz" and its frames are read from "ui/mainui.plist".
std::vector<_LoadResInfo> makePreloadTable() {
    std::vector<_LoadResInfo> table;
    for (int i = 0; i <= 8; ++i) {
        table.push_back({1, tessel::joinText("newworldmap/word_", i, ".jpg"), ""});
    }
    for (const char* sheet :
         {"ui/mainui", "ui/shopui", "ui/boxlayerui", "ui/storescale9", "ui/mapui", "ui/rankui",
          "ui/newstoreui", "ui/comui", "ui/wenponui", "ui/scoreui", "ui/skillicon", "ui/wupui", "ui/fightUi",
          "ui/comitems", "ui/comscale9", "ui/dayrewardui"}) {
        table.push_back({3, sheet, ""});
    }
    table.push_back({1, "mapsnew/map_3_bg.jpg", ""});
    table.push_back({0, "mapsnew/commond/map_com_0.png", ""});
    table.push_back({0, "mapsnew/commond/map_com_1.png", ""});
    table.push_back({0, "bgs/main_dark_logo.png", ""});
    for (const char* sheet : {"roles/tor/tor0", "roles/hap/hap0", "roles/sil/sil0", "roles/ruk/ruk0",
                              "roles/zhuangbei/zhuangbei0", "ui/newworldui", "ui/dungeonui"}) {
        table.push_back({3, sheet, ""});
    }
    return table;
}

std::string tipKey(int index) {
    return tessel::joinText("load_tips_", index);
}

} // namespace

// Built on first use and then shared. init copies it into _resources, so the sheets appended
// during loading do not end up in this table.
const std::vector<_LoadResInfo>& LoadingScene::preloadTable() {
    static const std::vector<_LoadResInfo> s_table = makePreloadTable();
    return s_table;
}

// preloadSound indexes this list without a check, so kSoundCount must not exceed its 20 entries.
const std::vector<std::string>& LoadingScene::soundTable() {
    static const std::vector<std::string> s_sounds = {
        "jinbi.ogg",       "dianji.ogg",      "xiaochu_hap.ogg", "xiaochu_ruk.ogg", "xiaochu_tor.ogg",
        "xiaochu_sil.ogg", "xiaochu_mio.ogg", "hap_att.ogg",     "tor_att.ogg",     "tor_fangyu.ogg",
        "sil_att.ogg",     "ruk_xue.ogg",     "ruk_jiaxue.ogg",  "mio_att.ogg",     "attack1.ogg",
        "attack2.ogg",     "attack3.ogg",     "attack4.ogg",     "attack5.ogg",     "attack6.ogg"};
    return s_sounds;
}

Scene* LoadingScene::createScene() {
    Scene* scene = Scene::create();
    LoadingScene* layer = create();
    if (!scene || !layer) {
        return nullptr;
    }
    scene->addChild(layer);
    return scene;
}

// Returns an autoreleased layer, which the caller has to add to a parent to keep; a layer whose
// init failed is deleted here and null is returned.
LoadingScene* LoadingScene::create() {
    auto* layer = new (std::nothrow) LoadingScene();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool LoadingScene::init() {
    // Comes before the random picks of the monster and the first tip below.
    seedRandom();
    const Vec2 centre = ScreenAnchors::center();

    _progress = Label::createWithTTF("Loading...", kProgressFont, 20);
    if (!_progress) {
        log("loading: font '%s' missing: the percentage is drawn by the system font", kProgressFont);
        _progress = Label::createWithSystemFont("Loading...", "sans", 20);
    }
    if (!_progress) {
        return false;
    }
    _progress->setPositionVec(centre);
    addChild(_progress);

    _resources = preloadTable();
    // A first estimate for the percentage, replaced once the skill and effect sheets are known.
    // The table has 36 entries, so the total starts at 88, and a counter of 22 shows 22 * 100 / 88
    // = 25%.
    _total = 52 + int(_resources.size());

    // The range 0 to 4 matches the five entries of kMonsters and must change with them. If the
    // figure cannot be made, the scene loads without it.
    const LoadingMonster& monster = kMonsters[randomInt(0, 4)];
    if (GameArmtr* figure = GameArmtr::createMonster(monster.name)) {
        figure->setName(kMonsterName);
        figure->setPositionVec(centre + Vec2(0, 50));
        addChild(figure);
        figure->playAnimation(monster.movement, -1, -1);
    }

    _tipIndex = randomInt(0, kTipCount - 1);
    _tip = Label::createWithSystemFont("", kTipFont, 20);
    if (!_tip) {
        return false;
    }
    _tip->setPositionXY(320, 100);
    addChild(_tip);
    showTip();
    // Tips turn on their own timer, apart from the loading steps. The modulo leads from the last
    // tip back to tip 0.
    runAction(RepeatForever::create(Sequence::create(DelayTime::create(kTipSeconds), CallFunc::create([this] {
                                                         _tipIndex = (_tipIndex + 1) % kTipCount;
                                                         showTip();
                                                     }),
                                                     nullptr)));
    scheduleUpdate();
    return true;
}

void LoadingScene::showTip() {
    const std::string text = ResMgr::getInstance()->text(tipKey(_tipIndex));
    if (text.empty()) {
        log("loading: no text for the tip '%s'", tipKey(_tipIndex).c_str());
    }
    _tip->setString(text);
}

// Called once per frame. The label is refreshed before the _busy test, so it is kept current while
// a texture is still on its way.
void LoadingScene::update(float) {
    // The diagnostic of a defective table stays on screen.
    if (_stopped) {
        return;
    }
    char text[64];
    std::snprintf(text, sizeof(text), "Loading...  %d%%", _total > 0 ? _counter * 100 / _total : 0);
    _progress->setString(text);
    if (_busy) {
        return;
    }
    const int c = _counter;
    int n = int(_resources.size());
    if (c < kTaskCount) {
        _busy = true;
        runLoadTask(c);
        if (_stopped) {
            return; // busy stays set: no further step
        }
        _busy = false;
        _counter = c + 1;
    } else if (c < n + kTaskCount) {
        // True for one frame only: _busy turns the next ones away until onTextureLoaded has moved
        // the counter on. The sheets are therefore appended once, and behind the existing entries,
        // so no index already used shifts.
        if (c == kTaskCount) {
            addSkillSheets();
            addEffectSheets();
            n = int(_resources.size());
            // finish() is reached when the counter, which ends at n + kTaskCount + kSoundCount,
            // equals _total. This sum therefore relies on kTaskCount and kSoundCount being equal;
            // change them together or write out both here.
            _total = 2 * kSoundCount + n;
        }
        // Set before the call, so that a callback which runs inside loadResource can still clear
        // it.
        _busy = true;
        loadResource(_resources[size_t(c - kTaskCount)]);
    } else if (c < n + kTaskCount + kSoundCount) {
        // The pools are filled in the same frame as the first sound. A save whose guide is still 0
        // gets 56 special icons in advance, any other 4.
        if (c == n + kTaskCount) {
            const bool guideDone = UserData::getInstance()->current().guide != 0;
            DisplayPool::getInstance()->prefill(kSpecialIconPool, guideDone ? 4 : 56);
            DisplayPool::getInstance()->prefill(kCrushIconPool, 62);
            PlistCache::getInstance()->load("items/crush_effect/xingxing_02/xingxing_02.plist", "crush_1");
        }
        _busy = true;
        preloadSound(c - n - kTaskCount);
        _busy = false;
        _counter = c + 1;
    } else if (c == _total) {
        finish();
    }
}

// Task 0 only creates the user data; task k runs loader k - 1, so index 3 runs loaders[2] and the
// highest valid index equals the number of loaders. An index outside that range is logged and
// skipped, and loading goes on.
void LoadingScene::runLoadTask(int index) {
    if (index == 0) {
        UserData::getInstance();
        return;
    }
    const auto loaders = ParamMgr::loaders();
    if (index < 0 || size_t(index) > loaders.size()) {
        log("loading: no load task %d", index);
        return;
    }
    const ParamMgr::Loader& loader = loaders[size_t(index - 1)];
    // Discards a file name left by an earlier read, so that a name found after a failure belongs
    // to this loader.
    TableReader::takeLastFailedFile();
    if (!(ParamMgr::getInstance()->*loader.run)()) {
        // A defective table of the bundle: the game cannot go on. The player is told which file, and the
        // scene keeps running (the message box closes, the window too).
        _stopped = true;
        std::string file = TableReader::takeLastFailedFile();
        // A loader can fail without a file having been noted; its own name then stands in.
        if (file.empty()) {
            file = loader.name;
        }
        log("loading: stopped: the table '%s' is defective", file.c_str());
        _progress->setString(tessel::joinText("Cannot load ", file));
        std::string text = ResMgr::getInstance()->text(kDefectiveTableKey);
        if (text.empty()) {
            text = kDefectiveTableText;
        }
        popMessageBox(tessel::joinText(text, " ", file));
    }
}

// Appends the sheets of the skills that the roles have equipped. Role 1 has three skill groups and
// the others two, which makes nine lookups; -1 marks a group without a skill.
void LoadingScene::addSkillSheets() {
    FileUtils* files = FileUtils::getInstance();
    SkillEquipMgr* skills = SkillEquipMgr::getInstance();
    for (int role = 0; role < 4; ++role) {
        const int groups = role == 1 ? 3 : 2;
        for (int group = 0; group < groups; ++group) {
            const int skill = skills->getEquippedSkillOfGroup(role, group);
            if (skill == -1) {
                continue;
            }
            const SkillParam* record = ParamMgr::getInstance()->findSkill(skill);
            if (!record || record->skillAct.empty()) {
                continue;
            }
            const std::string& act = record->skillAct;
            // Sheets are numbered from 0 without a gap: for an act "a" it tries skills/a/a0,
            // skills/a/a1 and so on, and the first missing plist ends the search, so a sheet
            // behind a gap is not found.
            for (int i = 0;; ++i) {
                const std::string stem = tessel::joinText("skills/", act, "/", act, i);
                if (!files->isFileExist(stem + ".plist")) {
                    if (i == 0) {
                        log("loading: skill %d has no sheets under 'skills/%s/'", skill, act.c_str());
                    }
                    break;
                }
                _resources.push_back({3, stem, ""});
            }
        }
    }
}

// The same numbering rule as for the skills, for three fixed prefixes; a prefix without a sheet 0
// adds nothing and is not logged.
void LoadingScene::addEffectSheets() {
    FileUtils* files = FileUtils::getInstance();
    for (const char* prefix :
         {"items/crush_effect/crush_effect", "items/create/create", "items/crush_icon/crush_icon"}) {
        for (int i = 0;; ++i) {
            const std::string stem = prefix + std::to_string(i);
            if (!files->isFileExist(stem + ".plist")) {
                break;
            }
            _resources.push_back({3, stem, ""});
        }
    }
}

// Starts one asynchronous load. The counter does not move here but in onTextureLoaded, once the
// texture has arrived or failed.
void LoadingScene::loadResource(const _LoadResInfo& entry) {
    std::string path = entry.name;
    if (entry.type == 2) {
        path += ".png";
    } else if (entry.type == 3) {
        path += ".pvr.ccz";
    }
    // The callback keeps its own copy of the entry and holds the scene until it ran.
    retain();
    Director::getInstance()->getTextureCache()->addImageAsync(path, [this, entry](Texture2D* texture) {
        onTextureLoaded(texture, entry);
        release();
    });
}

// The frames of a sheet are registered only after its texture has loaded. A failed texture is
// logged and still counted, since otherwise _busy would stay set and the loading would stop at
// this entry.
void LoadingScene::onTextureLoaded(Texture2D* texture, const _LoadResInfo& entry) {
    if (!texture) {
        log("loading: the texture of '%s' did not load", entry.name.c_str());
    } else if (entry.type == 2 || entry.type == 3) {
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(entry.name + ".plist");
    }
    ++_counter;
    _busy = false;
}

void LoadingScene::preloadSound(int index) {
    preloadEffectFile(soundTable()[size_t(index)].c_str());
}

// _busy stays set from here on, so update() does not finish a second time. If no menu scene can be
// made, this scene simply remains on screen with its label at 100%.
void LoadingScene::finish() {
    mosaic::ArmatureDataManager::getInstance()->addArmatureFileInfo(kEquipArmature);
    _busy = true;
    Scene* menu = GameFlow::current() ? GameFlow::current()->createMainMenuScene() : nullptr;
    if (!menu) {
        log("loading: done, but there is no main menu to open");
        return;
    }
    Director::getInstance()->replaceScene(menu);
}
