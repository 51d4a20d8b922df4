/*
 * Builds one box per live particle in CPU arrays and hands them to the base class to upload and
 * queue. The index pattern is the same for every box, so it is written once when the buffers are
 * first made; positions, colours and texture coordinates are rebuilt at each draw. Particle i
 * fills vertex slot i, so the live particles are packed at the front and a shorter index count is
 * enough to draw just those.
 */
#include "nimbus/renderers/NBParticle3DBoxRender.h"

#include <algorithm>
#include <new>

#include "math/Mat4.h"
#include "nimbus/core/NBParticle3D.h"
#include "particle3d/ParticleSystem3D.h"

namespace tessel {

namespace {

constexpr unsigned int kVerticesPerBox = 8;
constexpr unsigned int kIndicesPerBox = 36;

// Corner signs (x, y, z) and texture coordinates before turning, by vertex.
struct BoxCorner {
    float x;
    float y;
    float z;
    float u;
    float v;
};
// Vertices 0 to 3 lie on the +z side and 4 to 7 on the -z side. Each corner is shared by three
// faces, so it has one texture coordinate for all of them. The index table depends on this order.
constexpr BoxCorner kCorners[kVerticesPerBox] = {
    {-1, -1, 1, 0.0f, 0.75f}, {1, -1, 1, 0.0f, 0.25f},  {1, 1, 1, 0.5f, 0.25f},  {-1, 1, 1, 0.5f, 0.75f},
    {1, -1, -1, 0.0f, 0.0f},  {-1, -1, -1, 0.0f, 1.0f}, {-1, 1, -1, 0.5f, 1.0f}, {1, 1, -1, 0.5f, 0.0f},
};

// Twelve triangles over the corners above, outward faces counter-clockwise.
constexpr uint16_t kBoxIndices[kIndicesPerBox] = {
    0, 2, 3, 0, 1, 2, 1, 7, 2, 1, 4, 7, 4, 6, 7, 4, 5, 6,
    5, 3, 6, 5, 0, 3, 3, 7, 6, 3, 2, 7, 5, 1, 0, 5, 4, 1,
};

} // namespace

NBParticle3DBoxRender* NBParticle3DBoxRender::create(const std::string& texturePath) {
    auto* render = new (std::nothrow) NBParticle3DBoxRender();
    if (render == nullptr) {
        return nullptr;
    }
    render->initRender(texturePath);
    render->autorelease();
    return render;
}

NBParticle3DBoxRender::NBParticle3DBoxRender() : NBParticle3DEntityRender(false) {}

// The copy is made afresh from the texture path and so gets its own command and buffers; only the
// attributes are carried over.
NBRender* NBParticle3DBoxRender::clone() {
    NBParticle3DBoxRender* copy = create(_texturePath);
    if (copy) {
        NBRender::copyAttributesTo(copy);
    }
    return copy;
}

void NBParticle3DBoxRender::render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* system) {
    visualParticles(system, &_particles);
    // A null system leaves the list empty, so this return also protects the uses of the system
    // below.
    if (!_isVisible || _particles.empty()) {
        return;
    }
    const unsigned int slots = std::min(system->getParticleQuota(), kMaxVertices / kVerticesPerBox);
    if (_vertexBuffer == nullptr && _indexBuffer == nullptr) {
        if (!ensureBuffers(slots * kVerticesPerBox, slots * kIndicesPerBox)) {
            return;
        }
        _slotCount = slots;
        _vertices.resize(slots * kVerticesPerBox);
        _indices.resize(slots * kIndicesPerBox);
        for (unsigned int slot = 0; slot < slots; ++slot) {
            const auto base = static_cast<uint16_t>(slot * kVerticesPerBox);
            for (unsigned int i = 0; i < kIndicesPerBox; ++i) {
                // Slot 2 has base 16, so its first triangle, 0, 2, 3 in the table, becomes 16, 18,
                // 19.
                _indices[slot * kIndicesPerBox + i] = static_cast<uint16_t>(base + kBoxIndices[i]);
            }
        }
    } else if (!ensureBuffers(slots * kVerticesPerBox, slots * kIndicesPerBox)) {
        return;
    }
    // The quota may have grown since the buffers were made, so the count is held to the slots they
    // were sized for.
    const unsigned int count = drawableParticles(_particles.size(), kVerticesPerBox, _slotCount);

    Vec3 right;
    Vec3 up;
    Vec3 back;
    cameraBasis(&right, &up, &back);
    for (unsigned int i = 0; i < count; ++i) {
        const NBParticle3D* particle = _particles[i];
        const Vec3 half(particle->width * 0.5f, particle->height * 0.5f, particle->depth * 0.5f);
        Mat4 turn;
        Mat4::createRotation(back, particle->zRotation, &turn);
        for (unsigned int c = 0; c < kVerticesPerBox; ++c) {
            const BoxCorner& corner = kCorners[c];
            Vec3 uv;
            // The turn about the camera's back axis touches the texture coordinates alone; the
            // corner offsets below stay along the axes.
            turn.transformVector(Vec3(corner.u, corner.v, 0.0f), &uv);
            const Vec3 offset(corner.x * half.x, corner.y * half.y, corner.z * half.z);
            _vertices[i * kVerticesPerBox + c] =
                VertexInfo{particle->position + offset, Vec2(uv.x, uv.y), particle->color};
        }
    }
    submit(renderer, transform, system, count * kVerticesPerBox, count * kIndicesPerBox);
}

} // namespace tessel
