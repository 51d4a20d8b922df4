/*
 * Shows the title screen and decides where a tap leads. The constructor loads the armature file
 * and the sprite sheet that init() draws from, and the destructor gives them back together with
 * the background texture. A layer-wide touch listener sends taps to goOn(), which tells a first
 * start from a return to the game by whether a main menu exists. The help page is a named child
 * with a listener of its own, so while it is open its touches do not reach goOn().
 */
#include "scenes/StartScene.h"

#include <new>

#include "2d/Scene.h"
#include "2d/SpriteFrameCache.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Log.h"
#include "base/ResourceMisses.h"
#include "data/TeamRosterMgr.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/ArmatureAnimation.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "editor-support/armature/Bone.h"
#include "ground/GameMenu.h"
#include "ground/PlatformBridge.h"
#include "net/TimeMgr.h"
#include "renderer/TextureCache.h"
#include "scenes/LoadingScene.h"
#include "ui/ImageView.h"
#include "widgets/GameButton.h"
#include "widgets/GameLayoutLoader.h"
#include "widgets/LayoutChild.h"
#include "widgets/ScreenAnchors.h"
#include "widgets/TouchHandlers.h"

using namespace tessel;

namespace {

using TouchType = ui::Widget::TouchEventType;

float visibleTop() {
    return ScreenAnchors::top().y;
}

void setChildY(Node* page, const char* name, float y) {
    if (Node* child = findLayoutNode(page, name)) {
        child->setPositionY(y);
    }
}

void setChildSize(Node* page, const char* name, float width, float height) {
    if (Node* child = findLayoutNode(page, name)) {
        child->setContentSize(Size(width, height));
    }
}

} // namespace

Scene* StartScene::createScene() {
    Scene* scene = Scene::create();
    StartScene* layer = create();
    // Null when either half fails; callers test for it, as the pause dialog does before pushing
    // the scene.
    if (!scene || !layer) {
        return nullptr;
    }
    scene->addChild(layer);
    return scene;
}

StartScene* StartScene::create() {
    auto* layer = new (std::nothrow) StartScene();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

StartScene::StartScene() {
    // Both loads come before init(), which creates the title by its name in this file.
    mosaic::ArmatureDataManager::getInstance()->addArmatureFileInfo(kArmatureFile);
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);
}

// The texture is dropped here by its key although init() brought it in through the image view, not
// the constructor.
StartScene::~StartScene() {
    mosaic::ArmatureDataManager::getInstance()->removeArmatureFileInfo(kArmatureFile);
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kSheet);
    Director::getInstance()->getTextureCache()->removeTextureForKey(kBackground);
}

bool StartScene::init() {
    if (!Layer::init()) {
        return false;
    }
    // The online clock's first fetch starts with it.
    TimeMgr::getInstance()->startThread();
    TeamRosterMgr::getInstance()->fixTeam();

    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // The touch is claimed at its start so that its end is delivered to this listener, where the
    // screen goes on.
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    listener->onTouchEnded = [this](Touch*, Event*) { goOn(); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);

    const float top = visibleTop();
    // Only a 10-point strip at y 950 stretches: the picture's top and bottom keep their shape.
    if (ui::ImageView* background = ui::ImageView::create(kBackground)) {
        background->setName(kBackgroundName);
        background->setScale9Enabled(true);
        background->setCapInsets(Rect(0, 950, 640, 10));
        background->setContentSize(Size(640, top));
        background->setPositionVec(Vec2(320, top / 2));
        addChild(background);
    }

    mosaic::Armature* title = mosaic::Armature::create(kTitleName);
    if (title) {
        title->setName(kTitleName);
        title->setPositionXY(320, 480);
        if (title->getAnimation()) {
            title->getAnimation()->play(kTitleName, -1, -1);
        }
        // These two parts of the picture stay at the top edge of screens taller than 960 points.
        for (const auto& [bone, y] : {std::pair{"Layer10", top - 960}, std::pair{"Layer1", top - 1080}}) {
            // The offsets follow the screen's height: at a top of 1136 Layer10 stands at 176 and
            // Layer1 at 56, at 960 they stand at 0 and -120. A missing bone is logged and the
            // title still shows.
            if (mosaic::Bone* found = title->getBone(bone)) {
                found->setPositionY(y);
            } else {
                log("start: the title armature has no bone '%s'", bone);
            }
        }
        addChild(title);
    } else {
        log("start: no title armature '%s' in '%s'", kTitleName, kArmatureFile);
        // The note names both the file and the armature, here "effect/denglu.ExportJson (denglu)",
        // since the file may be present without that armature in it.
        std::string miss = kArmatureFile;
        miss.append(" (").append(kTitleName).append(")");
        ResourceMisses::note(ResourceKind::Armature, miss);
    }

    GameButton* help = GameButton::create("start_help.png", "start_help_1.png", "", 1);
    if (help) {
        help->setName(kHelpButtonName);
        help->addTouchEventListener([this](Ref*, TouchType type) {
            if (type == TouchType::ENDED) {
                showHelp();
            }
        });
        help->setPositionVec(Vec2(70, 60));
        addChild(help);
    }

    setKeyboardEnabled(true);
    // The listener is looked up only after the keyboard is switched on, and its release handler is
    // then set to pass the back key on.
    if (_keyboardListener) {
        _keyboardListener->onKeyReleased = [](EventKeyboard::KeyCode code, Event*) {
            if (code == EventKeyboard::KeyCode::Back) {
                backKeyHook();
            }
        };
    }
    return true;
}

// With a main menu alive this scene lies on top of the game's, so popping uncovers it unchanged.
// Without one there is nothing to return to, and the loading scene takes this scene's place. If
// that scene cannot be made the title stays, and another tap tries again.
void StartScene::goOn() {
    Director* director = Director::getInstance();
    if (GameMenu::current()) {
        director->popScene();
        return;
    }
    if (Scene* loading = LoadingScene::createScene()) {
        director->replaceScene(loading);
    } else {
        log("start: cannot make the loading scene");
    }
}

void StartScene::showHelp() {
    // The page's name is the only record that it is open, so a second press finds it and adds no
    // other.
    if (getChildByName(kHelpPageName)) {
        return;
    }
    Node* page = createLayoutNode(kHelpLayout);
    if (!page) {
        log("start: no help page '%s'", kHelpLayout);
        return;
    }
    page->setName(kHelpPageName);
    addChildWithZ(page, kHelpZOrder);

    // The page takes the touches itself; without this a tap on the help text would reach goOn()
    // and leave the screen.
    EventListenerTouchOneByOne* listener = swallowTouches(page);

    const float top = visibleTop();
    // The sizes stretch with the view while the parts keep fixed distances from its top: at 1136
    // the grounds are 1136 and 996 high, the scroll stands at 176 and the title at 1056.
    setChildSize(page, "main_bg_0", 640, top);
    setChildSize(page, "main_bg_1", 520, top - 140);
    setChildY(page, "scroll", top - 960);
    // The title's plate rides on the page's top edge with its text wholly above that edge, and the
    // close button sits beside it, clear of the first lines of the scrolling text.
    setChildY(page, "bt_close", top - 80);
    setChildY(page, "title", top - 80);
    // On its plate: the plate and its text share one centre.
    setChildY(page, "titlename", top - 80);

    auto* close = findLayoutChild<ui::Widget>(page, "bt_close");
    if (!close) {
        // Without its button the page would never close: any tap closes it then.
        listener->onTouchEnded = [page](Touch*, Event*) { page->removeFromParentAndCleanup(true); };
        return;
    }
    // The handler keeps the page as a plain pointer; the button is found inside that page and goes
    // away with it.
    close->addTouchEventListener([page](Ref*, TouchType type) {
        if (type == TouchType::ENDED) {
            page->removeFromParentAndCleanup(true);
        }
    });
}
