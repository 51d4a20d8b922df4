// The endless mode's entry screen: the player's own record, the weekly top 30 in a table fed from the
// ranking client's last reply, the rules, and the start of a run with the day's price (the first run
// free, each further one 10 crystals more). Main thread.
#pragma once

#include <functional>

#include "2d/Layer.h"
#include "extensions/TableView.h"

namespace tessel {
class Label;
namespace ui {
class ImageView;
class Text;
class TextAtlas;
} // namespace ui
} // namespace tessel

class EndlessMainLayer;

/// The table's cells from the ranking reply's group of node 1001.
class RankTableDataSrc : public tessel::Node,
                         public tessel::extension::TableViewDataSource,
                         public tessel::extension::TableViewDelegate {
public:
    static constexpr int kCells = 30;
    static constexpr float kCellWidth = 530.0f;
    static constexpr float kCellHeight = 126.0f;
    static constexpr int kContentTag = 101;

    static RankTableDataSrc* create(EndlessMainLayer* owner);

    tessel::Size cellSizeForTable(tessel::extension::TableView*) override {
        return {kCellWidth, kCellHeight};
    }
    tessel::extension::TableViewCell* tableCellAtIndex(tessel::extension::TableView* table,
                                                       int64_t index) override;
    int64_t numberOfCellsInTableView(tessel::extension::TableView*) override { return kCells; }
    void tableCellTouched(tessel::extension::TableView*, tessel::extension::TableViewCell*) override {}
    void scrollViewDidScroll(tessel::extension::ScrollView*) override {}
    void scrollViewDidZoom(tessel::extension::ScrollView*) override {}

private:
    RankTableDataSrc() = default;
    EndlessMainLayer* _owner = nullptr;
};

class EndlessMainLayer : public tessel::Layer {
public:
    static constexpr const char* kLayout = "lyt/rankui_main.lyt";
    static constexpr const char* kCellLayout = "lyt/rankui_main_sub.lyt";
    static constexpr const char* kRulesLayout = "lyt/rankui_rule_layer.lyt";
    static constexpr const char* kRulesName = "endless_rules";
    static constexpr const char* kConnecting = "connecting...";
    static constexpr const char* kOffline = "offline: no ranking service";
    static constexpr int kDialogZOrder = 10;
    static constexpr int kCrystalsPerRun = 10;
    /// How many characters of a nickname a cell and the own record show.
    static constexpr int kNickLength = 12;

    /// The nickname dialog, its close control shown or hidden (the activities' code sets it).
    using NickDialogMaker = std::function<tessel::Node*(bool closable)>;
    static void setNickDialogMaker(NickDialogMaker maker);
    /// Starts an endless run on the battle map; false when none could start (the battle map sets it).
    static void setStartEndlessRun(std::function<bool()> start);

    static EndlessMainLayer* create();
    /// The screen, null when none.
    static EndlessMainLayer* getInstance();
    ~EndlessMainLayer() override;

    void onEnter() override;
    void refreshOwnInfo();
    void refreshTable();

    tessel::extension::TableView* table() const { return _table; }
    tessel::Label* connectingLabel() const { return _connectingLabel; }
    tessel::Node* layout() const { return _layout; }

    /// The sprite frame of a head id: "rank_head_<id>.png", head 0 for an id outside 0..5.
    static std::string headFrame(int headId);
    /// The nickname without invalid UTF-8 and hidden characters (controls, separators, direction marks
    /// and overrides: net/NickText.h), cut to kNickLength characters.
    static std::string shownNick(const std::string& nick);

private:
    EndlessMainLayer();
    bool init() override;
    void initButtons(tessel::Node* background);
    void close();
    void openNickDialog(bool closable);
    void openRules();
    void startRun();

    tessel::Node* _layout = nullptr;
    tessel::ui::TextAtlas* _floorsLabel = nullptr;
    tessel::ui::TextAtlas* _scoreLabel = nullptr;
    tessel::ui::TextAtlas* _rankLabel = nullptr;
    tessel::ui::Text* _nameText = nullptr;
    tessel::ui::ImageView* _headImage = nullptr;
    RankTableDataSrc* _dataSource = nullptr; // retained; released after the table is gone
    tessel::extension::TableView* _table = nullptr;
    tessel::Label* _connectingLabel = nullptr;
    tessel::Node* _costFree = nullptr;
    tessel::Node* _costPaid = nullptr;
};
