/*
 * Draws a node tree once per visible camera and gives physics and navigation a place in the frame.
 * render walks the cameras in render order; for each it loads the projection, visits the whole
 * tree and flushes the renderer before the next begins. Physics and navigation objects are reached
 * through slots that pair a retained object with its hook, so stepping and debug drawing need just
 * the hook interface. The visiting camera is shared static state, set during the walk and null
 * again after it.
 */
#include "2d/Scene.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "2d/Camera.h"
#include "2d/SceneFrameHook.h"
#include "base/Director.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/MainThread.h"
#include "renderer/Renderer.h"

namespace tessel {

Scene::Scene() {
    _ignoreAnchorPointForPosition = true;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _cameraOrderDirty = true;

    _defaultCamera = Camera::create();
    if (_defaultCamera) {
        // An ordinary child: it registers itself with the scene when the scene enters.
        addChild(_defaultCamera);
    }

    _projectionChangedListener = _eventDispatcher->addCustomEventListener(
        Director::kEventProjectionChanged, [this](EventCustom* event) { onProjectionChanged(event); });
    // The scene keeps its own reference so that the destructor can still name the listener when
    // removing it. The callback captures this scene and must not outlive it.
    TS_SAFE_RETAIN(_projectionChangedListener);

    Camera::setVisitingCamera(nullptr);
}

Scene* Scene::create() {
    auto* scene = new (std::nothrow) Scene();
    if (scene && scene->init()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

Scene::~Scene() {
    // Emptying the slot drops the reference it held; the plain pointer beside it is then just
    // nulled, with no release of its own.
    setFrameHook(_navMeshSlot, nullptr, nullptr);
    _navMesh = nullptr;
    TS_SAFE_RELEASE_NULL(_navMeshDebugCamera);
    setFrameHook(_physics3DSlot, nullptr, nullptr);
    _physics3DWorld = nullptr;
    TS_SAFE_RELEASE_NULL(_physics3DDebugCamera);
    if (_projectionChangedListener) {
        // The node's own dispatcher is the director's; asking the director here could make a new one
        // while the old one is being torn down.
        if (_eventDispatcher) {
            _eventDispatcher->removeEventListener(_projectionChangedListener);
        }
        _projectionChangedListener->release();
        _projectionChangedListener = nullptr;
    }
}

bool Scene::init() {
    setContentSize(_director->getWinSize());
    return true;
}

std::string Scene::getDescription() const {
    char text[64];
    // The longest result, with tag -2147483648, is 27 characters and fits the buffer.
    std::snprintf(text, sizeof(text), "<Scene | tag = %d>", _tag);
    return text;
}

void Scene::removeAllChildren() {
    // The extra reference carries the default camera through the removal. It is then added back,
    // so the scene can still be rendered, and the child list holds it again.
    Camera* camera = _defaultCamera;
    TS_SAFE_RETAIN(camera);
    Node::removeAllChildren();
    if (camera) {
        addChild(camera);
        camera->release();
    }
}

bool Scene::compareCameraDepth(const Camera* a, const Camera* b) {
    return a->getRenderOrder() < b->getRenderOrder();
}

const std::vector<Camera*>& Scene::getCameras() {
    if (_cameraOrderDirty) {
        // Lower render orders come first, and the stable sort leaves equal ones in their existing
        // order: orders 1, 0, 1 become 0, then the two 1s as they stood. Sorting waits for the
        // dirty flag, so code that changes the list or an order has to set it.
        std::stable_sort(_cameras.begin(), _cameras.end(), compareCameraDepth);
        _cameraOrderDirty = false;
    }
    return _cameras;
}

void Scene::onProjectionChanged(EventCustom*) {
    if (_defaultCamera) {
        _defaultCamera->initDefault();
    }
}

// The physics hook steps before the navigation hook, both with the same dt; an empty slot is
// passed over.
void Scene::stepPhysicsAndNavigation(float dt) {
    if (_physics3DSlot.hook) {
        _physics3DSlot.hook->stepFrame(dt);
    }
    if (_navMeshSlot.hook) {
        _navMeshSlot.hook->stepFrame(dt);
    }
}

void Scene::setFrameHook(FrameHookSlot& slot, Ref* object, SceneFrameHook* hook) {
    // Retaining before releasing keeps an object alive when it is set again into the slot that
    // already holds it. A null object also clears the hook, so a hook is not left without its
    // owner.
    TS_SAFE_RETAIN(object);
    TS_SAFE_RELEASE(slot.object);
    slot.object = object;
    slot.hook = object ? hook : nullptr;
}

void Scene::setNavMeshDebugCamera(Camera* camera) {
    if (camera == _navMeshDebugCamera) {
        return;
    }
    TS_SAFE_RETAIN(camera);
    TS_SAFE_RELEASE(_navMeshDebugCamera);
    _navMeshDebugCamera = camera;
}

void Scene::setPhysics3DDebugCamera(Camera* camera) {
    // The same camera may be passed again, since the retain comes before the release.
    TS_SAFE_RETAIN(camera);
    TS_SAFE_RELEASE(_physics3DDebugCamera);
    _physics3DDebugCamera = camera;
}

void Scene::render(Renderer* renderer) {
    TS_ASSERT_MAIN_THREAD();
    const Mat4 transform = getNodeToParentTransform();
    const std::vector<Camera*>& cameras = getCameras();
    Camera* lastDefaultCamera = nullptr;
    // Indices: a camera entering or leaving during a visit must not invalidate the walk.
    for (size_t i = 0; i < cameras.size(); ++i) {
        Camera* camera = cameras[i];
        if (!camera->isVisible()) {
            continue;
        }
        // Remembers the last visible camera with the default flag, as the fallback for the physics
        // debug drawing below.
        if (camera->getCameraFlag() == Camera::kDefaultCameraFlag) {
            lastDefaultCamera = camera;
        }
        Camera::setVisitingCamera(camera);
        _director->pushMatrix(MatrixStackType::Projection);
        _director->loadMatrix(MatrixStackType::Projection, camera->getViewProjectionMatrix());
        camera->apply();
        camera->clearBackground();
        visit(renderer, transform, 0);
        // Without a navigation debug camera this matches nothing and no navigation debug drawing
        // happens; there is no fallback as there is for physics.
        if (_navMeshSlot.hook && camera == _navMeshDebugCamera) {
            _navMeshSlot.hook->drawFrameDebug(renderer);
        }
        // Each camera's commands are drawn over what the earlier cameras left.
        renderer->render();
        camera->restore();
        _director->popMatrix(MatrixStackType::Projection);
    }
    Camera::setVisitingCamera(nullptr);

    if (_physics3DSlot.hook && _physics3DSlot.hook->isFrameDebugDrawEnabled()) {
        // Drawn once after all cameras, hence on top of them, and with its own flush because the
        // loop's last one has already run. With neither a debug camera nor a visible default one,
        // it is left out.
        Camera* camera = _physics3DDebugCamera ? _physics3DDebugCamera : lastDefaultCamera;
        if (camera) {
            _director->pushMatrix(MatrixStackType::Projection);
            _director->loadMatrix(MatrixStackType::Projection, camera->getViewProjectionMatrix());
            _physics3DSlot.hook->drawFrameDebug(renderer);
            renderer->render();
            _director->popMatrix(MatrixStackType::Projection);
        }
    }
}

} // namespace tessel
