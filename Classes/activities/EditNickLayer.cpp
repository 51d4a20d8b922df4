/*
 * Lets the player choose a nickname and a head picture and stores both in the save. init() reads
 * the saved values once, wires the buttons and the text field, and shows the title for a first
 * name or for a change. A tap on a head moves the selection through refreshHeads(), with nothing
 * written until confirm(). That method refuses forbidden names, then saves, updates the endless
 * screen, sends the ranking entry and closes, in that order, so later steps work from the stored
 * name. onKeyboard() lifts the dialog while the on-screen keyboard is in use.
 */
#include "activities/EditNickLayer.h"

#include <new>

#include "2d/ActionEase.h"
#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Layer.h"
#include "activities/ActivityDialogs.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/TextJoin.h"
#include "data/ResMgr.h"
#include "data/UserData.h"
#include "ground/GameMenu.h"
#include "ground/PlatformBridge.h"
#include "net/NetDataMgr.h"
#include "scenes/EndlessMainLayer.h"
#include "ui/Button.h"
#include "ui/TextField.h"
#include "widgets/GameLayoutLoader.h"
#include "widgets/LayoutChild.h"
#include "widgets/ScreenAnchors.h"

using namespace tessel;

namespace {

// Sends the ranking request through the main menu if there is one, and otherwise straight through
// NetDataMgr with a reply handler of its own.
void sendRankingEntry() {
    if (GameMenu* menu = GameMenu::current()) {
        menu->requestRanking();
        return;
    }
    NetDataMgr::getInstance()->requestUpdateRole(
        [](network::HttpClient* client, network::HttpResponse* response) {
            // The menu is looked up again, since one may have appeared between request and reply.
            // The handler captures nothing, because the dialog that sent the request is normally
            // gone by then.
            if (GameMenu* menu = GameMenu::current()) {
                menu->onRankReply(client, response);
            } else {
                NetDataMgr::getInstance()->parseRankReply(client, response);
            }
        });
}

} // namespace

EditNickLayer* EditNickLayer::create() {
    auto* layer = new (std::nothrow) EditNickLayer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool EditNickLayer::init() {
    if (!Layer::init()) {
        return false;
    }
    activity_dialogs::swallowTouches(this);
    const Size window = Director::getInstance()->getWinSize();
    if (LayerColor* dim =
            LayerColor::createWithColorSize(ColorRGBA{0, 0, 0, 180}, window.width, window.height)) {
        addChildWithZ(dim, 0);
    }
    _root = createLayoutNode(kLayout);
    if (!_root) {
        // A dark layer without its dialog would take every touch with no way out.
        log("nickname: no layout '%s'", kLayout);
        return false;
    }
    const float top = ScreenAnchors::top().y;
    _root->setPositionY((top - 960.0f) / 2.0f);
    addChild(_root);
    const SaveRecord& save = UserData::getInstance()->current();
    // Kept for the dialog's life: empty means no name was chosen yet, which decides the title
    // below and whether the field starts with the saved name.
    _savedNick = save.nick;
    if (Node* change = findLayoutNode(_root, "title_0")) {
        change->setVisible(!_savedNick.empty());
    }
    if (Node* first = findLayoutNode(_root, "title_1")) {
        first->setVisible(_savedNick.empty());
    }
    // A saved head outside 0..kHeads - 1 falls back to the first, so there is one head marked and
    // a valid one to save.
    _selectedHead = save.headId >= 0 && save.headId < kHeads ? save.headId : 0;
    for (int i = 0; i < kHeads; ++i) {
        // The head's number is captured by value, as the loop variable is gone when the button is
        // pressed.
        activity_dialogs::onRelease(_root, tessel::joinText("main_bg/bt_head_", i), [this, i] {
            _selectedHead = i;
            refreshHeads();
        });
    }
    if (Node* dice = findLayoutNode(_root, "main_bg/bt_dice")) {
        dice->setVisible(false);
    }
    activity_dialogs::onRelease(_root, "main_bg/bt_sure", [this] { confirm(); });
    _closeButton = findLayoutChild<ui::Button>(_root, "bt_close");
    activity_dialogs::onRelease(_root, "bt_close", [this] { removeFromParentAndCleanup(true); });
    _nameField = findLayoutChild<ui::TextField>(_root, "main_bg/your_name");
    if (_nameField) {
        // The event type goes to onKeyboard() as a plain int and is turned back into the enum
        // there.
        _nameField->addEventListener(
            [this](Ref*, ui::TextField::EventType type) { onKeyboard(static_cast<int>(type)); });
        _nameField->setPlaceHolderColor(ColorRGBA{255, 255, 255, 158});
        _nameField->setMaxLengthEnabled(true);
        _nameField->setMaxLength(kMaxLength);
        _nameField->setTextHorizontalAlignment(TextHAlignment::Center);
        _nameField->setTextVerticalAlignment(TextVAlignment::Center);
        ResMgr* strings = ResMgr::getInstance();
        // Puts in the default name first; refreshHeads() below replaces it when a saved nickname
        // exists, so the order of the two matters.
        _nameField->setString(strings ? strings->text("nick_default") : std::string());
    }
    refreshHeads();
    return true;
}

void EditNickLayer::refreshHeads() {
    for (int i = 0; i < kHeads; ++i) {
        if (Node* mark = findLayoutNode(_root, tessel::joinText("main_bg/bt_head_", i, "/selecting"))) {
            // Exactly one index matches, so marking the new head also clears the old one.
            mark->setVisible(i == _selectedHead);
        }
    }
    if (!_savedNick.empty() && _nameField) {
        _nameField->setString(_savedNick);
    }
}

void EditNickLayer::update(float delta) {
    Layer::update(delta);
}

void EditNickLayer::confirm() {
    // Without a text field in the layout the saved name is used, so a change of head can still be
    // confirmed.
    const std::string nick = _nameField ? _nameField->getString() : _savedNick;
    // A refused name keeps the dialog open for another; nothing is saved or sent.
    if (isNickForbidden(nick)) {
        log("nickname: refused");
        showToastTip(kForbiddenToast);
        return;
    }
    UserData* data = UserData::getInstance();
    data->current().nick = nick;
    data->current().headId = _selectedHead;
    // The record is written before the screen refresh and the ranking request, which both come
    // after the new name is in place.
    data->saveAll(true);
    if (EndlessMainLayer* endless = EndlessMainLayer::getInstance()) {
        endless->refreshOwnInfo();
    }
    sendRankingEntry();
    // Kept as the last step, because the removal can release this layer.
    removeFromParentAndCleanup(true);
}

void EditNickLayer::onKeyboard(int event) {
    if (!_root) {
        return;
    }
    const auto type = static_cast<ui::TextField::EventType>(event);
    if (type == ui::TextField::EventType::ATTACH_WITH_IME) {
        // A relative move: the same kKeyboardLift is taken off again on detach, so an attach and
        // its detach bring the dialog back to the height set in init().
        _root->runAction(EaseSineOut::create(MoveBy::create(0.2f, Vec2(0.0f, kKeyboardLift))));
    } else if (type == ui::TextField::EventType::DETACH_WITH_IME) {
        _root->runAction(
            Sequence::create(EaseSineOut::create(MoveBy::create(0.2f, Vec2(0.0f, -kKeyboardLift))),
                             CallFunc::create([] {}), nullptr));
    }
}
