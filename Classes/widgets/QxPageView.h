// A page view whose touch paging its owner can switch off: then it claims no touch, so it neither
// scrolls nor hides the touch from what lies behind it.
#pragma once

#include "ui/PageView.h"

namespace qxui {

class QxPageView : public tessel::ui::PageView {
public:
    /// A page view with paging on; null when init fails.
    static QxPageView* create();

    bool init() override;
    /// False while paging is off; the page view's own handling otherwise.
    bool onTouchBegan(tessel::Touch* touch, tessel::Event* event) override;

    /// Set by the owner after creation (the main menu and the character page turn it off).
    void setPagingEnabled(bool enabled) { _pagingEnabled = enabled; }
    bool isPagingEnabled() const { return _pagingEnabled; }

protected:
    QxPageView() = default;

private:
    bool _pagingEnabled = true;
};

} // namespace qxui
