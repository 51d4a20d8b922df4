// What the renderer and its commands need of the scene graph's cameras and running scene, which live in
// a layer above the renderer. The scene graph installs one implementation at start-up; until it does,
// no camera counts as being visited.
#pragma once

#include "math/Rect.h"
#include "math/Vec2.h"

namespace tessel {

struct Mat4;
struct Vec3;

class RendererCameraHooks {
public:
    virtual ~RendererCameraHooks() = default;

    /// The visiting camera's depth of the transform's translation (Camera::getDepthInView): true and the
    /// depth in `outDepth`, or false when no camera is being visited.
    virtual bool getVisitingCameraDepth(const Mat4& transform, float* outDepth) const = 0;

    /// True when a scene is running and the camera being visited is that scene's default camera; false
    /// with no running scene, a user camera or no camera visiting.
    virtual bool isVisitingDefaultCamera() const = 0;

    /// The window point (points, origin bottom left) that the world point projects to with the visiting
    /// camera (Camera::projectGL). Only asked while isVisitingDefaultCamera() holds.
    virtual Vec2 projectWithVisitingCamera(const Vec3& worldPoint) const = 0;

    /// The director's visible rectangle: visible origin and visible size, in points.
    virtual Rect getVisibleRect() const = 0;

    /// The culling test's questions in one call, since it is asked once per moved node: when
    /// isVisitingDefaultCamera() holds, the projection of `worldPoint` (as projectWithVisitingCamera) in
    /// `outProjected`, the visible rectangle in `outVisible`, and true; otherwise false with both left
    /// alone. The default asks the three calls above in turn.
    virtual bool projectForCulling(const Vec3& worldPoint, Vec2* outProjected, Rect* outVisible) const {
        if (!isVisitingDefaultCamera()) {
            return false;
        }
        *outVisible = getVisibleRect();
        *outProjected = projectWithVisitingCamera(worldPoint);
        return true;
    }

    /// The director's visible rectangle in world space, while isVisitingDefaultCamera() holds and that
    /// camera's view-projection takes world x and y to the window by a scale and an offset each (no
    /// rotation, perspective or depth term): then culling tests world-space bounds against it without
    /// projecting anything. Null otherwise (the default), and culling projects through the camera.
    virtual const Rect* getVisibleRectInWorld() const { return nullptr; }

    /// Installs the hooks (not owned; null removes them). Main thread.
    static void install(RendererCameraHooks* hooks) { s_hooks = hooks; }
    /// The installed hooks, or null.
    static RendererCameraHooks* get() { return s_hooks; }

private:
    static inline RendererCameraHooks* s_hooks = nullptr;
};

} // namespace tessel
