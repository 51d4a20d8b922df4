/*
 * Builds the seven-day sign-in dialog for one of three kinds and pays out its current day. init()
 * first settles which day is current and refuses to build without one, then settles the weekly
 * characters, loads the layout and fills the seven days, all of which read those two results. What
 * is drawn and what is paid both go through shownItemId(), so the icon and the claimed item agree.
 * A press on the current day's button runs claim(), which hands the reward to a pop-up and removes
 * the dialog. The save record carries the claimed flags, the weekly index and the weekly
 * characters from one showing to the next.
 */
#include "activities/DailyRewardLayer.h"

#include <new>
#include <string>

#include "2d/ActionInterval.h"
#include "2d/Layer.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Log.h"
#include "base/TextJoin.h"
#include "data/BagMgr.h"
#include "data/GameUtils.h"
#include "data/ParamMgr.h"
#include "data/UserData.h"
#include "data/WeaponMgr.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/ArmatureAnimation.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "figures/GameArmtr.h"
#include "ground/GameMenu.h"
#include "net/GameCalendar.h"
#include "rewards/PopRewardLayer.h"
#include "rewards/Rewards.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Text.h"
#include "widgets/GameLayoutLoader.h"
#include "widgets/LayoutChild.h"
#include "widgets/ScreenAnchors.h"

using namespace tessel;

namespace {

using DayReward = DailyRewardLayer::DayReward;
using Table = std::array<DayReward, DailyRewardLayer::kDays>;

const Table kFirstWeek = {{{1014, 2}, {1502, 30}, {21, 1}, {1015, 3}, {1515, 20}, {1004, 5}, {536, 1}}};
const Table kWeekly = {{{1012, 2}, {1503, 10}, {-102, 20}, {1506, 10}, {1004, 5}, {1014, 5}, {1508, 10}}};
const Table kEvent = {{{1532, 150}, {-101, 20}, {1505, 20}, {1014, 5}, {1526, 15}, {-101, 25}, {1548, 5}}};

constexpr int kFigureRole = 3;
constexpr const char* kPackFile = "effect/libao.ExportJson";
constexpr const char* kPartsMark = "com_icon_parts_0.png";
constexpr float kPartsMarkScale = 0.5f;
constexpr const char* kWeekTitle = "loginui_week_title.png";
constexpr const char* kEventTitle = "activitys/activitysres_text_guoqing.png";
constexpr const char* kBestMark = "loginui_text_xysj.png";
// The weekly days whose weapon part belongs to a drawn character: days 2, 4 and 7.
constexpr int kPartDays[3] = {1, 3, 6};

bool isPart(int32_t id) {
    return BagMgr::getItemClass(id) == 3;
}

// An id unknown to ParamMgr gives an empty name rather than an error.
std::string itemName(int32_t id) {
    ItemInfo info;
    return ParamMgr::getInstance()->getItemInfo(id, info) ? info.name : std::string();
}

// A character index 0..4 from the save; a damaged one is drawn anew.
bool validCharacter(int32_t c) {
    return c >= 0 && c <= 4;
}

} // namespace

// Any kind other than 1 or 2 falls to the first week's table; init() has already refused kinds
// outside 0..2.
const Table& DailyRewardLayer::rewardTable(int kind) {
    return kind == 1 ? kWeekly : kind == 2 ? kEvent : kFirstWeek;
}

DailyRewardLayer* DailyRewardLayer::create(bool weekly) {
    return createWithDay(weekly ? 1 : 0, 0);
}

DailyRewardLayer* DailyRewardLayer::createWithDay(int kind, int day) {
    auto* layer = new (std::nothrow) DailyRewardLayer();
    if (layer && layer->init(kind, day)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

DailyRewardLayer::~DailyRewardLayer() {
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kSheet);
}

bool DailyRewardLayer::onTouchBegan(Touch*, Event*) {
    return true;
}

// On false, createWithDay() deletes the layer and answers null. The order matters: the day and the
// characters must be settled before fillDay() runs, and the weekly index moves on last.
bool DailyRewardLayer::init(int kind, int day) {
    if (kind < 0 || kind > 2) {
        log("daily reward: no kind %d", kind);
        return false;
    }
    _kind = kind;
    UserData* data = UserData::getInstance();
    SaveRecord& save = data->current();
    // The current day first, so that a dialog with none is not built (nor the cycle moved).
    if (kind == 0) {
        // Stops at the first unclaimed day: with the first two claimed, _currentDay is 2. With all
        // seven claimed it stays -1 and the range check below refuses the dialog.
        for (int d = 0; d < kDays && _currentDay < 0; ++d) {
            if (!save.dailyReward[d]) {
                _currentDay = d;
            }
        }
    } else if (kind == 1) {
        const int32_t index = save.weekRepeatRewardIdx;
        _currentDay = index >= 0 && index < kDays ? index : 0;
        if (index != _currentDay) {
            log("daily reward: weekly index %d out of range; day 1 instead", index);
        }
    } else {
        // The server day counts from 12 June 2016, so 1 October is day 111. Day 113 gives index 2,
        // while day 110 gives -1 and day 118 gives 7, both refused below.
        const int32_t offset =
            getDaysBetween(2016, getDayOfYear(2016, 6, 12), 2016, getDayOfYear(2016, 10, 1));
        _currentDay = day - offset;
    }
    if (_currentDay < 0 || _currentDay >= kDays) {
        log("daily reward: kind %d has no current day (server day %d); not shown", kind, day);
        return false;
    }
    if (!Layer::init()) {
        return false;
    }
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);
    const float top = ScreenAnchors::top().y;
    if (LayerColor* dim = LayerColor::createWithColorSize(ColorRGBA{0, 0, 0, 188}, 640.0f, top)) {
        addChild(dim);
        auto* listener = EventListenerTouchOneByOne::create();
        // The listener sits on the dim layer and takes every touch that reaches it, so nothing
        // beneath the dialog reacts. The layout is added later and lies above, so its buttons are
        // asked first.
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
        listener->onTouchEnded = [](Touch*, Event*) {};
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, dim);
    }
    drawPartCharacters();
    _layout = createLayoutNode(kLayout);
    if (!_layout) {
        log("daily reward: no layout '%s'", kLayout);
        return false;
    }
    _layout->setPositionY((top - 960.0f) / 2.0f);
    addChild(_layout);
    if (kind == 1) {
        if (auto* intro = findLayoutChild<ui::ImageView>(_layout, "main_bg/intr_bg/intr_content")) {
            intro->loadTexture(kWeekTitle, ui::Widget::TextureResType::PLIST);
        }
    } else if (kind == 2) {
        if (auto* title = findLayoutChild<ui::ImageView>(_layout, "main_bg/title_bg/title")) {
            // This title is loaded as an image file of its own, unlike the weekly one, which is a
            // frame of a sheet.
            title->loadTexture(kEventTitle, ui::Widget::TextureResType::LOCAL);
            // Switched off before the size is set, so that the widget holds 213 x 53 instead of
            // following its texture.
            title->setIgnoreSize(false);
            title->setContentSize(Size(213.0f, 53.0f));
        }
    }
    for (int d = 0; d < kDays; ++d) {
        fillDay(d);
    }
    if (kind == 1) {
        // The next cycle's characters are drawn when this one ends; the open dialog keeps what it read.
        if (save.weekRepeatRewardIdx >= 6) {
            for (int32_t& c : save.weekWeaponParts) {
                c = randomInt(0, 4);
            }
        }
        // The cycle moves when the dialog is built, not when the day is claimed. _currentDay was
        // copied earlier, so the claim still gives the day on show.
        data->nextWeekRepeatRewardIdx();
        data->saveAll(true);
    }
    return true;
}

void DailyRewardLayer::drawPartCharacters() {
    SaveRecord& save = UserData::getInstance()->current();
    for (size_t i = 0; i < 3; ++i) {
        // A reference into the save record: a character drawn here is kept there, and later
        // dialogs reuse it until the cycle ends.
        int32_t& c = save.weekWeaponParts[i];
        if (!validCharacter(c)) {
            // -1 counts as not drawn yet and is replaced without a log line; other values outside
            // 0..4 are logged as damage.
            if (c != -1) {
                log("daily reward: weekly part character %d out of range; drawn anew", c);
            }
            c = randomInt(0, 4);
        }
        _partCharacters[size_t(kPartDays[i])] = c;
    }
}

// Weekly parts move by 10 per character: 1506 with character 2 becomes 1526. Weekly items that are
// not parts, and the other two kinds, keep the table's id.
int32_t DailyRewardLayer::shownItemId(int day) const {
    const DayReward& reward = rewardTable(_kind)[size_t(day)];
    if (_kind == 1 && isPart(reward.itemId)) {
        return reward.itemId + 10 * _partCharacters[size_t(day)];
    }
    return reward.itemId;
}

// Fills one day's button and cover. Without the button the whole day is skipped, and each other
// widget that is missing is passed over by itself.
void DailyRewardLayer::fillDay(int day) {
    const std::string index = std::to_string(day);
    auto* button = findLayoutChild<ui::Button>(_layout, tessel::joinText("main_bg/bt_item_", index));
    if (!button) {
        return;
    }
    const DayReward& reward = rewardTable(_kind)[size_t(day)];
    const int32_t id = shownItemId(day);
    const std::string icon = getRewardIconName(id);
    auto* name = findLayoutChild<ui::Text>(button, "item_name");
    const bool lastDay = day == kDays - 1;
    auto addPartsMark = [&](const Vec2& at, int z) {
        if (Sprite* mark = Sprite::createWithSpriteFrameName(kPartsMark)) {
            // A corner mark: at full size it would hide the part it marks.
            mark->setScale(kPartsMarkScale);
            mark->setPositionVec(at);
            button->addChildWithZ(mark, z);
        }
    };
    if (_kind == 0) {
        // Each day names its gift, as the event weeks do; the last day's prize is the figure itself.
        if (name && !lastDay) {
            name->setString(itemName(id));
        }
        if (isPart(id)) {
            addPartsMark(Vec2(45.0f, 120.0f), 2);
        }
    } else {
        if (name && !lastDay) {
            name->setString(itemName(id));
        }
        if (isPart(id)) {
            addPartsMark(lastDay ? Vec2(175.0f, 110.0f) : Vec2(45.0f, 120.0f), 0);
        }
    }
    if (auto* count = findLayoutChild<ui::Text>(button, "item_bg/count")) {
        count->setString(tessel::joinText("/", reward.count));
        // A single item shows no count.
        count->setVisible(reward.count != 1);
    }
    if (Node* cover = findLayoutNode(_layout, tessel::joinText("main_bg/cover_item_", index))) {
        // The first week covers the days flagged as claimed in the save. The other kinds have no
        // flag per day and cover the days before the current one: at index 3, days 0 to 2.
        const bool covered =
            _kind == 0 ? UserData::getInstance()->current().dailyReward[day] : day < _currentDay;
        cover->setVisible(covered);
    }
    // One button at most gets a listener; the rest are disabled, so claim() can rely on
    // _currentDay and needs no day passed in.
    if (day == _currentDay) {
        button->setEnabled(true);
        button->addTouchEventListener([this](Ref*, ui::Widget::TouchEventType type) {
            if (type == ui::Widget::TouchEventType::ENDED) {
                claim();
            }
        });
        if (Node* title = findLayoutNode(button, "day_title_bg")) {
            // Swells the title to 1.3 and back in 0.8 s, for as long as the dialog stands.
            title->runAction(RepeatForever::create(
                Sequence::create(ScaleTo::create(0.4f, 1.3f), ScaleTo::create(0.4f, 1.0f), nullptr)));
        }
    } else {
        button->setEnabled(false);
    }
    Node* item = findLayoutNode(button, "item_bg/item");
    if (lastDay && _kind == 0 && item) {
        const Vec2 at = item->getPosition() + Vec2(37.0f, -27.0f);
        if (const RoleRes* role = ParamMgr::getInstance()->getRoleRes(kFigureRole)) {
            if (GameArmtr* figure = GameArmtr::createWithRes(*role)) {
                figure->playAnimation("stand");
                figure->setPositionVec(at);
                button->addChildWithZ(figure, 2);
            }
        }
        // The armature's data must be loaded from the file before create() can find it by name.
        if (mosaic::ArmatureDataManager::getInstance()->addArmatureFileInfo(kPackFile)) {
            if (mosaic::Armature* pack = mosaic::Armature::create("libao")) {
                pack->getAnimation()->play("libao_1", -1, 1);
                pack->setPositionVec(at + Vec2(144.0f, 16.0f));
                button->addChild(pack);
            }
        } else {
            log("daily reward: armature file %s does not load", kPackFile);
        }
    }
    if (lastDay && _kind != 0 && name) {
        name->setVisible(false);
        if (Sprite* best = Sprite::createWithSpriteFrameName(kBestMark)) {
            best->setPositionVec(name->getPosition() + Vec2(0.0f, -18.0f));
            button->addChild(best);
        }
        // The same id that shownItemId() gives for the last day: with character 3 the weekly one
        // is 1538. A change to the tables' last entries must be repeated here.
        const int32_t named = _kind == 1 ? 1508 + 10 * _partCharacters[6] : 1548;
        // Below the item, clear of its count and above the best-prize mark, in the texts' light
        // colour: the day's ground is dark.
        if (ui::Text* text = ui::Text::create(itemName(named), "fonts/Marker Felt.ttf", 26)) {
            text->setTextColor(ColorRGBA{255, 245, 220, 255});
            text->setPositionVec(name->getPosition() + Vec2(0.0f, 15.0f));
            button->addChild(text);
        }
    }
    // The cast gives null both for a missing item and for a node that is no image, so either is
    // skipped. An empty icon name leaves the layout's own picture.
    if (auto* image = dynamic_cast<ui::ImageView*>(item)) {
        if (!icon.empty()) {
            image->loadTexture(icon, ui::Widget::TextureResType::PLIST);
        }
    }
}

DailyRewardLayer::DayReward DailyRewardLayer::claimedReward() const {
    // A copy of the table's entry, so the changes below leave the shared table as it is.
    DayReward reward = rewardTable(_kind)[size_t(_currentDay)];
    reward.itemId = shownItemId(_currentDay);
    if (_kind == 0 && BagMgr::getItemClass(reward.itemId) == 2 &&
        WeaponMgr::getInstance()->isWeaponOwned(reward.itemId)) {
        // An owned weapon comes as the same character's parts of it.
        reward.itemId += 1000;
        reward.count = _currentDay == kDays - 1 ? 20 : 30;
    }
    return reward;
}

void DailyRewardLayer::claim() {
    const DayReward reward = claimedReward();
    if (_kind == 0) {
        // The flag is set before the pop-up is made, because the pop-up saves and that save must
        // already hold the claimed day. The failure branch below takes it back.
        UserData::getInstance()->current().dailyReward[_currentDay] = true;
    }
    // The pop-up goes to the menu's node, or else to this dialog's parent, but not to the dialog
    // itself, which is removed at the end and would take the pop-up with it.
    Node* parent = GameMenu::current() ? GameMenu::current()->menuNode() : nullptr;
    if (!parent) {
        parent = getParent();
    }
    // The pop-up grants and saves; with nowhere to show it, the day stays unclaimed.
    PopRewardLayer* popup = parent ? PopRewardLayer::createWithItem(reward.itemId, reward.count, 0) : nullptr;
    if (!popup) {
        log("daily reward: no pop-up for %d x %d; the day stays open", reward.itemId, reward.count);
        if (_kind == 0) {
            UserData::getInstance()->current().dailyReward[_currentDay] = false;
        }
        return;
    }
    parent->addChildWithZ(popup, kPopupZOrder);
    // Stays last: the removal can release this layer, so no member may be touched afterwards.
    removeFromParentAndCleanup(true);
}
