/*
 * Draws a sprite only while its projected box can touch the visible rectangle. For the running
 * scene's default camera, draw calls isInVisibleArea when the transform or the camera changed and
 * otherwise reuses _insideBounds from an earlier frame; for another camera it asks the renderer
 * each time. The test projects the node's centre and corners to window points with one combined
 * matrix.
 */
#include "widgets/QxSprite.h"

#include <algorithm>
#include <new>

#include "2d/Camera.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "base/Log.h"
#include "math/Mat4.h"
#include "renderer/Renderer.h"

using tessel::Camera;
using tessel::Director;
using tessel::Mat4;
using tessel::Size;

namespace qxui {

namespace {

// A point of the node's plane (z 0) through the model-view and the camera's view-projection, in window
// points, as Camera::projectGL computes it.
struct Projector {
    float m[16]; // view-projection x model-view, column-major
    float width, height;

    // The z column of the matrix is left out because z is 0. Dividing by cw applies perspective
    // and gives -1..1 across the window, which is then mapped to 0..width: a quotient of 0 in a
    // window 960 wide gives x 480.
    tessel::Vec2 at(float x, float y) const {
        const float cx = m[0] * x + m[4] * y + m[12];
        const float cy = m[1] * x + m[5] * y + m[13];
        const float cw = m[3] * x + m[7] * y + m[15];
        return tessel::Vec2((cx / cw + 1.0f) * 0.5f * width, (cy / cw + 1.0f) * 0.5f * height);
    }
};

} // namespace

QxSprite* QxSprite::create(const std::string& name, bool isFrame) {
    auto* sprite = new (std::nothrow) QxSprite();
    if (sprite == nullptr) {
        return nullptr;
    }
    const bool made = isFrame ? sprite->initWithSpriteFrameName(name) : sprite->initWithFile(name);
    if (!made) {
        tessel::log("qxsprite: no %s '%s'; an empty sprite stands in",
                    isFrame ? "sprite frame" : "image file", name.c_str());
        // The failed load is followed by a plain init, so the caller gets a usable node with no
        // picture.
        sprite->init();
    }
    sprite->autorelease();
    return sprite;
}

QxSprite* QxSprite::createForReader() {
    auto* sprite = new (std::nothrow) QxSprite();
    if (sprite == nullptr || !sprite->init()) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

void QxSprite::draw(tessel::Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (_texture == nullptr || _batchNode != nullptr) {
        return;
    }
    const Camera* camera = Camera::getVisitingCamera();
    const tessel::Scene* scene = _director->getRunningScene();
    if (camera == nullptr || scene == nullptr || camera != scene->getDefaultCamera()) {
        // This answer is worked out on every draw, since the stored one is only kept up to date
        // for the default camera.
        _insideBounds = renderer->checkVisibility(transform, _contentSize);
    } else if ((flags & FLAGS_TRANSFORM_DIRTY) != 0 || camera->isViewProjectionUpdated()) {
        // Both triggers are needed: a camera that scrolls over a still sprite leaves the transform
        // clean, and the old answer would then hide or show the sprite wrongly.
        _insideBounds = isInVisibleArea(transform, _contentSize);
    }
    if (_insideBounds) {
        queueTriangles(renderer, transform, flags);
    }
}

bool QxSprite::isInVisibleArea(const Mat4& transform, const Size& size) {
    Director* director = Director::getInstance();
    const tessel::Scene* scene = director->getRunningScene();
    const Camera* camera = Camera::getVisitingCamera();
    if (scene == nullptr || camera == nullptr || camera != scene->getDefaultCamera()) {
        // Without the default camera the projection below does not apply, so the node counts as
        // visible rather than being dropped.
        return true;
    }
    const tessel::Vec2 origin = director->getVisibleOrigin();
    const Size visible = director->getVisibleSize();
    const Size window = director->getWinSize();

    Projector projector;
    // The transform stands on the right so that it acts first: node to eye space, then eye to clip
    // space.
    const Mat4 combined = camera->getViewProjectionMatrix() * transform;
    std::copy(std::begin(combined.m), std::end(combined.m), std::begin(projector.m));
    // The projection covers the whole window, so its size is the scale here; the visible
    // rectangle, which may be smaller and offset, only enters the final comparison.
    projector.width = window.width;
    projector.height = window.height;

    const float w = size.width;
    const float h = size.height;
    const tessel::Vec2 centre = projector.at(w / 2.0f, h / 2.0f);
    const tessel::Vec2 corners[4] = {projector.at(0, 0), projector.at(w, 0), projector.at(0, h),
                                     projector.at(w, h)};
    // All four corners count because rotation or perspective can make any of them the outermost. A
    // 100 x 100 node turned by 45 degrees spans about 141 points, so its half width is about 71.
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const tessel::Vec2& corner : corners) {
        minX = std::min(minX, corner.x);
        maxX = std::max(maxX, corner.x);
        minY = std::min(minY, corner.y);
        maxY = std::max(maxY, corner.y);
    }
    const float halfWidth = (maxX - minX) / 2.0f;
    const float halfHeight = (maxY - minY) / 2.0f;
    // With origin x 0, visible width 960 and a projected width of 100, the centre may lie from -50
    // to 1010.
    return centre.x >= origin.x - halfWidth && centre.x <= origin.x + visible.width + halfWidth &&
           centre.y >= origin.y - halfHeight && centre.y <= origin.y + visible.height + halfHeight;
}

} // namespace qxui
