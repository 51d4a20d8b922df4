/*
 * Shows the story lines unlocked so far, grouped into chapters, and brings the newest into view.
 * The story index becomes a line number through the thresholds, and showUnlocked() turns that line
 * into a chapter and a place within it. The layout is fitted to the screen before that, because
 * the scroll jump depends on the fitted height. The save remembers which line was last shown, so
 * the fade plays only when the line differs from it. Parts that the layout lacks are skipped one
 * by one.
 */
#include "scenes/StoryInfoLayer.h"

#include <new>
#include <string>

#include "2d/ActionEase.h"
#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Log.h"
#include "base/TextJoin.h"
#include "data/UserData.h"
#include "ground/GameMenu.h"
#include "level/StoryMgr.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/ScrollView.h"
#include "ui/Text.h"
#include "widgets/GameLayoutLoader.h"
#include "widgets/LayoutChild.h"
#include "widgets/PageGround.h"
#include "widgets/ScreenAnchors.h"

namespace {

// The story index past which each line opens.
constexpr int kThresholds[StoryInfoLayer::kLines] = {1, 4, 8, 10, 13, 16, 18, 21, 24, 26, 30};
// How many lines each chapter holds, two at most because an item has two texts. The sum has to
// stay kLines: 2+2+2+1+1+2+1 = 11.
constexpr int kChapterLines[StoryInfoLayer::kChapters] = {2, 2, 2, 1, 1, 2, 1};
constexpr float kDesignHeight = 960.0f;
constexpr float kStartDrop = 100.0f;
constexpr float kSlideSeconds = 0.3f;
constexpr float kFadeDelaySeconds = 1.0f;
constexpr float kFadeSeconds = 1.5f;
constexpr float kTextSize = 21.0f;

void resize(tessel::Node* node, float width, float height) {
    if (node) {
        node->setContentSize(tessel::Size(width, height));
    }
}

void raise(tessel::Node* node, float by) {
    if (node) {
        node->setPositionY(node->getPositionY() + by);
    }
}

void setTextSize(tessel::Node* root, const std::string& path) {
    if (auto* text = findLayoutChild<tessel::ui::Text>(root, path)) {
        text->setFontSize(kTextSize);
    }
}

} // namespace

StoryInfoLayer* StoryInfoLayer::create() {
    auto* layer = new (std::nothrow) StoryInfoLayer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// Line k opens once the index is past threshold k, so the first threshold not yet passed names the
// line after the last open one. Index 1 gives -1, index 5 stops at the 8 and gives 1, index 31
// passes all and gives 10. The thresholds have to rise for this to hold.
int StoryInfoLayer::unlockedIndexFor(int storyIdx) {
    for (int k = 0; k < kLines; ++k) {
        if (storyIdx <= kThresholds[k]) {
            return k - 1;
        }
    }
    return kLines - 1;
}

int StoryInfoLayer::getUnlockedIndex() {
    return unlockedIndexFor(StoryMgr::getInstance()->getStoryIdx());
}

bool StoryInfoLayer::init() {
    if (!Layer::init()) {
        return false;
    }
    _newestLine = nullptr;
    // The screen is modal: every touch is its own.
    auto* listener = tessel::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](tessel::Touch*, tessel::Event*) { return true; };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);

    _root = createLayoutNode(kLayout);
    if (!_root) {
        tessel::log("story info: '%s' could not be read; the screen is empty", kLayout);
        return true;
    }
    addChild(_root);
    const float top = ScreenAnchors::top().y;
    // The screen covers the view: its panel's rounded corners stand on the pages' ground, not on the map.
    if (tessel::ui::ImageView* ground = PageGround::create()) {
        _root->addChildWithZ(ground, -1);
    }
    // The page starts below the view and slides up into place: at a top of 1136 it begins at
    // -1036.
    _root->setPositionXY(0.0f, kStartDrop - top);
    _root->runAction(
        tessel::EaseSineOut::create(tessel::MoveTo::create(kSlideSeconds, tessel::Vec2(0.0f, 0.0f))));
    // Has to come before showUnlocked(), which works out the scroll percentage from the height set
    // here.
    fitToScreen();
    for (int n = 0; n < kChapters; ++n) {
        const std::string path = tessel::joinText("main_sub_bg_2/scroll/item_", n);
        _chapters[size_t(n)] = findLayoutNode(_root, path);
        if (_chapters[size_t(n)]) {
            // Each chapter starts hidden, and showUnlocked() brings back those reached; with no
            // line unlocked, none shows.
            _chapters[size_t(n)]->setVisible(false);
            setTextSize(_root, path + "/content_0");
            setTextSize(_root, path + "/content_1");
        }
    }
    const int line = getUnlockedIndex();
    if (line >= 0) {
        showUnlocked(line);
    }
    return true;
}

// Spreads the height beyond 960 over the layout. raise() adds to the present position, so this may
// run only once per layout; a second call would lift the parts again.
void StoryInfoLayer::fitToScreen() {
    const float top = ScreenAnchors::top().y;
    const float extra = top - kDesignHeight;
    tessel::Node* background = findLayoutNode(_root, "main_bg");
    resize(background, 640.0f, top);
    raise(findLayoutNode(_root, "main_bg/title_bg"), extra);
    if (auto* close = findLayoutChild<tessel::ui::Button>(_root, "main_bg/bt_close")) {
        raise(close, extra);
        close->addTouchEventListener([this](tessel::Ref*, tessel::ui::Widget::TouchEventType type) {
            if (type == tessel::ui::Widget::TouchEventType::ENDED) {
                this->close();
            }
        });
    }
    tessel::Node* panel = findLayoutNode(_root, "main_sub_bg_2");
    resize(panel, 580.0f, extra + 800.0f);
    // The panel grows by the whole surplus but rises by half of it, so at a top of 1136 it is 176
    // taller and 88 higher.
    raise(panel, extra / 2.0f);
    resize(findLayoutNode(_root, "main_sub_bg_2/scroll"), 512.0f, extra + 693.0f);
    setTextSize(_root, "main_sub_bg_2/Text_1");
}

void StoryInfoLayer::showUnlocked(int line) {
    int chapter = 0;
    int place = line;
    while (chapter < kChapters - 1 && place >= kChapterLines[chapter]) {
        place -= kChapterLines[chapter];
        ++chapter;
    }
    for (int n = 0; n <= chapter; ++n) {
        if (_chapters[size_t(n)]) {
            _chapters[size_t(n)]->setVisible(true);
        }
    }
    const std::string path = tessel::joinText("main_sub_bg_2/scroll/item_", chapter);
    auto* first = findLayoutChild<tessel::ui::Text>(_root, path + "/content_0");
    auto* second = findLayoutChild<tessel::ui::Text>(_root, path + "/content_1");
    // A chapter just entered has only its first text open, so the second is hidden; chapters
    // before it keep both as laid out.
    if (place == 1) {
        if (second) {
            second->setVisible(true);
        }
        _newestLine = second;
    } else {
        _newestLine = first;
        if (second) {
            second->setVisible(false);
        }
    }
    if (auto* scroll = findLayoutChild<tessel::ui::ScrollView>(_root, "main_sub_bg_2/scroll")) {
        tessel::Node* shown = _chapters[size_t(chapter)];
        const float inner = scroll->getInnerContainerSize().height;
        const float height = scroll->getContentSize().height;
        // Maps the chapter's height to a scroll percentage. With an inner height of 2000 and a
        // view of 800 the span is 1600, so a chapter at 400 gives 75 percent and one at 1600 gives
        // 0. A span of zero or less would break the division and skips the jump.
        const float span = inner - height / 2.0f;
        if (shown && span > 0.0f) {
            scroll->jumpToPercentVertical((1.0f - shown->getPositionY() / span) * 100.0f);
        }
    }
    SaveRecord& record = UserData::getInstance()->current();
    // The line is saved as shown when the fade is started, not when it ends, so closing the screen
    // during the delay still counts as seen. The menu's mark for news goes out at the same moment.
    if (_newestLine && record.showStoryTextIdx != line) {
        _newestLine->setOpacity(0);
        _newestLine->runAction(tessel::Sequence::create(tessel::DelayTime::create(kFadeDelaySeconds),
                                                        tessel::FadeIn::create(kFadeSeconds)));
        record.showStoryTextIdx = line;
        UserData::getInstance()->saveAll(true);
        GameMenu* menu = GameMenu::current();
        tessel::Node* side = menu ? menu->getSideMenuLeft() : nullptr;
        if (tessel::Node* point = side ? side->getChildByName("hongdianleft") : nullptr) {
            point->setVisible(false);
        }
    }
}

void StoryInfoLayer::close() {
    if (GameMenu* menu = GameMenu::current()) {
        // The menu is told while this layer is still attached; the removal comes last because it
        // may free the layer.
        menu->checkPopLayers();
    }
    removeFromParent();
}
