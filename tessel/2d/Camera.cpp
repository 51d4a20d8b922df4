/*
 * Turns a scene node into a view of the scene: the node's world matrix is inverted into the view,
 * multiplied with the projection, and the result feeds projection, unprojection and culling. The
 * view, the view-projection, the world-space visible rectangle and the frustum are cached behind
 * dirty flags, and getViewMatrix is where a moved camera is noticed, so readers of the other
 * caches go through it first. Registration with a scene follows enter and exit. At the end, a
 * hooks object installed at start-up lets the renderer ask about the visiting camera without
 * including this class.
 */
#include "2d/Camera.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <new>
#include <vector>

#include "2d/CameraBackgroundBrush.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "math/AABB.h"
#include "math/MatrixMath.h"
#include "math/Quaternion.h"
#include "math/Vec4.h"
#include "renderer/FrameBuffer.h"
#include "renderer/RendererCameraHooks.h"

namespace tessel {

namespace {
constexpr float kDefaultFieldOfViewDegrees = 60.0f;
constexpr float kDefaultPerspectiveNear = 10.0f;
constexpr float kDefaultOrthographicNear = -1024.0f;
constexpr float kDefaultOrthographicFar = 1024.0f;
// Depth 0 sits in the middle of the 16-bit render-order range.
constexpr int kRenderOrderBase = 127 << 8;
constexpr float kDefaultBrushDepth = 1.0f;
} // namespace

namespace {
void applyDefaultViewport() {
    const Rect& viewport = Camera::getDefaultViewport();
    glViewport(static_cast<GLint>(viewport.origin.x), static_cast<GLint>(viewport.origin.y),
               static_cast<GLsizei>(viewport.size.width), static_cast<GLsizei>(viewport.size.height));
}
} // namespace

Camera* Camera::s_visitingCamera = nullptr;
Rect Camera::s_defaultViewport(0.0f, 0.0f, 1.0f, 1.0f);

void Camera::setDefaultViewport(float left, float bottom, float width, float height) {
    s_defaultViewport.setRect(left, bottom, width, height);
}

// The reference taken here is given up by the destructor or by setBackgroundBrush. A brush that
// could not be created leaves the pointer null, and clearBackground then draws nothing.
Camera::Camera() {
    _backgroundBrush = CameraBackgroundBrush::createDepthBrush(kDefaultBrushDepth);
    if (_backgroundBrush) {
        _backgroundBrush->retain();
    }
}

Camera::~Camera() {
    if (_backgroundBrush) {
        _backgroundBrush->release();
    }
    if (_frameBuffer) {
        _frameBuffer->release();
    }
}

Camera* Camera::create() {
    auto* camera = new (std::nothrow) Camera();
    if (!camera) {
        return nullptr;
    }
    camera->initDefault();
    camera->autorelease();
    // Replaces the constructor's -1. The camera has no scene yet, so no camera order is marked
    // dirty.
    camera->setDepth(0);
    return camera;
}

// Sets only the projection and its four parameters. The node keeps its initial position and
// rotation, so the caller places and aims the camera.
Camera* Camera::createPerspective(float fieldOfViewDegrees, float aspectRatio, float nearPlane,
                                  float farPlane) {
    auto* camera = new (std::nothrow) Camera();
    if (!camera) {
        return nullptr;
    }
    camera->_fieldOfView = fieldOfViewDegrees;
    camera->_aspectRatio = aspectRatio;
    camera->_nearPlane = nearPlane;
    camera->_farPlane = farPlane;
    Mat4::createPerspective(fieldOfViewDegrees, aspectRatio, nearPlane, farPlane, &camera->_projection);
    camera->markProjectionChanged();
    camera->autorelease();
    return camera;
}

// Marks what is derived from the projection. The view matrix is not among it, since it depends on
// the node's transform alone. Code that writes _projection has to call this, or the old products
// stay in use.
void Camera::markProjectionChanged() {
    _viewProjectionDirty = true;
    _visibleRectInWorldDirty = true;
    _frustumDirty = true;
}

bool Camera::initDefault() {
    Director* director = Director::getInstance();
    const Size& size = director->getWinSize();
    const float w = size.width;
    const float h = size.height;
    switch (director->getProjection()) {
    case Director::Projection::ThreeD: {
        const float zEye = director->getZEye();
        _fieldOfView = kDefaultFieldOfViewDegrees;
        _aspectRatio = w / h;
        _nearPlane = kDefaultPerspectiveNear;
        // The plane z = 0 lies zEye in front of the camera, so the view reaches half a window
        // height behind it: with h = 640, down to z = -320.
        _farPlane = zEye + h / 2.0f;
        Mat4::createPerspective(_fieldOfView, _aspectRatio, _nearPlane, _farPlane, &_projection);
        markProjectionChanged();
        // The position has to be set before lookAt, which computes the view direction from it.
        setPosition3D(Vec3(w / 2.0f, h / 2.0f, zEye));
        lookAt(Vec3(w / 2.0f, h / 2.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f));
        break;
    }
    case Director::Projection::TwoD:
        _zoomX = w;
        _zoomY = h;
        _nearPlane = kDefaultOrthographicNear;
        _farPlane = kDefaultOrthographicFar;
        Mat4::createOrthographicOffCenter(0.0f, w, 0.0f, h, _nearPlane, _farPlane, &_projection);
        markProjectionChanged();
        setPosition3D(Vec3(0.0f, 0.0f, 0.0f));
        setRotation3D(Vec3(0.0f, 0.0f, 0.0f));
        break;
    default:
        // A custom projection belongs to whoever chose it.
        break;
    }
    return true;
}

const Mat4& Camera::getViewMatrix() const {
    // Culling asks for the view once per moved node: walking to the root again is only needed once some
    // node's transform or parent has changed.
    if (_viewEpoch == getTransformEpoch()) {
        return _view;
    }
    const Mat4 world = getNodeToWorldTransform();
    // The epoch moves when any node changes, so a new epoch does not mean that this camera moved.
    // Comparing the matrices saves the inversion and keeps the derived caches valid when some
    // other node was the cause.
    if (!(world == _viewInv)) {
        _viewProjectionDirty = true;
        _visibleRectInWorldDirty = true;
        _frustumDirty = true;
        _viewInv = world;
        _view = world.getInversed();
    }
    // Recorded even when the matrix was equal, so that further calls in the same epoch return at
    // the first test.
    _viewEpoch = getTransformEpoch();
    return _view;
}

const Mat4& Camera::getViewProjectionMatrix() const {
    // Called for its side effect: it refreshes _view and may set the dirty flag tested next.
    // Testing the flag first would miss a camera that has just moved.
    getViewMatrix();
    if (_viewProjectionDirty) {
        _viewProjectionDirty = false;
        _viewProjection = _projection * _view;
    }
    return _viewProjection;
}

void Camera::lookAt(const Vec3& target, const Vec3& up) {
    const Vec3 upAxis = up.getNormalized();
    // The camera looks along its negative z axis, so z points from the target back to the camera.
    // The target must differ from the position, and the up direction must not be parallel to the
    // line of sight; otherwise a zero vector comes out of the subtraction or the cross product and
    // no rotation is defined.
    const Vec3 zAxis = (getPosition3D() - target).getNormalized();
    Vec3 xAxis;
    Vec3::cross(upAxis, zAxis, &xAxis);
    xAxis.normalize();
    Vec3 yAxis;
    Vec3::cross(zAxis, xAxis, &yAxis);
    yAxis.normalize();

    Mat4 rotation;
    // The axes become the columns of the matrix: m[0] to m[2] hold x, m[4] to m[6] y and m[8] to
    // m[10] z.
    rotation.m[0] = xAxis.x;
    rotation.m[1] = xAxis.y;
    rotation.m[2] = xAxis.z;
    rotation.m[3] = 0.0f;
    rotation.m[4] = yAxis.x;
    rotation.m[5] = yAxis.y;
    rotation.m[6] = yAxis.z;
    rotation.m[7] = 0.0f;
    rotation.m[8] = zAxis.x;
    rotation.m[9] = zAxis.y;
    rotation.m[10] = zAxis.z;
    rotation.m[11] = 0.0f;

    Quaternion quat;
    Quaternion::createFromRotationMatrix(rotation, &quat);
    quat.normalize();
    setRotationQuat(quat);
}

const Rect* Camera::updateVisibleRectInWorld() const {
    // Fetching the matrix comes before the flag test because it can itself mark the rectangle
    // dirty.
    const float* m = getViewProjectionMatrix().m;
    if (!_visibleRectInWorldDirty) {
        return _hasVisibleRectInWorld ? &_visibleRectInWorld : nullptr;
    }
    // Cleared before the checks below, so that a null answer is cached as well and is not worked
    // out again for each node that asks.
    _visibleRectInWorldDirty = false;
    // Window x depends on world x alone, window y on world y alone, and the clip w is constant: then
    // the visible rectangle maps back to an axis-aligned world rectangle, and a box meets one exactly when
    // it meets the other.
    _hasVisibleRectInWorld = m[1] == 0.0f && m[4] == 0.0f && m[8] == 0.0f && m[9] == 0.0f && m[3] == 0.0f &&
                             m[7] == 0.0f && m[11] == 0.0f && m[15] != 0.0f && m[0] != 0.0f && m[5] != 0.0f;
    if (!_hasVisibleRectInWorld) {
        return nullptr;
    }
    // The visible rectangle the culling hooks answer with, so that both tests agree on what is visible.
    const RendererCameraHooks* hooks = RendererCameraHooks::get();
    const Size window = Director::getInstance()->getWinSize();
    if (hooks == nullptr || !(window.width > 0.0f && window.height > 0.0f)) {
        _hasVisibleRectInWorld = false;
        return nullptr;
    }
    const Rect visible = hooks->getVisibleRect();
    const Vec2& origin = visible.origin;
    const Size& size = visible.size;
    // window = (clip / w + 1) / 2 * size: a scale and an offset per axis, undone at the rectangle's edges.
    const auto toWorld = [&](float windowValue, float scale, float offset, float windowSize) {
        // Solves the window formula for the world value. With the default 2D projection of a 960
        // wide window the scale is 2 / 960, the offset -1 and m[15] 1, so window x 480 gives (1 -
        // 1 + 1) / (2 / 960) = 480: world and window coordinates agree.
        return (windowValue / (0.5f * windowSize) - 1.0f - offset / m[15]) / (scale / m[15]);
    };
    float left = toWorld(origin.x, m[0], m[12], window.width);
    float right = toWorld(origin.x + size.width, m[0], m[12], window.width);
    float bottom = toWorld(origin.y, m[5], m[13], window.height);
    float top = toWorld(origin.y + size.height, m[5], m[13], window.height);
    // A mirroring scale turns the edges round.
    if (left > right) {
        std::swap(left, right);
    }
    if (bottom > top) {
        std::swap(bottom, top);
    }
    _visibleRectInWorld.setRect(left, bottom, right - left, top - bottom);
    return &_visibleRectInWorld;
}

Vec2 Camera::projectGL(const Vec3& worldPoint) const {
    return projectGL(worldPoint, Director::getInstance()->getWinSize());
}

Vec2 Camera::projectGL(const Vec3& worldPoint, const Size& size) const {
    const float point[4] = {worldPoint.x, worldPoint.y, worldPoint.z, 1.0f};
    float clip[4];
    MatrixMath::transformVec4(getViewProjectionMatrix().m, point, clip);
    // Dividing by the clip w gives -1 to 1 across the window, which is moved to 0 to 1 and then
    // scaled: a clip x of 0 lands at half the width.
    return Vec2((clip[0] / clip[3] + 1.0f) * 0.5f * size.width,
                (clip[1] / clip[3] + 1.0f) * 0.5f * size.height);
}

Vec3 Camera::unprojectGL(const Vec3& screenPoint) const {
    Vec3 world;
    unproject(Director::getInstance()->getWinSize(), &screenPoint, &world);
    return world;
}

void Camera::unproject(const Size& viewportSize, const Vec3* screenPoint, Vec3* outWorldPoint) const {
    // The inverse of the mapping in projectGL: in a size 960 wide, x = 480 becomes 0, and depths 0
    // and 1 become -1 and 1. Both sides of the size must be non-zero.
    Vec4 point(screenPoint->x / viewportSize.width * 2.0f - 1.0f,
               screenPoint->y / viewportSize.height * 2.0f - 1.0f, screenPoint->z * 2.0f - 1.0f, 1.0f);
    getViewProjectionMatrix().getInversed().transformVector(&point);
    if (point.w != 0.0f) {
        point.x /= point.w;
        point.y /= point.w;
        point.z /= point.w;
    }
    outWorldPoint->set(point.x, point.y, point.z);
}

bool Camera::isVisibleInFrustum(const AABB& box) {
    // The view matrix is brought up to date first: a moved camera marks the frustum dirty there.
    getViewProjectionMatrix();
    if (_frustumDirty) {
        _frustum.initFrustum(this);
        _frustumDirty = false;
    }
    return !_frustum.isOutOfFrustum(box);
}

float Camera::getDepthInView(const Mat4& transform) const {
    // The cached inverse of the same node-to-world matrix.
    const Mat4& view = getViewMatrix();
    // The third row of the view matrix applied to the translation, negated because points in front
    // have a negative view z. An unrotated camera at z = 100 sees a node at z = 0 at view z -100,
    // so the result is 100.
    return -(view.m[2] * transform.m[12] + view.m[6] * transform.m[13] + view.m[10] * transform.m[14] +
             view.m[14]);
}

void Camera::setDepth(int8_t depth) {
    if (_depth == depth) {
        return;
    }
    _depth = depth;
    if (_scene) {
        _scene->setCameraOrderDirty();
    }
}

int Camera::getRenderOrder() const {
    // Depth 0 gives 32512 and depth -1 gives 32511; the whole int8_t range stays positive.
    return kRenderOrderBase + _depth;
}

// Leaves the old scene before joining the new one, so the camera is never listed in two scenes
// through this method. Erasing keeps the remaining cameras in order, so only joining marks the
// order dirty. The scene pointer is not retained.
void Camera::setScene(Scene* scene) {
    if (_scene == scene) {
        return;
    }
    if (_scene) {
        std::vector<Camera*>& cameras = _scene->getCameraList();
        auto found = std::find(cameras.begin(), cameras.end(), this);
        if (found != cameras.end()) {
            cameras.erase(found);
        }
        _scene = nullptr;
    }
    if (scene) {
        _scene = scene;
        std::vector<Camera*>& cameras = scene->getCameraList();
        if (std::find(cameras.begin(), cameras.end(), this) == cameras.end()) {
            cameras.push_back(this);
            scene->setCameraOrderDirty();
        }
    }
}

void Camera::onEnter() {
    // A scene assigned through setScene beforehand is kept, even when it is not the one above.
    if (!_scene) {
        if (Scene* scene = getScene()) {
            setScene(scene);
        }
    }
    Node::onEnter();
}

void Camera::onExit() {
    setScene(nullptr);
    Node::onExit();
}

void Camera::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // Copied before the base visit, so that nodes drawn during it already read the value for this
    // visit.
    _viewProjectionUpdated = _transformUpdated;
    Node::visit(renderer, parentTransform, parentFlags);
}

void Camera::apply() {
    // The director's visible rectangle may have changed since the last frame.
    _visibleRectInWorldDirty = true;
    applyFrameBuffer();
    applyViewport();
}

void Camera::applyFrameBuffer() {
    if (_frameBuffer) {
        _frameBuffer->applyFBO();
    } else {
        experimental::FrameBuffer::applyDefaultFBO();
    }
}

void Camera::applyViewport() {
    // A frame buffer object that stands for the default one is drawn through the window's
    // viewport, like having none.
    if (_frameBuffer && !_frameBuffer->isDefaultFBO()) {
        glViewport(0, 0, _frameBuffer->getWidth(), _frameBuffer->getHeight());
        return;
    }
    applyDefaultViewport();
}

void Camera::restore() {
    if (!_frameBuffer) {
        return;
    }
    experimental::FrameBuffer::applyDefaultFBO();
    applyDefaultViewport();
}

// Retaining the new object before releasing the old one matters when both are the same: the other
// order could destroy it while it is still being set. setBackgroundBrush keeps the same order.
void Camera::setFrameBufferObject(experimental::FrameBuffer* frameBuffer) {
    if (frameBuffer) {
        frameBuffer->retain();
    }
    if (_frameBuffer) {
        _frameBuffer->release();
    }
    _frameBuffer = frameBuffer;
}

void Camera::clearBackground() {
    if (_backgroundBrush) {
        _backgroundBrush->drawBackground(this);
    }
}

void Camera::setBackgroundBrush(CameraBackgroundBrush* brush) {
    if (brush) {
        brush->retain();
    }
    if (_backgroundBrush) {
        _backgroundBrush->release();
    }
    _backgroundBrush = brush;
}

namespace {

// What the renderer asks of the cameras: installed while the program starts, since this file is linked
// into every program that has a scene.
class SceneGraphCameraHooks : public RendererCameraHooks {
public:
    // Returns false without a visiting camera and leaves outDepth unwritten, so callers must check
    // the result.
    bool getVisitingCameraDepth(const Mat4& transform, float* outDepth) const override {
        const Camera* camera = Camera::getVisitingCamera();
        if (!camera) {
            return false;
        }
        *outDepth = camera->getDepthInView(transform);
        return true;
    }
    bool isVisitingDefaultCamera() const override {
        const Scene* scene = Director::getInstance()->getRunningScene();
        const Camera* camera = Camera::getVisitingCamera();
        return scene && camera && camera == scene->getDefaultCamera();
    }
    Vec2 projectWithVisitingCamera(const Vec3& worldPoint) const override {
        const Camera* camera = Camera::getVisitingCamera();
        // Without a visiting camera the answer is the zero vector, which a point projecting to the
        // bottom left corner gives too.
        return camera ? camera->projectGL(worldPoint) : Vec2::ZERO;
    }
    // Camera::updateVisibleRectInWorld reads this rectangle through the hooks, and
    // projectForCulling builds its own from the same director values; change them together, or the
    // two culling tests disagree.
    Rect getVisibleRect() const override {
        Director* director = Director::getInstance();
        const Vec2 origin = director->getVisibleOrigin();
        const Size size = director->getVisibleSize();
        return Rect(origin.x, origin.y, size.width, size.height);
    }
    const Rect* getVisibleRectInWorld() const override {
        const Scene* scene = Director::getInstance()->getRunningScene();
        const Camera* camera = Camera::getVisitingCamera();
        if (!scene || !camera || camera != scene->getDefaultCamera()) {
            return nullptr;
        }
        return camera->getVisibleRectInWorld();
    }
    // Both outputs are written only when the result is true, which takes a running scene whose
    // default camera is the one visiting.
    bool projectForCulling(const Vec3& worldPoint, Vec2* outProjected, Rect* outVisible) const override {
        Director* director = Director::getInstance();
        const Scene* scene = director->getRunningScene();
        const Camera* camera = Camera::getVisitingCamera();
        if (!scene || !camera || camera != scene->getDefaultCamera()) {
            return false;
        }
        const Vec2 origin = director->getVisibleOrigin();
        const Size size = director->getVisibleSize();
        *outVisible = Rect(origin.x, origin.y, size.width, size.height);
        *outProjected = camera->projectGL(worldPoint, director->getWinSize());
        return true;
    }
};

SceneGraphCameraHooks s_cameraHooks;
// The comma expression runs install during static initialisation and yields true for the constant.
// Objects in one file are initialised in the order of their definitions, so the hooks object has
// to stay above this line.
const bool s_cameraHooksInstalled = (RendererCameraHooks::install(&s_cameraHooks), true);

} // namespace

} // namespace tessel
