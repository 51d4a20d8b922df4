// The root node of one screen: it owns a default camera for the window, keeps the lists of the cameras
// and lights below it, renders its tree once per visible camera, and steps and debug-draws its optional
// physics world.
#pragma once

#include <string>
#include <vector>

#include "2d/Node.h"

namespace tessel {

class BaseLight;
class Camera;
class EventCustom;
class EventListenerCustom;
class NavMesh;
class Physics3DWorld;
class Ref;
class Renderer;
class SceneFrameHook;

class Scene : public Node {
public:
    /// A new autoreleased scene the size of the window, with its default camera; null when init fails.
    static Scene* create();

    /// Unregisters the projection listener and lets the navigation mesh, the physics world and their
    /// debug cameras go; the camera and light lists hold no references.
    ~Scene() override;

    /// "<Scene | tag = %d>" with the tag.
    std::string getDescription() const override;

    /// Removes every child but keeps the default camera, which is added back.
    void removeAllChildren() override;

    /// Takes the director's window size as the content size. Returns true.
    bool init() override;

    /// The registered cameras in render order (ascending depth; equal depths in order of registration),
    /// sorted first when a camera joined or changed depth.
    const std::vector<Camera*>& getCameras();
    /// The camera the scene made for the window.
    Camera* getDefaultCamera() const { return _defaultCamera; }
    /// The lights below the scene, in order of registration; lights add and remove themselves here as
    /// they enter and exit.
    std::vector<BaseLight*>& getLights() { return _lights; }
    const std::vector<BaseLight*>& getLights() const { return _lights; }
    /// Asks for the cameras to be sorted again before their next use.
    void setCameraOrderDirty() { _cameraOrderDirty = true; }

    /// Draws the scene once for every visible camera, in render order, with that camera visiting. Then,
    /// when the physics world draws debug lines, draws them with the view-projection of the physics debug
    /// camera, or without one of the last visited camera whose flag is the default flag; with neither,
    /// no lines are drawn.
    void render(Renderer* renderer);

    /// Once a frame, before render: steps the physics world, then the navigation mesh, each when the
    /// scene has one (seconds).
    void stepPhysicsAndNavigation(float dt);

    /// The navigation mesh stepped each frame (retained); null, the default, for none. Defined with the
    /// navigation mesh (navmesh/NavMesh.cpp): the scene holds it as a frame hook.
    void setNavMesh(NavMesh* navMesh);
    NavMesh* getNavMesh() const { return _navMesh; }
    /// The camera whose pass also draws the mesh's debug view, when that is enabled (retained); null,
    /// the default, for none.
    void setNavMeshDebugCamera(Camera* camera);
    Camera* getNavMeshDebugCamera() const { return _navMeshDebugCamera; }

    /// The physics world stepped with the scene, or null (the default). Retained; null removes it.
    /// Defined with the world (physics3d/Physics3DWorld.cpp): the scene holds it as a frame hook.
    void setPhysics3DWorld(Physics3DWorld* world);
    Physics3DWorld* getPhysics3DWorld() const { return _physics3DWorld; }
    /// The camera whose view the physics debug lines are drawn with, or null (the default) for the last
    /// visited camera with the default flag. Retained.
    void setPhysics3DDebugCamera(Camera* camera);
    Camera* getPhysics3DDebugCamera() const { return _physics3DDebugCamera; }

    /// Sets the default camera up again for the director's new projection.
    void onProjectionChanged(EventCustom* event);

    /// Camera order: a before b when its render order is smaller.
    static bool compareCameraDepth(const Camera* a, const Camera* b);

    /// The registration list of the cameras, unsorted: cameras add and remove themselves as they enter
    /// and exit (and call setCameraOrderDirty when they join).
    std::vector<Camera*>& getCameraList() { return _cameras; }

protected:
    Scene();

    // A part stepped and drawn each frame: the object retained, and its hook.
    struct FrameHookSlot {
        Ref* object = nullptr;
        SceneFrameHook* hook = nullptr;
    };
    // Retains the new object, releases the old one, and keeps the hook (both null: empty).
    static void setFrameHook(FrameHookSlot& slot, Ref* object, SceneFrameHook* hook);

    std::vector<Camera*> _cameras;
    Camera* _defaultCamera = nullptr;
    bool _cameraOrderDirty = true;
    EventListenerCustom* _projectionChangedListener = nullptr;
    std::vector<BaseLight*> _lights;
    NavMesh* _navMesh = nullptr; // the object of _navMeshSlot, as its own type
    FrameHookSlot _navMeshSlot;
    Camera* _navMeshDebugCamera = nullptr;
    Physics3DWorld* _physics3DWorld = nullptr; // the object of _physics3DSlot, as its own type
    FrameHookSlot _physics3DSlot;
    Camera* _physics3DDebugCamera = nullptr;
};

} // namespace tessel
