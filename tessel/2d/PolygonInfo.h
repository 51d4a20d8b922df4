// The geometry of a sprite: indexed triangles of textured vertices with their bounding rectangle and the
// image they were cut from. Usually it points at a sprite's own quad; a polygon frame of a sheet owns
// arrays of its own.
#pragma once

#include <cstdint>
#include <string>

#include "math/Rect.h"
#include "renderer/TexturedVertex.h"

namespace tessel {

class PolygonInfo {
public:
    /// Vertices and 16-bit indices into them; the counts are elements, not bytes.
    struct Triangles {
        TexturedVertex* verts = nullptr;
        const uint16_t* indices = nullptr;
        int64_t vertCount = 0;
        int64_t indexCount = 0;
    };

    /// No triangles, a zero rectangle, no file name; owns (nothing).
    PolygonInfo() = default;
    /// A deep copy: the copy owns arrays of its own, whatever the source pointed at.
    PolygonInfo(const PolygonInfo& other);
    PolygonInfo& operator=(const PolygonInfo& other);
    /// Frees the arrays when owned.
    ~PolygonInfo();

    /// Frees the arrays when owned and leaves no triangles.
    void releaseVertsAndIndices();

    /// Points at the four vertices of the quad (not copied: the quad must outlive this use) with the
    /// two triangles tl-bl-tr and br-tr-bl. The arrays are then not owned.
    void setQuad(TexturedQuad* quad);

    /// Takes ownership of arrays made with new[]; any owned arrays are freed first.
    void setTriangles(TexturedVertex* verts, int64_t vertCount, const uint16_t* indices, int64_t indexCount);

    const Triangles& getTriangles() const { return _triangles; }
    Triangles& getTriangles() { return _triangles; }
    int64_t getVertCount() const { return _triangles.vertCount; }
    int64_t getTrianglesCount() const { return _triangles.indexCount / 3; }
    bool isOwner() const { return _isVertsOwner; }

    const Rect& getRect() const { return _rect; }
    void setRect(const Rect& rect) { _rect = rect; }
    const std::string& getFilename() const { return _filename; }
    void setFilename(const std::string& filename) { _filename = filename; }

private:
    // The triangles first: a sprite's draw reads them every frame, the rest hardly ever.
    Triangles _triangles;
    bool _isVertsOwner = true;
    Rect _rect;
    std::string _filename;
};

} // namespace tessel
