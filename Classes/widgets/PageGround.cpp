/*
 * Makes one picture as large as the visible area. The top right corner's coordinates serve
 * directly as width and height, because the lower left corner is placed at zero.
 */
#include "widgets/PageGround.h"

#include "base/Log.h"
#include "ui/ImageView.h"
#include "widgets/ScreenAnchors.h"

using namespace tessel;

ui::ImageView* PageGround::create() {
    ui::ImageView* ground = ui::ImageView::create(kPicture);
    if (!ground) {
        log("page ground: no picture %s", kPicture);
        return nullptr;
    }
    const Vec2 corner = ScreenAnchors::rightTop();
    ground->setScale9Enabled(true);
    ground->setContentSize(Size(corner.x, corner.y));
    ground->setAnchorPoint(Vec2::ZERO);
    ground->setPositionXY(0.0f, 0.0f);
    ground->setName("ground");
    return ground;
}
