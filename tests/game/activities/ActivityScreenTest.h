// The fixture of the activity screens: the screen fixture with the sheets the loading scene would have
// preloaded, the message boxes and reward pop-ups recorded, the user defaults in the test's own folder,
// a scene to open the screens in, and taps on a layout's nodes.
#pragma once

#include <string>
#include <vector>

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "data/ParamMgr.h"
#include "data/UserData.h"
#include "ground/PlatformBridge.h"
#include "platform/UserDefault.h"
#include "rewards/RecordingMenu.h"
#include "scenes/ScreenTestSupport.h"
#include "ui/ImageView.h"
#include "ui/Scale9Sprite.h"
#include "widgets/LayoutChild.h"

class ActivityScreenTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        tessel::UserDefault::destroyInstance();
        ASSERT_TRUE(ParamMgr::getInstance()->loadAll());
        for (const char* sheet : {"ui/comui.plist", "ui/mainui.plist", "ui/rankui.plist",
                                  "ui/dayrewardui.plist", "ui/dungeonui.plist", "ui/comitems.plist"}) {
            tessel::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        }
        setMessageBoxPresenter([this](const std::string& text) { _messages.push_back(text); });
        // The reward pop-ups go on the running scene, with no main menu.
        PopupCatchingScene* scene = PopupCatchingScene::create();
        scene->caught = [this](PopRewardLayer* popup, int zOrder) {
            if (popup->isOpenBox()) {
                _boxPopups.push_back(popup->boxType() * 10 + popup->openMode());
            } else {
                _popups.push_back(popup->rewards());
            }
            _popupZ.push_back(zOrder);
        };
        _scene = scene;
        show(_scene);
    }
    void TearDown() override {
        setMessageBoxPresenter(nullptr);
        ScreenTest::TearDown();
        tessel::UserDefault::destroyInstance();
    }
    /// Closes the reward pop-ups shown on the scene, as the player's tap does.
    void closePopups() {
        while (PopRewardLayer* popup = firstChildOf<PopRewardLayer>(_scene)) {
            popup->removeFromParent();
        }
    }
    /// Adds the screen to the scene and lets it slide in.
    template <class T> T* open(T* screen) {
        EXPECT_NE(screen, nullptr);
        if (screen) {
            _scene->addChild(screen);
            step(30);
        }
        return screen;
    }
    /// A tap on the layout node at the path (which must exist).
    void tapNode(tessel::Node* root, const std::string& path) {
        tessel::Node* node = findLayoutNode(root, path);
        ASSERT_NE(node, nullptr) << path;
        const tessel::Vec2 at = worldPosition(node);
        tap(at.x, at.y);
        step();
    }
    /// Drops the save data from memory, so the next read comes from the save file.
    static UserData* reopenSave() {
        UserData::destroyInstance();
        return UserData::getInstance();
    }

    tessel::Scene* _scene = nullptr;
    std::vector<std::string> _messages;
    std::vector<RewardList> _popups;
    std::vector<int> _boxPopups;
    std::vector<int> _popupZ;
};
