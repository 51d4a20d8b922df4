/*
 * Puts the pause dialog on screen, holds the game still behind it and acts on its four buttons.
 * init() stops the level screen first and the maps last; onLeave() and onContinue() set things
 * moving again and then remove the layer. The music and sound switches live in GameSettings, so
 * the two toggle buttons keep no state here and are redrawn from it after each press. How a fight
 * is left is one hook shared by all dialogs, set from outside through setLeaveFight().
 */
#include "scenes/PauseLayer.h"

#include <new>
#include <utility>

#include "2d/Scene.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Log.h"
#include "data/GameUtils.h"
#include "ground/GameMenu.h"
#include "level/GameLayer.h"
#include "scenes/StartScene.h"
#include "ui/Button.h"
#include "widgets/GameLayoutLoader.h"
#include "widgets/GameSettings.h"
#include "widgets/LayoutChild.h"
#include "widgets/ScreenAnchors.h"
#include "widgets/SoundsMgr.h"
#include "widgets/TouchHandlers.h"

using namespace tessel;

namespace {

using TouchType = ui::Widget::TouchEventType;

// The function-local static is built on first use, so the hook can be set before any dialog
// exists, and it stays until it is replaced.
std::function<void()>& leaveFightHook() {
    static std::function<void()> hook;
    return hook;
}

bool fightRunning() {
    GameMenu* menu = GameMenu::current();
    return menu && menu->isFightRunning();
}

void resumeLevelScreen() {
    if (GameLayer* level = GameLayer::getInstance()) {
        resumeNodeTree(level);
    }
}

void setButtonFrame(ui::Button* button, const char* frame) {
    if (button) {
        button->loadTextures(frame, frame, "", ui::Widget::TextureResType::PLIST);
    }
}

} // namespace

PauseLayer* PauseLayer::create() {
    auto* layer = new (std::nothrow) PauseLayer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

void PauseLayer::setLeaveFight(std::function<void()> leave) {
    leaveFightHook() = std::move(leave);
}

bool PauseLayer::init() {
    if (!Layer::init()) {
        return false;
    }
    const float top = ScreenAnchors::top().y;
    EventListenerTouchOneByOne* dimListener = nullptr;
    if (LayerColor* dim = LayerColor::createWithColorSize(ColorRGBA{0, 0, 0, kDimOpacity}, 640.0f, top)) {
        addChild(dim);
        dimListener = swallowTouches(dim);
    }
    Node* page = createLayoutNode(kLayout);
    if (page) {
        // The page is laid out for 960 points, so half the surplus centres it: a top of 1136
        // raises it by 88.
        page->setPositionY((top - 960.0f) * 0.5f);
        addChild(page);
    } else {
        log("pause: no layout '%s'", kLayout);
    }
    if (GameLayer* level = GameLayer::getInstance()) {
        level->pauseGame();
    }

    // One row ties a layout name to the field that keeps the button and to the method its release
    // calls.
    struct Entry {
        const char* name;
        ui::Button** field;
        void (PauseLayer::*action)();
    };
    for (const Entry& entry : {Entry{"btn_0", &_leaveButton, &PauseLayer::onLeave},
                               Entry{"btn_1", &_musicButton, &PauseLayer::onMusic},
                               Entry{"btn_2", &_soundButton, &PauseLayer::onSound},
                               Entry{"btn_3", &_continueButton, &PauseLayer::onContinue}}) {
        *entry.field = page ? findLayoutChild<ui::Button>(page, entry.name) : nullptr;
        // A missing button leaves its field null, which refreshToggles() and the fallback below
        // allow for.
        if (!*entry.field) {
            log("pause: the layout has no button '%s'", entry.name);
            continue;
        }
        // Copied out of the row because the handler runs long after the loop's list is gone.
        auto action = entry.action;
        (*entry.field)->addTouchEventListener([this, action](Ref*, TouchType type) {
            if (type == TouchType::ENDED) {
                (this->*action)();
            }
        });
    }
    if (!_continueButton && dimListener) {
        // Without its continue button the pause would hold the game for good: a tap continues then.
        dimListener->onTouchEnded = [this](Touch*, Event*) { onContinue(); };
    }
    refreshToggles();
    if (GameMenu* menu = GameMenu::current()) {
        menu->pauseMaps();
    }
    return true;
}

void PauseLayer::refreshToggles() {
    setButtonFrame(_musicButton, GameSettings::isMusicOn() ? "pause_music_0.png" : "pause_music_1.png");
    setButtonFrame(_soundButton, GameSettings::isSoundOn() ? "pause_sound_0.png" : "pause_sound_1.png");
}

void PauseLayer::onLeave() {
    GameMenu* menu = GameMenu::current();
    // In a fight the hook runs first and the story is left next; the level and the maps move again
    // only after both. Outside a fight the title scene is pushed over the running one, so a tap
    // there can pop back to the game.
    if (fightRunning()) {
        if (leaveFightHook()) {
            leaveFightHook()();
        }
        if (menu) {
            menu->leaveStory(true);
        }
        resumeLevelScreen();
        if (menu) {
            menu->resumeMaps();
        }
    } else {
        if (menu) {
            menu->resumeMaps();
        }
        if (Scene* start = StartScene::createScene()) {
            Director::getInstance()->pushScene(start);
        }
    }
    // Last on purpose: the removal may free this layer, so no member can be touched after it.
    removeFromParentAndCleanup(true);
}

void PauseLayer::onContinue() {
    resumeLevelScreen();
    if (GameMenu* menu = GameMenu::current()) {
        menu->resumeMaps();
    }
    removeFromParentAndCleanup(true);
}

void PauseLayer::onMusic() {
    if (GameSettings::isMusicOn()) {
        GameSettings::setMusicOff();
        stopMusicFile(false);
    } else {
        GameSettings::setMusicOn();
        playMusicFile(nullptr, true);
    }
    // The pictures are read back from the settings, so this has to follow the switch.
    refreshToggles();
}

void PauseLayer::onSound() {
    if (GameSettings::isSoundOn()) {
        GameSettings::setSoundOff();
        stopAllEffectFiles();
    } else {
        // Switching sounds on plays nothing by itself, unlike the music, which is started again at
        // once.
        GameSettings::setSoundOn();
    }
    refreshToggles();
}
