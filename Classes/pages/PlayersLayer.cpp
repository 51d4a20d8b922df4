#include "pages/PlayersLayer.h"

#include <string>

#include "2d/ActionEase.h"
#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "base/Log.h"
#include "mainmenu/PlayerPanel.h"
#include "ui/Layout.h"
#include "ui/ScrollView.h"
#include "widgets/GameLayoutLoader.h"
#include "widgets/LayoutChild.h"
#include "widgets/QxPageView.h"
#include "widgets/ScreenAnchors.h"

using namespace tessel;

const std::array<Vec2, PlayersLayer::kCharacters> PlayersLayer::kListPositions = {
    Vec2(165, 1370), Vec2(480, 1370), Vec2(165, 920), Vec2(480, 920), Vec2(165, 520)};
const Vec2 PlayersLayer::kBoxRaised(298, -45);
const Vec2 PlayersLayer::kBoxResting(-1, -230);
const Vec2 PlayersLayer::kBoxStart(-2, -230);

namespace {

constexpr float kListWidth = 640.0f;
constexpr float kListHeight = 550.0f;
constexpr float kInnerHeight = 1640.0f;
constexpr float kFlyOut = 4.0f;
constexpr float kRise = 100.0f;

std::string cardFile(int character) {
    return "lyt/player_" + std::to_string(character) + ".lyt";
}

} // namespace

PlayersLayer* PlayersLayer::create() {
    auto* layer = new (std::nothrow) PlayersLayer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool PlayersLayer::init() {
    if (!Layer::init()) {
        return false;
    }
    const float top = ScreenAnchors::top().y;
    const Vec2 at(0.0f, top / 2.0f - 350.0f);
    _list = ui::ScrollView::create();
    _list->setDirection(ui::ScrollView::Direction::VERTICAL);
    _list->setContentSize(Size(kListWidth, kListHeight));
    _list->setInnerContainerSize(Size(kListWidth, kInnerHeight));
    _list->setPositionVec(at);
    addChildWithZ(_list, 0);
    _details = qxui::QxPageView::create();
    _details->setContentSize(Size(kListWidth, kListHeight));
    _details->setPositionVec(at);
    _details->setPagingEnabled(false);
    _details->setVisible(false);
    addChildWithZ(_details, 1);
    for (int i = 0; i < kCharacters; ++i) {
        _entries[i] = createLayoutNode(cardFile(i));
        if (!_entries[i]) {
            _entries[i] = Node::create();
        }
        _entries[i]->setPositionVec(kListPositions[i]);
        _list->addChild(_entries[i]);
        _entryBoxes[i] = findLayoutNode(_entries[i], "wenpon_node");
        ui::Layout* page = ui::Layout::create();
        page->setContentSize(Size(kListWidth, kListHeight));
        _detailCards[i] = createLayoutNode(cardFile(i));
        if (_detailCards[i]) {
            _detailCards[i]->setPositionXY(165.0f, kListHeight / 2.0f + 60.0f);
            if (Node* box = findLayoutNode(_detailCards[i], "wenpon_node")) {
                box->setPositionVec(kBoxRaised);
            }
            page->addChild(_detailCards[i]);
        }
        _details->addPage(page);
    }
    showListAtOnce();
    for (int i = 0; i < kCharacters; ++i) {
        updatePlayerInfo(i);
    }
    return true;
}

void PlayersLayer::updatePlayerInfo(int character) {
    if (!valid(character)) {
        return;
    }
    for (Node* card : {_entries[character], _detailCards[character]}) {
        if (card) {
            PlayerPanel::fill(card, character);
        }
    }
}

void PlayersLayer::showChangeToOtherLayer(float d) {
    _list->jumpToTop();
    _list->setTouchEnabled(false);
    const Vec2 p0 = kListPositions[0];
    for (int i = 1; i < kCharacters; ++i) {
        Node* entry = _entries[i];
        const Vec2 away = (kListPositions[i] - p0) * kFlyOut;
        entry->stopAllActions();
        if (d <= 0.0f) {
            entry->setPositionVec(entry->getPosition() + away);
            entry->setVisible(false);
        } else {
            entry->runAction(Sequence::create(MoveBy::create(d, away), Hide::create()));
        }
    }
    Node* first = _entries[0];
    first->stopAllActions();
    first->setPositionVec(p0);
    const auto showDetails = [this] {
        _details->setCurPageIndex(0);
        _details->setVisible(true);
    };
    if (Node* box = _entryBoxes[0]) {
        box->stopAllActions();
        box->setPositionVec(kBoxStart);
        if (d <= 0.0f) {
            box->setPositionVec(kBoxStart + Vec2(300.0f, 185.0f));
        } else {
            box->runAction(
                Sequence::create(EaseSineOut::create(MoveBy::create(d / 2.0f, Vec2(300.0f, 0.0f))),
                                 EaseSineIn::create(MoveBy::create(d / 2.0f, Vec2(0.0f, 185.0f)))));
        }
    }
    if (d <= 0.0f) {
        first->setPositionVec(p0 + Vec2(0.0f, kRise));
        first->setVisible(false);
        showDetails();
        return;
    }
    first->runAction(Sequence::create(MoveTo::create(d / 2.0f, p0 + Vec2(0.0f, kRise)),
                                      DelayTime::create(d / 2.0f), Hide::create(),
                                      CallFunc::create(showDetails)));
}

void PlayersLayer::showChangeBackTo(float d, int a) {
    if (!valid(a)) {
        a = 0;
    }
    const Vec2 pa = kListPositions[a];
    if (Node* box = _entryBoxes[a]) {
        box->stopAllActions();
        box->setPositionVec(kBoxRaised);
        box->runAction(Sequence::create(EaseSineOut::create(MoveBy::create(d / 2.0f, Vec2(0.0f, -185.0f))),
                                        MoveBy::create(d / 2.0f, Vec2(-300.0f, 0.0f))));
    }
    for (int i = 0; i < kCharacters; ++i) {
        Node* entry = _entries[i];
        entry->stopAllActions();
        if (i == a) {
            entry->setPositionVec(pa + Vec2(0.0f, kRise));
        } else {
            if (_entryBoxes[i]) {
                _entryBoxes[i]->setPositionVec(kBoxResting);
            }
            entry->setPositionVec(pa + (kListPositions[i] - pa) * kFlyOut);
        }
        entry->runAction(Sequence::create(DelayTime::create(d / 2.0f), Show::create(),
                                          MoveTo::create(d / 2.0f, kListPositions[i])));
    }
    _details->setVisible(false);
    _details->setCurPageIndex(0);
    runAction(
        Sequence::create(DelayTime::create(d), CallFunc::create([this] { _list->setTouchEnabled(true); })));
}

void PlayersLayer::showListAtOnce() {
    for (int i = 0; i < kCharacters; ++i) {
        _entries[i]->stopAllActions();
        _entries[i]->setPositionVec(kListPositions[i]);
        _entries[i]->setVisible(true);
        if (_entryBoxes[i]) {
            _entryBoxes[i]->stopAllActions();
            _entryBoxes[i]->setPositionVec(kBoxStart);
        }
    }
    _details->setVisible(false);
    _details->setCurPageIndex(0);
    _list->setTouchEnabled(true);
}
