/*
 * Shows the endless mode's main screen: the player's own figures, the ranking table and the button
 * that starts a run. init builds the layout, the table and its data source; onEnter asks the
 * service for the ranking and meanwhile draws what is already held. The table pulls its rows
 * through RankTableDataSrc from the list kept by NetDataMgr. Two hooks set from outside make the
 * nickname dialog and start a run; they must be installed before use, and without them the screen
 * logs and stays as it is.
 */
#include "scenes/EndlessMainLayer.h"

#include <new>
#include <string>
#include <utility>

#include "2d/ActionEase.h"
#include "2d/ActionInterval.h"
#include "2d/Label.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Log.h"
#include "base/TextJoin.h"
#include "data/ResMgr.h"
#include "data/UserData.h"
#include "extensions/TableViewCell.h"
#include "ground/GameMenu.h"
#include "net/NetDataMgr.h"
#include "net/NetSettings.h"
#include "net/NickText.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Text.h"
#include "ui/TextAtlas.h"
#include "widgets/GameLayoutLoader.h"
#include "widgets/LayoutChild.h"
#include "widgets/ScreenAnchors.h"
#include "widgets/TouchHandlers.h"

using namespace tessel;
using namespace tessel::extension;

namespace {

using TouchType = ui::Widget::TouchEventType;

// Set by the constructor and cleared by close or the destructor; it does not own the layer.
EndlessMainLayer* s_instance = nullptr;

// A local static is built on first use, so the setter works even when called during static
// initialisation.
EndlessMainLayer::NickDialogMaker& nickDialogMaker() {
    static EndlessMainLayer::NickDialogMaker maker;
    return maker;
}

std::function<bool()>& startRunHook() {
    static std::function<bool()> hook;
    return hook;
}

constexpr const char* kMedals[3] = {"rank_first.png", "rank_second.png", "rank_third.png"};

template <class F> void onRelease(ui::Widget* button, F action) {
    button->addTouchEventListener([action](Ref*, TouchType type) {
        if (type == TouchType::ENDED) {
            action();
        }
    });
}

void setNumber(ui::TextAtlas* label, int value) {
    if (label) {
        label->setString(std::to_string(value));
    }
}

void setHead(ui::ImageView* head, int headId) {
    if (head) {
        head->loadTexture(EndlessMainLayer::headFrame(headId), ui::Widget::TextureResType::PLIST);
    }
}

// Negative counts (a damaged save) read as no run yet today.
int runsToday() {
    const int count = UserData::getInstance()->current().endlessCount;
    return count > 0 ? count : 0;
}

// Cells are reused, so both the medal and the number are shown or hidden each time. Index 2 gets
// the third medal; index 3 hides the medal and shows 4.
void fillCell(Node* item, int index, const RankEntry& entry) {
    setHead(findLayoutChild<ui::ImageView>(item, "head"), entry.roleid);
    setNumber(findLayoutChild<ui::TextAtlas>(item, "cengshu_num"), entry.level);
    setNumber(findLayoutChild<ui::TextAtlas>(item, "jifen_num"), entry.value);
    if (auto* name = findLayoutChild<ui::Text>(item, "txt_name")) {
        name->setString(EndlessMainLayer::shownNick(entry.nick));
    }
    auto* medal = findLayoutChild<ui::ImageView>(item, "rank_0");
    auto* place = findLayoutChild<ui::TextAtlas>(item, "rank_1");
    if (medal) {
        medal->setVisible(index < 3);
        if (index < 3) {
            medal->loadTexture(kMedals[index], ui::Widget::TextureResType::PLIST);
        }
    }
    if (place) {
        place->setVisible(index >= 3);
        setNumber(place, index + 1);
    }
}

} // namespace

RankTableDataSrc* RankTableDataSrc::create(EndlessMainLayer* owner) {
    auto* source = new (std::nothrow) RankTableDataSrc();
    if (source && source->init()) {
        source->_owner = owner;
        source->autorelease();
        return source;
    }
    delete source;
    return nullptr;
}

// Takes a cell the table has given back, or builds one with the layout under kContentTag, then
// fills it. The tag is how a reused cell's content is found again. The ranking is looked up on
// each call rather than stored, so rows follow the list NetDataMgr holds at that moment.
TableViewCell* RankTableDataSrc::tableCellAtIndex(TableView* table, int64_t index) {
    TableViewCell* cell = table->dequeueCell();
    if (!cell) {
        cell = TableViewCell::create();
        if (!cell) {
            return nullptr;
        }
        if (Node* content = createLayoutNode(EndlessMainLayer::kCellLayout)) {
            content->setPositionXY(12.0f, 6.0f);
            content->setTag(kContentTag);
            cell->addChild(content);
        } else {
            log("endless: no cell layout '%s'", EndlessMainLayer::kCellLayout);
        }
    }
    const RankGroup* group = NetDataMgr::getInstance()->getRankGroup();
    Node* content = cell->getChildByTag(kContentTag);
    Node* item = content ? findLayoutNode(content, "item") : nullptr;
    if (group && item && index >= 0 && index < int64_t(group->size())) {
        fillCell(item, int(index), (*group)[size_t(index)]);
    }
    return cell;
}

void EndlessMainLayer::setNickDialogMaker(NickDialogMaker maker) {
    nickDialogMaker() = std::move(maker);
}

void EndlessMainLayer::setStartEndlessRun(std::function<bool()> start) {
    startRunHook() = std::move(start);
}

EndlessMainLayer::EndlessMainLayer() {
    s_instance = this;
}

EndlessMainLayer::~EndlessMainLayer() {
    // A newer layer may have taken the pointer over, and its entry must not be wiped.
    if (s_instance == this) {
        s_instance = nullptr;
    }
    // The table asks its data source while it goes: it goes first.
    if (_table) {
        _table->removeFromParentAndCleanup(true);
        _table = nullptr;
    }
    // Balances the retain in init, which keeps the source alive as long as the table may call it.
    if (_dataSource) {
        _dataSource->release();
    }
}

EndlessMainLayer* EndlessMainLayer::create() {
    auto* layer = new (std::nothrow) EndlessMainLayer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

EndlessMainLayer* EndlessMainLayer::getInstance() {
    return s_instance;
}

// Ids outside 0..5 fall back to head 0, as ranking entries bring their own numbers: 9 gives
// rank_head_0.png.
std::string EndlessMainLayer::headFrame(int headId) {
    return tessel::joinText("rank_head_", headId >= 0 && headId <= 5 ? headId : 0, ".png");
}

// Cleans the name, then copies bytes until character kNickLength + 1 would begin. In UTF-8 only
// continuation bytes have the form 10xxxxxx, so the limit never cuts a character in half: é is C3
// A9, where C3 counts and A9 does not.
std::string EndlessMainLayer::shownNick(const std::string& nick) {
    // Other players' names come from the service: nothing in them may hide or turn the text around.
    const std::string clean = cleanNick(nick, nick.size());
    std::string shown;
    int characters = 0;
    for (size_t i = 0; i < clean.size(); ++i) {
        const bool starts = (static_cast<unsigned char>(clean[i]) & 0xc0) != 0x80; // not a continuation byte
        if (starts && characters++ == kNickLength) {
            break;
        }
        shown.push_back(clean[i]);
    }
    return shown;
}

bool EndlessMainLayer::init() {
    if (!Layer::init()) {
        return false;
    }
    swallowTouches(this);
    const float top = ScreenAnchors::top().y;
    setPositionXY(0.0f, 100.0f - top);
    runAction(EaseSineOut::create(MoveTo::create(0.3f, Vec2(0, 0))));

    _layout = createLayoutNode(kLayout);
    if (!_layout) {
        log("endless: no layout '%s'", kLayout);
        return true;
    }
    _layout->setPositionY((top - 960.0f) * 0.5f);
    addChild(_layout);
    Node* background = findLayoutNode(_layout, "main_bg");
    initButtons(background);

    _dataSource = RankTableDataSrc::create(this);
    if (_dataSource) {
        // create returns an autoreleased object, so without this the layer's pointer could outlive
        // it.
        _dataSource->retain();
        _table = TableView::create(_dataSource, Size(530, 504));
    }
    if (_table) {
        _table->setVerticalFillOrder(TableView::VerticalFillOrder::TOP_DOWN);
        _table->setTableViewDelegate(_dataSource);
        _table->setPositionXY(55.0f, 118.0f);
        _layout->addChild(_table);
    }
    _connectingLabel = Label::createWithSystemFont(kConnecting, "", 25.0f);
    if (_connectingLabel) {
        _connectingLabel->setPositionXY(320.0f, 370.0f);
        _layout->addChild(_connectingLabel);
    }
    _costFree = background ? findLayoutNode(background, "cost_0") : nullptr;
    _costPaid = background ? findLayoutNode(background, "cost_1") : nullptr;

    // Until endlessGuided is 1 the nickname dialog opens by itself and is asked for as not
    // closable.
    if (UserData::getInstance()->current().endlessGuided != 1) {
        openNickDialog(false);
    }
    return true;
}

// A missing button is logged and passed over, so the others still work. The labels of the player's
// own row are looked up last, and refreshOwnInfo copes with those that were not found.
void EndlessMainLayer::initButtons(Node* background) {
    struct Entry {
        const char* name;
        void (EndlessMainLayer::*action)();
    };
    for (const Entry& entry :
         {Entry{"bt_close", &EndlessMainLayer::close}, Entry{"bt_gonggao", &EndlessMainLayer::openRules},
          Entry{"bt_goin", &EndlessMainLayer::startRun}}) {
        auto* button = background ? findLayoutChild<ui::Button>(background, entry.name) : nullptr;
        if (!button) {
            log("endless: the layout has no button '%s'", entry.name);
            continue;
        }
        // The lambda outlives the loop's list, so it takes the member pointer by value instead of
        // a reference to entry.
        auto action = entry.action;
        onRelease(button, [this, action] { (this->*action)(); });
    }
    if (auto* rules = background ? findLayoutChild<ui::Button>(background, "bt_gonggao") : nullptr) {
        rules->runAction(RepeatForever::create(
            Sequence::create(ScaleTo::create(0.8f, 1.2f), ScaleTo::create(0.8f, 1.0f), nullptr)));
    }
    auto* own = background ? findLayoutChild<ui::Button>(background, "bt_self") : nullptr;
    if (!own) {
        log("endless: the layout has no button 'bt_self'");
        return;
    }
    onRelease(own, [this] { openNickDialog(true); });
    _floorsLabel = findLayoutChild<ui::TextAtlas>(own, "cengshu_num");
    _scoreLabel = findLayoutChild<ui::TextAtlas>(own, "jifen_num");
    _rankLabel = findLayoutChild<ui::TextAtlas>(own, "paming_num");
    _nameText = findLayoutChild<ui::Text>(own, "txt_name");
    _headImage = findLayoutChild<ui::ImageView>(own, "head");
}

void EndlessMainLayer::onEnter() {
    Layer::onEnter();
    // The reply may arrive after this layer is closed, so the callback captures nothing and asks
    // for the current menu or layer instead. With a menu, the reply is handed on to it; without
    // one, it is parsed here first, because both refreshes read what parsing stored.
    NetDataMgr::getInstance()->requestUpdateRole(
        [](network::HttpClient* client, network::HttpResponse* response) {
            if (GameMenu* menu = GameMenu::current()) {
                menu->onRankReply(client, response);
            } else {
                NetDataMgr::getInstance()->parseRankReply(client, response);
                if (EndlessMainLayer* endless = EndlessMainLayer::getInstance()) {
                    endless->refreshOwnInfo();
                    endless->refreshTable();
                }
            }
        });
    refreshOwnInfo();
    refreshTable();
}

void EndlessMainLayer::refreshOwnInfo() {
    const SaveRecord& save = UserData::getInstance()->current();
    setNumber(_floorsLabel, save.totalFloor);
    setNumber(_scoreLabel, save.weeklyScore);
    setNumber(_rankLabel, NetDataMgr::getInstance()->getOwnRank());
    if (_nameText) {
        _nameText->setString(shownNick(save.nick));
    }
    setHead(_headImage, save.headId);
    // The price shown matches startRun: the first run of the day is free, the second costs
    // kCrystalsPerRun, the third twice that.
    const int runs = runsToday();
    if (_costFree) {
        _costFree->setVisible(runs == 0);
    }
    if (_costPaid) {
        _costPaid->setVisible(runs != 0);
        if (auto* cost = findLayoutChild<ui::Text>(_costPaid, "cost")) {
            cost->setString(std::to_string(kCrystalsPerRun * runs));
        }
    }
}

void EndlessMainLayer::refreshTable() {
    const bool loaded = NetDataMgr::getInstance()->isRankLoaded();
    if (_connectingLabel) {
        _connectingLabel->setVisible(!loaded);
        // Without a service address no reply will come: the label says so.
        _connectingLabel->setString(NetSettings::get().rankServiceUrl.empty() ? kOffline : kConnecting);
    }
    // Reloaded only once a ranking is there; until then the table is hidden and the label takes
    // its place.
    if (_table) {
        _table->setVisible(loaded);
        if (loaded) {
            _table->reloadData();
        }
    }
}

void EndlessMainLayer::close() {
    // Cleared before the menu's check, so that getInstance already returns null while it runs. The
    // removal comes last, as it may destroy the layer.
    if (s_instance == this) {
        s_instance = nullptr;
    }
    if (GameMenu* menu = GameMenu::current()) {
        menu->checkPopLayers();
    }
    removeFromParentAndCleanup(true);
}

void EndlessMainLayer::openNickDialog(bool closable) {
    // Tested before the call, because an empty std::function throws when invoked. A maker that
    // returns null ends in the same log line.
    Node* dialog = nickDialogMaker() ? nickDialogMaker()(closable) : nullptr;
    if (!dialog) {
        log("endless: no nickname dialog");
        return;
    }
    addChildWithZ(dialog, kDialogZOrder);
}

void EndlessMainLayer::openRules() {
    const float top = ScreenAnchors::top().y;
    LayerColor* dim = LayerColor::createWithColorSize(ColorRGBA{0, 0, 0, 180}, 640.0f, top);
    if (!dim) {
        return;
    }
    dim->setName(kRulesName);
    swallowTouches(dim);
    // The rules become a child of this dark layer, so one removal closes both, whichever way it is
    // triggered.
    addChildWithZ(dim, kDialogZOrder);
    Node* rules = createLayoutNode(kRulesLayout);
    auto* know = rules ? findLayoutChild<ui::Button>(rules, "main_bg/bt_know") : nullptr;
    if (!rules || !know) {
        // Without its button the dark layer would never go: any tap closes it then.
        log("endless: no rules layout '%s' or no button 'bt_know'", kRulesLayout);
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [](Touch*, Event*) { return true; };
        listener->onTouchEnded = [dim](Touch*, Event*) { dim->removeFromParentAndCleanup(true); };
        dim->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, dim);
        if (rules) {
            dim->addChild(rules);
        }
        return;
    }
    rules->setPositionY((top - 960.0f) * 0.5f);
    dim->addChild(rules);
    onRelease(know, [dim] { dim->removeFromParentAndCleanup(true); });
}

// Checks the balance, starts the run, and only then charges, counts and saves. With 2 runs made
// today the price is 2 * kCrystalsPerRun; with none the balance is not looked at.
void EndlessMainLayer::startRun() {
    UserData* save = UserData::getInstance();
    const int runs = runsToday();
    const int price = kCrystalsPerRun * runs;
    if (runs > 0 && save->getCrystal() < price) {
        showToastTip(0);
        return;
    }
    if (!startRunHook() || !startRunHook()()) {
        // Nothing started: nothing is charged or counted.
        log("endless: no endless run could start");
        return;
    }
    if (runs > 0) {
        save->addCrystal(-price);
    }
    // Stored from the corrected count, so a damaged negative value becomes 1 after this run.
    save->current().endlessCount = runs + 1;
    save->saveAll(true);
    close();
}
