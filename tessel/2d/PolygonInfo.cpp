/*
 * Manages indexed triangles that either belong to the value and are freed with it, or are borrowed
 * from a quad. Both setters first release what is held, while the ownership flag still describes
 * the old arrays, and only then set the flag for the new ones. A copy ends up owning its arrays,
 * because assignment duplicates the source's and hands them to setTriangles.
 */
#include "2d/PolygonInfo.h"

#include <algorithm>
#include <new>

namespace tessel {

namespace {

// The two triangles of a quad stored tl, bl, tr, br: they share bl and tr.
constexpr uint16_t kRectQuadIndices[6] = {0, 1, 2, 3, 2, 1};

} // namespace

// The member defaults are in place before the assignment runs, so it finds null arrays to release,
// and delete[] on null does nothing.
PolygonInfo::PolygonInfo(const PolygonInfo& other) {
    *this = other;
}

PolygonInfo& PolygonInfo::operator=(const PolygonInfo& other) {
    if (this == &other) {
        return *this;
    }
    // Copy first: the source may point into arrays this value owns.
    TexturedVertex* verts = nullptr;
    uint16_t* indices = nullptr;
    const int64_t vertCount =
        other._triangles.verts != nullptr ? std::max<int64_t>(other._triangles.vertCount, 0) : 0;
    const int64_t indexCount =
        other._triangles.indices != nullptr ? std::max<int64_t>(other._triangles.indexCount, 0) : 0;
    if (vertCount > 0) {
        verts = new (std::nothrow) TexturedVertex[size_t(vertCount)];
        if (verts != nullptr) {
            std::copy_n(other._triangles.verts, vertCount, verts);
        }
    }
    if (indexCount > 0) {
        indices = new (std::nothrow) uint16_t[size_t(indexCount)];
        if (indices != nullptr) {
            std::copy_n(other._triangles.indices, indexCount, indices);
        }
    }
    _rect = other._rect;
    _filename = other._filename;
    if ((vertCount > 0 && verts == nullptr) || (indexCount > 0 && indices == nullptr)) {
        // Out of memory: an empty polygon rather than counts that promise arrays we do not have.
        delete[] verts;
        delete[] indices;
        setTriangles(nullptr, 0, nullptr, 0);
    } else {
        setTriangles(verts, vertCount, indices, indexCount);
    }
    return *this;
}

PolygonInfo::~PolygonInfo() {
    releaseVertsAndIndices();
}

void PolygonInfo::releaseVertsAndIndices() {
    if (_isVertsOwner) {
        delete[] _triangles.verts;
        delete[] _triangles.indices;
    }
    _triangles = Triangles();
}

void PolygonInfo::setQuad(TexturedQuad* quad) {
    releaseVertsAndIndices();
    _isVertsOwner = false;
    // Indices 0 to 3 step from tl through the other corners, so the four must lie next to each
    // other in that order.
    _triangles.verts = &quad->tl;
    _triangles.indices = kRectQuadIndices;
    _triangles.vertCount = 4;
    _triangles.indexCount = 6;
}

void PolygonInfo::setTriangles(TexturedVertex* verts, int64_t vertCount, const uint16_t* indices,
                               int64_t indexCount) {
    releaseVertsAndIndices();
    _isVertsOwner = true;
    _triangles.verts = verts;
    // A null array gets a count of 0 whatever was passed, so no count promises elements that are
    // not there.
    _triangles.vertCount = verts != nullptr ? vertCount : 0;
    _triangles.indices = indices;
    _triangles.indexCount = indices != nullptr ? indexCount : 0;
}

} // namespace tessel
