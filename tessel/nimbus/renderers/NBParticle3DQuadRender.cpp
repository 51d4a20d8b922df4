/*
 * Builds four vertices and six indices per drawn particle on the CPU each frame and hands them to
 * the base class for upload. The render call collects the particles, sees that the buffers exist,
 * picks right, up and axis vectors by type, then offsets, textures and rotates every quad. With an
 * atlas, the cell's corners are written back into the particle before they are read for its
 * vertices. The vertex and index vectors are members reused between frames.
 */
#include "nimbus/renderers/NBParticle3DQuadRender.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "math/Mat4.h"
#include "nimbus/core/NBParticle3D.h"
#include "particle3d/ParticleSystem3D.h"

namespace tessel {

namespace {

// Where the quad's centre lies from the particle, in half sizes along right (h) and up (v), by origin.
struct OriginFactors {
    float h;
    float v;
};
// Indexed by the Origin values, so the order must match that enum. TOP_LEFT is {1, -1}: the centre
// lies half a width right of and half a height below the particle, which puts the particle on the
// quad's top left corner.
constexpr OriginFactors kOriginFactors[] = {
    {1, -1}, {0, -1}, {-1, -1}, {1, 0}, {0, 0}, {-1, 0}, {1, 1}, {0, 1}, {-1, 1},
};

OriginFactors originFactors(int origin) {
    // The origin is stored as a plain int, so values such as -1 or 9 are caught here and read as
    // TOP_LEFT.
    if (origin < 0 || origin >= static_cast<int>(std::size(kOriginFactors))) {
        return kOriginFactors[NBParticle3DQuadRender::TOP_LEFT];
    }
    return kOriginFactors[origin];
}

Vec3 cross(const Vec3& a, const Vec3& b) {
    Vec3 out;
    Vec3::cross(a, b, &out);
    return out;
}

Vec3 normalised(const Vec3& v) {
    return v.getNormalized();
}

} // namespace

NBParticle3DQuadRender* NBParticle3DQuadRender::create(const std::string& texturePath) {
    auto* render = new (std::nothrow) NBParticle3DQuadRender();
    if (render == nullptr) {
        return nullptr;
    }
    render->initRender(texturePath);
    render->autorelease();
    return render;
}

NBParticle3DQuadRender::NBParticle3DQuadRender() : NBParticle3DEntityRender(false) {}

NBRender* NBParticle3DQuadRender::clone() {
    // Made from the requested path and not from _texFile, which is filled only once the texture
    // loads, so a copy taken before the first draw keeps its texture.
    NBParticle3DQuadRender* copy = create(_texturePath);
    if (copy) {
        copyAttributesTo(copy);
    }
    return copy;
}

void NBParticle3DQuadRender::copyAttributesTo(NBParticle3DQuadRender* render) const {
    if (render == nullptr || render == this) {
        return;
    }
    NBRender::copyAttributesTo(render);
    render->_type = _type;
    render->_origin = _origin;
    render->_rotateType = _rotateType;
    render->_commonDirection = _commonDirection;
    render->_commonUp = _commonUp;
    render->_textureCoordsRows = _textureCoordsRows;
    render->_textureCoordsColumns = _textureCoordsColumns;
    render->_textureCoordsRowStep = _textureCoordsRowStep;
    render->_textureCoordsColStep = _textureCoordsColStep;
}

void NBParticle3DQuadRender::setType(int type) {
    _type = type;
    if (_entityStateBlock) {
        _entityStateBlock->setCullFace(type != PERPENDICULAR_COMMON && type != PERPENDICULAR_SELF);
    }
}

void NBParticle3DQuadRender::setTextureCoordsRows(uint16_t rows) {
    _textureCoordsRows = rows;
    // No rows would make the step infinite: such an atlas is read as one row.
    _textureCoordsRowStep = 1.0f / static_cast<float>(std::max<uint16_t>(rows, 1));
}

void NBParticle3DQuadRender::setTextureCoordsColumns(uint16_t columns) {
    _textureCoordsColumns = columns;
    _textureCoordsColStep = 1.0f / static_cast<float>(std::max<uint16_t>(columns, 1));
}

// Frames count down from the top while v grows upwards, so the row is flipped. With 2 rows and 4
// columns, frame 5 is column 1 of row 1 and gives u 0.25 to 0.5 and v 0 to 0.5.
void NBParticle3DQuadRender::atlasCell(uint16_t frame, Vec2* outLeftBottom, Vec2* outRightTop) const {
    const unsigned int rows = std::max<unsigned int>(_textureCoordsRows, 1);
    const unsigned int columns = _textureCoordsColumns;
    // Zero columns would divide by zero. The frame itself is then the column in row 0, and as the
    // column step is 1, each frame moves u by a whole texture width.
    const unsigned int column = columns == 0 ? frame : frame % columns;
    const unsigned int row = columns == 0 ? 0 : frame / columns;
    const float uL = static_cast<float>(column) * _textureCoordsColStep;
    const float vB = static_cast<float>((rows - 1 - row) & 0xFFFFu) * _textureCoordsRowStep;
    *outLeftBottom = Vec2(uL, vB);
    *outRightTop = Vec2(uL + _textureCoordsColStep, vB + _textureCoordsRowStep);
}

void NBParticle3DQuadRender::render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* system) {
    visualParticles(system, &_particles);
    if (!_isVisible || _particles.empty()) {
        return;
    }
    const unsigned int quota = std::min(system->getParticleQuota(), kMaxVertices / 4);
    // Noted before ensureBuffers makes the missing buffers; afterwards a first draw could not be
    // told from a later one.
    const bool fresh = _vertexBuffer == nullptr || _indexBuffer == nullptr;
    if (!ensureBuffers(quota * 4, quota * 6)) {
        return;
    }
    // The buffers keep the size of their first draw: a later, larger quota draws no more than they hold.
    if (fresh) {
        _slotCount = quota;
    }
    const unsigned int count = drawableParticles(_particles.size(), 4, _slotCount);
    if (_vertices.size() < count * 4) {
        _vertices.resize(count * 4);
        _indices.resize(count * 6);
    }

    Vec3 right;
    Vec3 up;
    Vec3 axis;
    cameraBasis(&right, &up, &axis);
    // Common types are solved once here, per-particle types inside the loop. With up (0, 1, 0) and
    // the camera's back (0, 0, 1), the cross product gives right (1, 0, 0).
    if (_type == ORIENTED_COMMON) {
        up = normalised(_commonDirection);
        right = normalised(cross(up, axis));
    } else if (_type == PERPENDICULAR_COMMON) {
        up = normalised(_commonUp);
        right = normalised(cross(up, _commonDirection));
        axis = _commonDirection;
    }
    const OriginFactors factors = originFactors(_origin);
    const bool atlas = !(_textureCoordsRows == 1 && _textureCoordsColumns == 1);

    for (unsigned int i = 0; i < count; ++i) {
        NBParticle3D* particle = _particles[i];
        const unsigned int n = 4 * i;
        const unsigned int k = 6 * i;
        if (atlas) {
            atlasCell(particle->textureCoordsCurrent, &particle->texCoordLeftBottom,
                      &particle->texCoordRightTop);
        }
        Vec3 particleRight = right;
        Vec3 particleUp = up;
        Vec3 particleAxis = axis;
        if (_type == PERPENDICULAR_SELF) {
            const Vec3 d = normalised(particle->direction);
            // The common up only serves to find right. The quad's up is rebuilt from d and right,
            // so the quad stays square to d when _commonUp is tilted towards it.
            particleRight = normalised(cross(_commonUp, d));
            particleUp = normalised(cross(d, particleRight));
            particleAxis = d;
        } else if (_type == ORIENTED_SHAPE) {
            const Quaternion& q = particle->orientation;
            // The vector part of the quaternion lies along its rotation axis, and that axis
            // becomes the quad's up.
            particleUp = normalised(Vec3(q.x, q.y, q.z));
            particleRight = normalised(cross(particleUp, particleAxis));
        } else if (_type == ORIENTED_SELF) {
            particleUp = normalised(particle->direction);
            particleRight = normalised(cross(particle->direction, particleAxis));
        }
        const Vec3 w = particleRight * (particle->width * 0.5f);
        const Vec3 h = particleUp * (particle->height * 0.5f);
        const Vec3 o = w * factors.h + h * factors.v;
        // Relative to the particle and in the same order as uvs. With width 2, height 4 and
        // TOP_LEFT, o is w - h, so the quad spans 0 to 2 along right and -4 to 0 along up.
        const Vec3 corners[4] = {o - w - h, o + w - h, o - w + h, o + w + h};
        const float uL = particle->texCoordLeftBottom.x;
        const float vB = particle->texCoordLeftBottom.y;
        const float uR = particle->texCoordRightTop.x;
        const float vT = particle->texCoordRightTop.y;
        const Vec2 uvs[4] = {Vec2(uL, vB), Vec2(uR, vB), Vec2(uL, vT), Vec2(uR, vT)};

        if (_rotateType == VERTEX) {
            Mat4 rotation;
            // The corners are still relative to the particle, so an off-centre quad swings around
            // the particle and not around its own middle.
            Mat4::createRotation(particleAxis, -particle->zRotation, &rotation);
            for (int c = 0; c < 4; ++c) {
                Vec3 turned;
                rotation.transformVector(corners[c], &turned);
                _vertices[n + c] = VertexInfo{particle->position + turned, uvs[c], particle->color};
            }
        } else {
            // Here the quad stays still and its texture coordinates turn about the middle of the
            // cell. At a quarter turn cosine is 0 and sine is -1, so an offset (du, dv) becomes
            // (dv, -du).
            const float cu = (uL + uR) * 0.5f;
            const float cv = (vB + vT) * 0.5f;
            const float cosine = std::cos(particle->zRotation);
            const float sine = std::sin(-particle->zRotation);
            for (int c = 0; c < 4; ++c) {
                const float du = uvs[c].x - cu;
                const float dv = uvs[c].y - cv;
                const Vec2 uv(cu + cosine * du - sine * dv, cv + sine * du + cosine * dv);
                _vertices[n + c] = VertexInfo{particle->position + corners[c], uv, particle->color};
            }
        }
        // With at most 16384 quads the last base is 65532 and its last corner 65535, which still
        // fits 16 bits. Both triangles wind the same way and share the diagonal from left-bottom
        // to right-top.
        const auto base = static_cast<uint16_t>(n);
        _indices[k + 0] = base;
        _indices[k + 1] = static_cast<uint16_t>(base + 1);
        _indices[k + 2] = static_cast<uint16_t>(base + 3);
        _indices[k + 3] = base;
        _indices[k + 4] = static_cast<uint16_t>(base + 3);
        _indices[k + 5] = static_cast<uint16_t>(base + 2);
    }
    // After a busier frame the vectors are longer than needed; trimming them makes the submitted
    // sizes match what this frame wrote.
    _vertices.resize(count * 4);
    _indices.resize(count * 6);
    submit(renderer, transform, system, _vertices.size(), _indices.size());
}

} // namespace tessel
