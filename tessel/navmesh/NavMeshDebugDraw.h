// Collects what Recast/Detour's debug drawing emits (points, lines and triangles in world space with
// packed colours) and draws it as one custom command with the position-colour program.
#pragma once

#include <GLES2/gl2.h>
#include <recastnavigation/DebugDraw.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "math/Vec3.h"
#include "math/Vec4.h"
#include "renderer/CustomCommand.h"
#include "renderer/RenderState.h"

namespace tessel {

class GLProgram;
class Renderer;

class NavMeshDebugDraw : public duDebugDraw {
public:
    /// The vertex as the buffer holds it: position, then colour with channels in 0..1.
    struct Vertex {
        Vec3 position;
        Vec4 colour;
    };

    /// A run of vertices drawn with one call. The range is 32-bit: a mesh's debug view passes 65,535
    /// vertices easily.
    struct Primitive {
        GLenum type = GL_POINTS;
        bool depthMask = true;
        uint32_t start = 0;
        uint32_t end = 0;
        float size = 1.0f; ///< line width or point size
    };

    NavMeshDebugDraw();
    /// Deletes the vertex buffer; needs the GL context when anything was drawn.
    ~NavMeshDebugDraw() override;
    NavMeshDebugDraw(const NavMeshDebugDraw&) = delete;
    NavMeshDebugDraw& operator=(const NavMeshDebugDraw&) = delete;

    /// The depth writing of primitives begun from now on.
    void depthMask(bool state) override;
    /// Textures are not drawn: the flag is ignored.
    void texture(bool) override {}
    /// Opens a primitive of points, lines or triangles (anything else draws points); nothing while one
    /// is open.
    void begin(duDebugDrawPrimitives kind, float size = 1.0f) override;
    /// Appends a vertex to the open primitive; nothing while none is open. `colour` is packed with red
    /// in the low byte, then green, blue and alpha. Texture coordinates are dropped.
    void vertex(const float* position, unsigned int colour) override;
    void vertex(float x, float y, float z, unsigned int colour) override;
    void vertex(const float* position, unsigned int colour, const float* uv) override;
    void vertex(float x, float y, float z, unsigned int colour, float u, float v) override;
    /// Closes the open primitive; nothing while none is open.
    void end() override;

    /// Forgets every vertex and primitive.
    void clear();
    /// Queues the command that draws everything collected (world space, through the projection current
    /// when the renderer runs it). The collector must stay unchanged until then. Main thread.
    void draw(Renderer* renderer);

    const std::vector<Vertex>& getVertices() const { return _vertices; }
    const std::vector<Primitive>& getPrimitives() const { return _primitives; }
    const CustomCommand& getCommand() const { return _customCommand; }

private:
    void drawPrimitives(Renderer* renderer, const Mat4& transform);

    std::vector<Vertex> _vertices;
    std::vector<Primitive> _primitives;
    std::optional<Primitive> _currentPrimitive;
    GLProgram* _program = nullptr;
    CustomCommand _customCommand;
    RenderState::StateBlock* _stateBlock = nullptr;
    bool _currentDepthMask = true;
    GLuint _vbo = 0;
    bool _dirty = false;
};

} // namespace tessel
