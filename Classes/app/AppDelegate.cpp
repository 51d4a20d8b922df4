#include "app/AppDelegate.h"

#include <memory>
#include <utility>

#include "2d/Scene.h"
#include "app/ActivitiesWiring.h"
#include "app/MapsWiring.h"
#include "app/MessageBoxLayer.h"
#include "app/SceneListeners.h"
#include "app/StarterGoods.h"
#include "app/VideoAds.h"
#include "audio/SimpleAudioEngine.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/Log.h"
#include "base/ZipUtils.h"
#include "data/AchieveMgr.h"
#include "data/ResMgr.h"
#include "data/UserData.h"
#include "ground/AnalyticsBridge.h"
#include "ground/GameKeys.h"
#include "ground/GameMenu.h"
#include "ground/PlatformBridge.h"
#include "ground/ScreenLayout.h"
#include "mainmenu/MainLayer.h"
#include "net/NetSettings.h"
#include "net/TimeMgr.h"
#include "platform/GLView.h"
#include "platform/Image.h"
#include "renderer/Texture2D.h"
#include "rewards/PopRewardLayer.h"
#include "scenes/GameFlow.h"
#include "scenes/StartScene.h"
#include "widgets/GameSettings.h"
#include "widgets/ScreenAnchors.h"

using namespace tessel;

AppDelegate::AppDelegate()
    : _adDelegate(std::make_unique<AdRewardDelegate>()), _adClient(std::make_unique<UnavailableAdClient>()),
      _sceneListeners(std::make_unique<SceneListeners>()) {
    // The save data knows no manager above it: the achievement tracker listens to its gold gains, on
    // every instance the run makes (a new run's as well).
    UserData::setInstanceSetup([](UserData& data) { AchieveMgr::getInstance()->countGoldGainsOf(data); });
    MessageBoxQueue::install();
    setVideoAdClient(_adClient.get());
    _sceneListeners->listen();
    wireMaps();
    wireActivities();
    GameFlow::set(this);
}

AppDelegate::~AppDelegate() {
    setVideoAdClient(nullptr);
    MessageBoxQueue::uninstall();
    UserData::setInstanceSetup(nullptr);
    // A fetch of the clock may be under way: its worker is waited for, not left running past the end.
    TimeMgr::destroyInstance();
    Resonar::SimpleAudioEngine::end();
}

Scene* AppDelegate::createMainMenuScene() {
    return MainLayer::createScene();
}

void AppDelegate::useTestAdClient() {
    auto client = std::make_unique<TestAdClient>(*_adDelegate);
    setVideoAdClient(client.get());
    _adClient = std::move(client);
}

void AppDelegate::initGLContextAttrs() {
    GLView::setGLContextAttrs(GLContextAttrs{8, 8, 8, 8, 24, 8});
}

bool AppDelegate::applicationDidFinishLaunching() {
    Director* director = Director::getInstance();
    GLView* view = director->getOpenGLView();
    if (!view) {
        log("app: no GL view: the shell makes it before run");
        return false;
    }
    for (int part = 0; part < 4; ++part) {
        ZipUtils::setArchiveKeyPart(part, game_keys::kArchiveKeyParts[part]);
    }
    Image::setPVRImagesHavePremultipliedAlpha(true);
    Texture2D::setDefaultAlphaPixelFormat(PixelFormat::AUTO);
    // The clock page and the services come from the environment; unset, the game plays offline.
    NetSettings::loadFromEnvironment();
    director->setAnimationInterval(1.0f / 60.0f);
    view->setDesignResolutionSize(kDesignWidth, kDesignHeight, ResolutionPolicy::FIXED_WIDTH);

    UserData* data = UserData::getInstance();
    StarterGoods::grantAtLaunch(*data);
    ScreenLayout::setCurrent(ScreenLayout::forVisibleTop(ScreenAnchors::top().y));
    GameSettings::load();
    // A character joining the roster shows its pop-up over the menu.
    PopRewardLayer::installNewRolePopup();

    Scene* scene = StartScene::createScene();
    if (!scene) {
        log("app: cannot make the start scene");
        return false;
    }
    // The first scene of a launch (replaceScene runs it when none runs yet).
    director->replaceScene(scene);
    AnalyticsBridge::beginPage(kPageName);
    _pageOpen = true;
    startPushNotifications();
    startRatingPrompt();
    _inBackground = false;
    // Over the start scene: the player learns at once that the save is kept aside, not lost.
    if (data->loadFailed()) {
        popMessageBox(ResMgr::getInstance()->text("save_unreadable"));
    }
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    _inBackground = true;
    Director* director = Director::getInstance();
    director->stopAnimation();
    Resonar::SimpleAudioEngine::getInstance()->pauseBackgroundMusic();
    UserData::getInstance()->saveAll(true);
    director->getEventDispatcher()->dispatchCustomEvent("event_come_to_background");
}

void AppDelegate::applicationWillEnterForeground() {
    _inBackground = false;
    Director* director = Director::getInstance();
    director->startAnimation();
    if (GameMenu* menu = GameMenu::current()) {
        menu->requestRanking();
    }
    // The online clock is read again on each return to the foreground (once the start scene made it).
    if (TimeMgr::hasInstance()) {
        TimeMgr::getInstance()->startThread();
    }
    Resonar::SimpleAudioEngine::getInstance()->resumeBackgroundMusic();
    director->getEventDispatcher()->dispatchCustomEvent("event_come_to_foreground");
}

void AppDelegate::applicationWillTerminate() {
    if (!_inBackground) {
        applicationDidEnterBackground();
    }
    if (_pageOpen) {
        AnalyticsBridge::endPage(kPageName);
        _pageOpen = false;
    }
}
