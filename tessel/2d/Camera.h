// A node that looks at its scene: a projection, a view matrix from its own place in the tree, a 16-bit
// flag that picks the nodes it draws, a depth that orders it among the scene's cameras, the brush that
// clears its background, and the frame buffer it draws into (the window's unless one is given).
#pragma once

#include <cstdint>

#include "2d/Frustum.h"
#include "2d/Node.h"
#include "math/Mat4.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"
#include "math/Vec3.h"

namespace tessel {

struct AABB;
class CameraBackgroundBrush;
class Renderer;
class Scene;
namespace experimental {
class FrameBuffer;
} // namespace experimental

class Camera : public Node {
public:
    /// The flag of the default camera: nodes' camera masks start at it.
    static constexpr uint16_t kDefaultCameraFlag = 1;

    /// A camera set up for the director's projection (initDefault) with depth 0, autoreleased.
    static Camera* create();

    /// A camera with a perspective projection (field of view in degrees), autoreleased. Its depth stays
    /// -1, so it renders before the default camera unless changed.
    static Camera* createPerspective(float fieldOfViewDegrees, float aspectRatio, float nearPlane,
                                     float farPlane);

    /// The camera the scene is being drawn for or a touch is being dispatched through; null otherwise.
    /// Main thread.
    static Camera* getVisitingCamera() { return s_visitingCamera; }
    static void setVisitingCamera(Camera* camera) { s_visitingCamera = camera; }

    /// The viewport every camera draws through, in pixels (x, y from the bottom left, width, height);
    /// (0, 0, 1, 1) until the GL view sets it.
    static const Rect& getDefaultViewport() { return s_defaultViewport; }
    static void setDefaultViewport(float left, float bottom, float width, float height);

    /// Releases the background brush and the frame buffer.
    ~Camera() override;

    /// Sets the projection up for the director's current one: 3D gives the 60-degree perspective with
    /// the camera at (w / 2, h / 2, zEye) looking at the window's centre; 2D gives the orthographic
    /// projection of the window with the camera at the origin; custom changes nothing. Returns true.
    bool initDefault();

    /// The world-to-camera matrix; recomputed (and the view-projection and frustum marked dirty) when
    /// the camera's node-to-world matrix has changed.
    const Mat4& getViewMatrix() const;
    /// The projection of the last set-up.
    const Mat4& getProjectionMatrix() const { return _projection; }
    /// projection times view, recomputed when either changed.
    const Mat4& getViewProjectionMatrix() const;

    /// Turns the camera so that it looks at the target (world space) with the given up direction.
    virtual void lookAt(const Vec3& target, const Vec3& up = Vec3::UNIT_Y);

    /// The director's visible rectangle in world space, for culling by world-space bounds: available when
    /// the view-projection takes world x and y to the window by a scale and an offset each (no rotation,
    /// perspective or depth term, as the default 2D camera and any camera only moved or scaled in x and
    /// y); null otherwise. Worked out again after the view or the projection changed and each time the
    /// camera is applied (when the visible rectangle may have changed).
    const Rect* getVisibleRectInWorld() const {
        // Every moved sprite asks: while no transform, projection or application changed, the answer stands.
        if (_viewEpoch == getTransformEpoch() && !_viewProjectionDirty && !_visibleRectInWorldDirty) {
            return _hasVisibleRectInWorld ? &_visibleRectInWorld : nullptr;
        }
        return updateVisibleRectInWorld();
    }
    /// The window point (points, origin bottom left) that the world point projects to. The point must
    /// be in front of the camera (the clip w is not tested).
    Vec2 projectGL(const Vec3& worldPoint) const;
    /// projectGL onto a window of `windowSize` points, for callers that already hold the director's.
    Vec2 projectGL(const Vec3& worldPoint, const Size& windowSize) const;

    /// The world point under a window point (points, origin bottom left) at a screen depth of 0 (near
    /// plane) to 1 (far plane): unproject against the director's window size.
    Vec3 unprojectGL(const Vec3& screenPoint) const;

    /// The world point under the screen point (x, y in the given size, depth 0 near to 1 far; values
    /// outside extend the line). The division by the clip w is skipped when w is 0.
    void unproject(const Size& viewportSize, const Vec3* screenPoint, Vec3* outWorldPoint) const;

    /// Whether the box is not wholly outside the view volume; the frustum is rebuilt first when the
    /// projection or the view changed.
    bool isVisibleInFrustum(const AABB& box);

    /// How far the translation of the transform lies in front of the camera, along its view direction;
    /// larger is farther. Orders transparent 3D commands.
    float getDepthInView(const Mat4& transform) const;

    /// The order among the scene's cameras: lower depths render first. Changing it while registered
    /// re-sorts the scene's cameras before their next use.
    int8_t getDepth() const { return _depth; }
    void setDepth(int8_t depth);
    /// The depth plus 127 * 256: the key scenes sort their cameras by.
    int getRenderOrder() const;

    /// The bits that decide which nodes the camera draws (those whose camera mask shares one).
    uint16_t getCameraFlag() const { return _cameraFlag; }
    void setCameraFlag(uint16_t flag) { _cameraFlag = flag; }

    /// Moves the camera's registration to the scene (null unregisters). Called on enter and exit.
    void setScene(Scene* scene);
    Scene* getRegisteredScene() const { return _scene; }

    /// Whether the camera's transform changed in the visit now running; sprites and labels redo their
    /// visibility test when it did.
    bool isViewProjectionUpdated() const { return _viewProjectionUpdated; }

    float getFieldOfView() const { return _fieldOfView; }
    float getAspectRatio() const { return _aspectRatio; }
    float getZoomX() const { return _zoomX; }
    float getZoomY() const { return _zoomY; }
    float getNearPlane() const { return _nearPlane; }
    float getFarPlane() const { return _farPlane; }

    // Drawing support, called by Scene::render before the scene is visited for this camera.

    /// applyFrameBuffer, then applyViewport.
    void apply();
    /// Binds the frame buffer the camera draws into: its own, or the default one without.
    void applyFrameBuffer();
    /// glViewport with the default viewport, each value truncated to an integer; a camera with an
    /// off-screen frame buffer draws through the whole of it instead.
    void applyViewport();
    /// After the camera drew: a camera with its own frame buffer binds the default one again, with the
    /// default viewport, so that what is drawn next reaches the window.
    void restore();
    /// Lets the background brush draw, when there is one.
    void clearBackground();

    /// Retains the new brush (null allowed: no clearing) and releases the old one.
    void setBackgroundBrush(CameraBackgroundBrush* brush);
    CameraBackgroundBrush* getBackgroundBrush() const { return _backgroundBrush; }

    /// Retains the frame buffer the camera draws into (null: the default one) and releases the old one.
    void setFrameBufferObject(experimental::FrameBuffer* frameBuffer);
    experimental::FrameBuffer* getFrameBufferObject() const { return _frameBuffer; }

    // Node overrides.

    /// Registers with the scene above when not registered yet, then enters as a node.
    void onEnter() override;
    /// Unregisters, then exits as a node.
    void onExit() override;
    /// Notes whether the camera's transform changed, then visits as a node.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

protected:
    /// Depth -1, identity matrices, flag 1, a depth brush of depth 1.
    Camera();

    void markProjectionChanged();

    Scene* _scene = nullptr;
    /// getVisibleRectInWorld once the view, the projection or the application may have changed it.
    const Rect* updateVisibleRectInWorld() const;

    Mat4 _projection;
    // The view cache follows the node-to-world matrix, which const readers may find changed.
    mutable Mat4 _view;
    mutable Mat4 _viewInv;
    mutable Mat4 _viewProjection;
    // The transform epoch _viewInv was last checked at (none yet).
    mutable uint64_t _viewEpoch = UINT64_MAX;
    float _fieldOfView = 0.0f;
    float _zoomX = 0.0f;
    float _zoomY = 0.0f;
    float _aspectRatio = 0.0f;
    float _nearPlane = 0.0f;
    float _farPlane = 0.0f;
    mutable bool _viewProjectionDirty = true;
    // getVisibleRectInWorld's answer, worked out from the view-projection when it is next asked.
    mutable Rect _visibleRectInWorld;
    mutable bool _visibleRectInWorldDirty = true;
    mutable bool _hasVisibleRectInWorld = false;
    bool _viewProjectionUpdated = false;
    uint16_t _cameraFlag = kDefaultCameraFlag;
    Frustum _frustum;
    mutable bool _frustumDirty = true;
    int8_t _depth = -1;
    CameraBackgroundBrush* _backgroundBrush = nullptr;
    experimental::FrameBuffer* _frameBuffer = nullptr;

    static Camera* s_visitingCamera;
    static Rect s_defaultViewport;
};

} // namespace tessel
