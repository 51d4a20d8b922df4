// What a scene runs each frame for a part that a module above 2d supplies (the physics world, the
// navigation mesh): the scene steps it and lets it draw its debug view, knowing nothing else of it.
#pragma once

namespace tessel {

class Renderer;

class SceneFrameHook {
public:
    /// Once a frame, before render (seconds).
    virtual void stepFrame(float dt) = 0;
    /// Whether drawFrameDebug has a debug view to draw now.
    virtual bool isFrameDebugDrawEnabled() const = 0;
    /// Queues the debug view into the renderer, in the projection the scene has loaded for it.
    virtual void drawFrameDebug(Renderer* renderer) = 0;

protected:
    ~SceneFrameHook() = default;
};

} // namespace tessel
