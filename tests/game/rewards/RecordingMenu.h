// A main menu for tests that have none: it is the current GameMenu while it lives, writes down what the
// rewards and screens ask of it, and catches the reward pop-ups shown on it (they are added to its node
// and told to the test as they come). Without a menu the pop-ups go on the running scene: a scene of
// PopupCatchingScene tells them the same way. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "2d/Node.h"
#include "2d/Scene.h"
#include "base/TextJoin.h"
#include "ground/GameMenu.h"
#include "rewards/PopRewardLayer.h"

/// A scene that tells the test of every reward pop-up added to it.
class PopupCatchingScene : public tessel::Scene {
public:
    static PopupCatchingScene* create() {
        auto* scene = new PopupCatchingScene();
        scene->init();
        scene->autorelease();
        return scene;
    }
    void addChildWithZ(tessel::Node* child, int localZOrder) override {
        tessel::Scene::addChildWithZ(child, localZOrder);
        if (auto* popup = dynamic_cast<PopRewardLayer*>(child); popup && caught) {
            caught(popup, localZOrder);
        }
    }
    std::function<void(PopRewardLayer*, int)> caught;
};

class RecordingMenu : public GameMenu {
public:
    /// A node that tells its owner of every reward pop-up added to it.
    class PopupCatcher : public tessel::Node {
    public:
        void addChildWithZ(tessel::Node* child, int localZOrder) override {
            tessel::Node::addChildWithZ(child, localZOrder);
            if (auto* popup = dynamic_cast<PopRewardLayer*>(child); popup && caught) {
                caught(popup, localZOrder);
            }
        }
        std::function<void(PopRewardLayer*, int)> caught;
    };

    /// Writes what it is asked into `into`, or into its own `calls`.
    explicit RecordingMenu(std::vector<std::string>* into = nullptr) : _into(into ? into : &calls) {
        _node = new PopupCatcher();
        _node->init();
        _node->caught = [this](PopRewardLayer* popup, int zOrder) {
            if (onPopup) {
                onPopup(popup, zOrder);
            }
        };
    }
    ~RecordingMenu() override {
        stopBeingCurrent();
        _node->removeAllChildren();
        _node->release();
    }

    tessel::Node* menuNode() override { return _node; }
    void updateDayRedPoint() override { _into->push_back("redpoint"); }
    void updateEquipLayer(int character) override { _into->push_back(tessel::joinText("equip ", character)); }
    void setAdButtonVisible(bool visible) override {
        _into->push_back(visible ? "adbutton shown" : "adbutton hidden");
    }
    void requestRanking() override { _into->push_back("ranking"); }

    /// Every reward pop-up shown on the menu, with its z-order.
    std::function<void(PopRewardLayer* popup, int zOrder)> onPopup;
    std::vector<std::string> calls;

private:
    std::vector<std::string>* _into;
    PopupCatcher* _node = nullptr;
};
