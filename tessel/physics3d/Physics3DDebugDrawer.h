// Collects the physics engine's debug lines (the engine calls the line functions while it draws its
// world) and draws them as one custom command with the position-colour program.
#pragma once

#include <GLES2/gl2.h>
#include <LinearMath/btIDebugDraw.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/Types.h"
#include "math/Mat4.h"
#include "math/Vec3.h"
#include "math/Vec4.h"
#include "renderer/CustomCommand.h"

namespace tessel {

class Renderer;

class Physics3DDebugDrawer : public btIDebugDraw {
public:
    /// One line end: position, then colour as four floats (the layout the GL buffer is given).
    struct Vertex {
        Vec3 position;
        Vec4 color;
    };

    /// Makes no GL objects yet: they are made at the first draw, inside the render pass.
    Physics3DDebugDrawer();
    /// Deletes the GL buffer and vertex array. Main thread, with the context current.
    ~Physics3DDebugDrawer() override;

    Physics3DDebugDrawer(const Physics3DDebugDrawer&) = delete;
    Physics3DDebugDrawer& operator=(const Physics3DDebugDrawer&) = delete;

    /// Appends the line's two ends, each with the colour at full opacity.
    void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override;
    /// A line from the point along its unit normal.
    void drawContactPoint(const btVector3& pointOnB, const btVector3& normalOnB, btScalar distance,
                          int lifeTime, const btVector3& color) override;
    /// Logs the engine's warning.
    void reportErrorWarning(const char* warningString) override;
    /// The drawer draws lines only; text has no font to go with it and is left out.
    void draw3dText(const btVector3& location, const char* textString) override;
    /// The engine's debug-mode bits (btIDebugDraw::DBG_...); DBG_DrawWireframe by default.
    void setDebugMode(int debugMode) override { _debugMode = debugMode; }
    int getDebugMode() const override { return _debugMode; }

    /// Forgets the lines; the storage stays allocated for the next frame.
    void clear();
    /// Queues the lines as one custom command at global order 0 with the identity model-view: they are
    /// drawn in world space with the projection stack's view-projection as it is when the renderer
    /// draws the command.
    void draw(Renderer* renderer);

    /// Line ends collected since the last clear.
    size_t getVertexCount() const { return _vertexCount; }
    /// Line ends the storage holds.
    size_t getBufferCapacity() const { return _vertices.size(); }
    const Vertex* getVertices() const { return _vertices.data(); }

    void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const { return _blendFunc; }

private:
    void drawImmediately(Renderer* renderer, const Mat4& transform);
    void ensureBuffers();
    void appendVertex(const btVector3& position, const btVector3& color);

    GLuint _vao = 0;
    GLuint _vbo = 0;
    bool _usesVAO = false;
    size_t _vertexCount = 0;
    std::vector<Vertex> _vertices;
    BlendFunc _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    CustomCommand _customCommand;
    bool _dirty = false;
    int _debugMode = DBG_DrawWireframe;
};

static_assert(sizeof(Physics3DDebugDrawer::Vertex) == 28, "the GL layout has a stride of 28 bytes");

} // namespace tessel
