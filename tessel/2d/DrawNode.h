// A node that keeps coloured geometry in its own vertex buffers (triangles, points and lines, one GL
// buffer and one draw call each) and draws it through custom commands. Geometry is added in the node's
// space and stays until clear().
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>

#include "2d/Node.h"
#include "base/Types.h"
#include "renderer/ColoredVertex2D.h"
#include "renderer/CustomCommand.h"

namespace tessel {

class DrawNode : public Node {
public:
    /// A new autoreleased node, or null when init fails (no GL program for outlines; logged).
    static DrawNode* create();

    /// Frees the vertex arrays and deletes the GL buffers and vertex array objects.
    ~DrawNode() override;

    /// Room for 512 triangle vertices, 64 points and 256 line vertices, their GL buffers (and vertex
    /// array objects where the GL has them), premultiplied-alpha blending. False when the outline
    /// program is missing.
    bool init() override;

    /// Appends a filled convex polygon (a fan from the first point) and, when borderWidth > 0 and the
    /// border colour is not fully transparent, its anti-aliased outline, borderWidth points to each
    /// side of the edges. Repeated points are dropped first; fewer than 3 distinct points add nothing
    /// (logged).
    void drawPolygon(const Vec2* points, int count, const ColorRGBAF& fillColor, float borderWidth,
                     const ColorRGBAF& borderColor);

    /// Forgets all geometry (the buffers keep their size) and sets the line width back to 2.
    void clear();

    /// Queues one custom command per non-empty layer: triangles, then points, then lines.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    const BlendFunc& getBlendFunc() const { return _blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }

    /// Vertices held, and room for them, in the triangle layer.
    int getTriangleVertexCount() const { return _triangles.count; }
    int getTriangleVertexCapacity() const { return _triangles.capacity; }
    /// The triangle layer's vertices (getTriangleVertexCount of them).
    const ColoredVertex2D* getTriangleVertices() const { return _triangles.vertices; }

protected:
    DrawNode() = default;

    // One kind of primitive: its vertices, its GL objects and the command that draws it.
    struct VertexLayer {
        GLuint vao = 0;
        GLuint vbo = 0;
        int capacity = 0;
        int count = 0;
        ColoredVertex2D* vertices = nullptr;
        CustomCommand command;
        bool dirty = true;
        GLenum mode = GL_TRIANGLES;
        const char* programName = nullptr;
    };

    /// Makes room for `needed` more vertices; false (logged) when memory runs out.
    bool ensureCapacity(VertexLayer* layer, int needed);
    void setUpLayer(VertexLayer* layer, int capacity, GLenum mode, const char* programName);
    /// The renderer's call for one layer.
    void drawLayer(VertexLayer* layer, const Mat4& transform);

    VertexLayer _triangles;
    VertexLayer _points;
    VertexLayer _lines;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    int _lineWidth = 2;
    bool _usesVAO = false;
};

} // namespace tessel
