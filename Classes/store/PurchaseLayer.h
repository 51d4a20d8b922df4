// The start of every purchase. Immediate mode shows nothing and buys 0.01 s after it is made; dialog
// mode first shows the first-gift offer or the revive offer of a lost fight (a ten-second countdown).
// While it exists it swallows every touch. After the payment, onBuySuccess carries out what the goods id
// does beyond its catalogue contents and tells the opener. One at a time: create answers null while one
// is open. Removed 0.1 s after it ends; the instance is cleared at once. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "2d/Layer.h"

namespace tessel {
namespace ui {
class Button;
}
} // namespace tessel

class PurchaseLayer : public tessel::LayerColor {
public:
    static constexpr int kCountdownTag = 999;
    static constexpr int kFirstGiftFreeSlots = 6;
    static constexpr const char* kFirstGiftLayout = "storeassets/firstbuygiift.lyt";
    static constexpr const char* kRebornLayout = "storeassets/reborn_0.lyt";
    static constexpr const char* kRebornArmatureFile = "storeassets/uirenwu.ExportJson";
    static constexpr const char* kGiftArmatureFile = "effect/libao.ExportJson";
    static constexpr const char* kPaySheet = "storeassets/storepayui.plist";

    /// Who hears that a revive offer ended (true: bought); by default the party of the fight.
    using RebornAnswer = std::function<void(bool bought)>;
    static void setRebornAnswer(RebornAnswer answer);

    /// Null (logged) while another purchase is open, or when init fails. The caller adds the layer.
    static PurchaseLayer* create(const std::string& itemid, const std::string& caption, tessel::Node* opener,
                                 bool immediate);
    static PurchaseLayer* getInstance() { return s_instance; }
    static bool isRebornGoods(const std::string& itemid);

    ~PurchaseLayer() override;
    using tessel::LayerColor::init;
    bool init(const std::string& itemid, const std::string& caption, tessel::Node* opener, bool immediate);

    virtual const std::string& getItemId() const { return _itemid; }
    virtual const std::string& getTitle() const { return _caption; }

    void startBuy();
    void doBuy();
    void onBuyClicked();
    void onCancelClicked();
    /// Ends without a purchase: a revive offer's fight and an item-shop opener hear "not bought".
    void close();
    /// Ends after a refused payment; tells the same as close.
    void dismiss();
    void onBuySuccess(const std::string& itemid);
    void removeSelf();

    tessel::Node* dialogRoot() const { return _dialog; }
    tessel::ui::Button* buyButton() const { return _buyButton; }
    tessel::ui::Button* cancelButton() const { return _cancelButton; }
    tessel::Node* opener() const { return _opener; }

private:
    PurchaseLayer() = default;
    void showDialog(const std::string& itemid);
    void showFirstGift(float top);
    void showRebornOffer(float top);
    void tellNotBought();
    void finish();
    void grantWeaponGift(int weaponSlot);
    void grantFirstGift();
    void grantDayGift();
    void addPopup(tessel::Node* popup);

    static PurchaseLayer* s_instance;
    std::string _itemid;
    std::string _caption;
    tessel::Node* _opener = nullptr; // retained
    tessel::Node* _dialog = nullptr;
    tessel::ui::Button* _buyButton = nullptr;
    tessel::ui::Button* _cancelButton = nullptr;
    std::map<std::string, int> _countdowns;
    bool _ended = false;
};
