#include "mainmenu/MenuTopBar.h"

#include <string>
#include <utility>

#include "2d/Sprite.h"
#include "data/UserData.h"
#include "math/Size.h"
#include "math/Vec2.h"
#include "ui/ImageView.h"
#include "ui/TextAtlas.h"
#include "widgets/GameButton.h"

using namespace tessel;

namespace {

constexpr int kTiliFull = 50;

ui::TextAtlas* topBarLabel() {
    return ui::TextAtlas::create("110", "fonts/font_goldnum.png", 24, 30, ".");
}

// A top-bar number's room between its icon and its plus button: its centre from the bar's left end,
// and its width.
struct Room {
    float centre;
    float width;
};
constexpr Room kGoldRoom{88.0f, 126.0f};
constexpr Room kCrystalRoom{76.0f, 108.0f};
constexpr Room kTiliRoom{42.0f, 43.0f};

// A number at its full size where it fits its room, narrowed to the room where it does not.
void showInRoom(ui::TextAtlas* label, const std::string& text, float room) {
    label->setString(text);
    const float width = label->getContentSize().width;
    label->setScale(width > room ? room / width : 1.0f);
}

} // namespace

MenuTopBar::MenuTopBar(std::function<void(Ref* sender, int touchType)> onButton)
    : _onButton(std::move(onButton)) {}

void MenuTopBar::build(Node* menu, float top) {
    _topBar = Node::create();
    menu->addChildWithZ(_topBar, 8);
    _topBarGroup = Node::create();
    _topBar->addChildWithZ(_topBarGroup, 2);

    struct Part {
        Vec2 background;
        float width;
        const char* icon;
        Vec2 iconAt;
        float iconScale;
        Vec2 labelOffset;
        Vec2 plusOffset;
        const char* name;
        ui::TextAtlas** label;
        bool inGroup;
    };
    // Each number has the room between its icon and its plus button, and shrinks to fit it: the rich
    // player's 9,999,999 gold and eight-digit crystals once ran over the icons and the buttons.
    const Part parts[] = {
        {{40.0f, top - 40.0f},
         190.0f,
         "com_goldbag.png",
         {40.0f, top - 40.0f},
         1.0f,
         {kGoldRoom.centre, 0.0f},
         {175.0f, -2.0f},
         "gold",
         &_goldLabel,
         false},
        {{262.0f, top - 40.0f},
         170.0f,
         "com_crystal.png",
         {262.0f, top - 40.0f},
         1.0f,
         {kCrystalRoom.centre, 0.0f},
         {150.0f, -2.0f},
         "cry",
         &_crystalLabel,
         true},
        {{458.0f, top - 40.0f},
         100.0f,
         "com_icon_jingqi.png",
         {462.0f, top - 40.0f},
         0.7f,
         {kTiliRoom.centre, 0.0f},
         {85.0f, -2.0f},
         "tili",
         &_tiliLabel,
         true},
    };
    for (const Part& part : parts) {
        Node* parent = part.inGroup ? _topBarGroup : _topBar;
        if (auto* back = ui::ImageView::create("com_goldnumbg.png", ui::Widget::TextureResType::PLIST)) {
            back->setScale9Enabled(true);
            back->setAnchorPoint(Vec2(0.0f, 0.5f));
            back->setContentSize(Size(part.width, 42.0f));
            back->setPositionVec(part.background);
            parent->addChild(back);
        }
        if (Sprite* icon = Sprite::createWithSpriteFrameName(part.icon)) {
            icon->setPositionVec(part.iconAt);
            icon->setScale(part.iconScale);
            parent->addChild(icon);
        }
        if (ui::TextAtlas* label = topBarLabel()) {
            label->setPositionVec(part.background + part.labelOffset);
            parent->addChild(label);
            *part.label = label;
        }
        if (GameButton* plus = GameButton::create("com_addbtn_0.png", "com_addbtn_1.png", "", 1)) {
            plus->setName(part.name);
            plus->setPositionVec(part.background + part.plusOffset);
            plus->addTouchEventListener([this](Ref* sender, ui::Widget::TouchEventType type) {
                _onButton(sender, static_cast<int>(type));
            });
            _topBarGroup->addChild(plus);
        }
    }
    _tiliFullMark = Sprite::createWithSpriteFrameName("com_tilimax.png");
    if (_tiliFullMark) {
        // A badge on the stamina's icon, within the bar: it hides neither the number nor what lies
        // under the bar.
        _tiliFullMark->setPositionXY(455.0f, top - 50.0f);
        _tiliFullMark->setScale(0.6f);
        _tiliFullMark->setVisible(false);
        _topBarGroup->addChild(_tiliFullMark);
    }
}

void MenuTopBar::update() {
    UserData* data = UserData::getInstance();
    if (_goldLabel) {
        showInRoom(_goldLabel, std::to_string(data->getGold()), kGoldRoom.width);
    }
    if (_crystalLabel) {
        showInRoom(_crystalLabel, std::to_string(data->getCrystal()), kCrystalRoom.width);
    }
    const int tili = data->current().tiliNum;
    if (_tiliLabel) {
        showInRoom(_tiliLabel, std::to_string(tili), kTiliRoom.width);
    }
    if (tili == kTiliFull && _tiliFullMark) {
        _tiliFullMark->setVisible(true);
    }
}

void MenuTopBar::show(bool shown) {
    if (_topBar) {
        _topBar->setVisible(shown);
    }
}
