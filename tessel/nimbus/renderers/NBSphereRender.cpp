/*
 * Draws one textured sphere per visual particle out of a shared vertex buffer divided into equal
 * slots. The first render with particles fixes the slot count and builds a unit sphere and its
 * indices for every slot. Each render then transforms the template into _vertices for the drawn
 * particles and submits only their share, so the template, the indices and _slotCount have to
 * agree on the sphere's size.
 */
#include "nimbus/renderers/NBSphereRender.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "math/Mat4.h"
#include "nimbus/core/NBParticle3D.h"
#include "particle3d/ParticleSystem3D.h"

namespace tessel {

namespace {

constexpr float kPi = 3.14159265358979f;

} // namespace

NBSphereRender* NBSphereRender::create(const std::string& texturePath) {
    auto* render = new (std::nothrow) NBSphereRender();
    if (render == nullptr) {
        return nullptr;
    }
    render->initRender(texturePath);
    render->autorelease();
    return render;
}

NBSphereRender::NBSphereRender() : NBParticle3DEntityRender(false) {}

NBRender* NBSphereRender::clone() {
    NBSphereRender* copy = create(_texturePath);
    if (copy) {
        NBRender::copyAttributesTo(copy);
        copy->_numberOfRings = _numberOfRings;
        copy->_numberOfSlices = _numberOfSlices;
    }
    return copy;
}

unsigned int NBSphereRender::verticesPerSphere() const {
    // The seam column is stored twice, with u = 0 and u = 1, so that the texture can close. 16
    // rings and 16 slices give 17 * 17 = 289 vertices.
    return (_numberOfRings + 1u) * (_numberOfSlices + 1u);
}

unsigned int NBSphereRender::indicesPerSphere() const {
    // Two triangles per vertex of every ring but the last: 16 * 17 * 6 = 1632.
    return _numberOfRings * (_numberOfSlices + 1u) * 6u;
}

void NBSphereRender::buildTemplate(unsigned int slots) {
    const unsigned int rings = _numberOfRings;
    const unsigned int slices = _numberOfSlices;
    _vertexTemplate.clear();
    _vertexTemplate.reserve(static_cast<size_t>(slots) * verticesPerSphere());
    _indices.clear();
    _indices.reserve(static_cast<size_t>(slots) * indicesPerSphere());
    unsigned int w = 0;
    for (unsigned int slot = 0; slot < slots; ++slot) {
        for (unsigned int r = 0; r <= rings; ++r) {
            // The angle a runs from the top pole (y = 1) to the bottom one (y = -1), and b runs
            // once round the y axis, starting at +z.
            const float a = kPi * static_cast<float>(r) / static_cast<float>(rings);
            for (unsigned int s = 0; s <= slices; ++s) {
                const float b = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(slices);
                VertexInfo vertex;
                vertex.position = Vec3(std::sin(a) * std::sin(b), std::cos(a), std::sin(a) * std::cos(b));
                vertex.uv = Vec2(static_cast<float>(s) / static_cast<float>(slices),
                                 1.0f - static_cast<float>(r) / static_cast<float>(rings));
                _vertexTemplate.push_back(vertex);
                if (r < rings) {
                    // Joins this vertex to the next ring, slices + 1 further on. With 16 slices,
                    // vertex 18 (ring 1, slice 1) gives 35, 18, 34 and 35, 19, 18. At each end of
                    // a ring one of the two triangles has two corners at the seam's single
                    // position and so covers no area.
                    const uint16_t ws[6] = {
                        static_cast<uint16_t>(w + slices + 1), static_cast<uint16_t>(w),
                        static_cast<uint16_t>(w + slices),     static_cast<uint16_t>(w + slices + 1),
                        static_cast<uint16_t>(w + 1),          static_cast<uint16_t>(w)};
                    _indices.insert(_indices.end(), std::begin(ws), std::end(ws));
                }
                // Runs on across slots, so slot p starts at p * verticesPerSphere(), where render
                // writes particle p.
                ++w;
            }
        }
    }
}

void NBSphereRender::render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* system) {
    visualParticles(system, &_particles);
    if (!_isVisible || _particles.empty()) {
        return;
    }
    const unsigned int perSphere = verticesPerSphere();
    const unsigned int indicesEach = indicesPerSphere();
    if (_vertexBuffer == nullptr && _indexBuffer == nullptr) {
        // A quota of 10 at the default size asks for 2890 vertices and 16320 indices; larger
        // quotas are cut to the spheres that kMaxVertices holds.
        const unsigned int slots = std::min(system->getParticleQuota(), kMaxVertices / perSphere);
        if (!ensureBuffers(slots * perSphere, slots * indicesEach)) {
            return;
        }
        _slotCount = slots;
        _vertices.resize(static_cast<size_t>(slots) * perSphere);
        buildTemplate(slots);
    } else if (!ensureBuffers(_slotCount * perSphere, _slotCount * indicesEach)) {
        return;
    }
    const unsigned int count = drawableParticles(_particles.size(), perSphere, _slotCount);

    Vec3 right;
    Vec3 up;
    Vec3 back;
    cameraBasis(&right, &up, &back);
    for (unsigned int p = 0; p < count; ++p) {
        const NBParticle3D* particle = _particles[p];
        Mat4 model;
        Mat4::createRotation(particle->orientation, &model);
        Mat4 scale;
        // The template has radius 1, so half the width makes the width the diameter: 10 gives a
        // radius of 5.
        Mat4::createScale(particle->width * 0.5f, particle->width * 0.5f, particle->width * 0.5f, &scale);
        model = model * scale;
        // The position is written straight into the translation column after scaling, so it is not
        // scaled itself.
        model.m[12] = particle->position.x;
        model.m[13] = particle->position.y;
        model.m[14] = particle->position.z;
        Mat4 turn;
        Mat4::createRotation(back, particle->zRotation, &turn);
        const size_t first = static_cast<size_t>(p) * perSphere;
        for (size_t i = first; i < first + perSphere; ++i) {
            const VertexInfo& source = _vertexTemplate[i];
            VertexInfo& vertex = _vertices[i];
            model.transformPoint(source.position, &vertex.position);
            vertex.color = particle->color;
            Vec3 uv;
            turn.transformVector(Vec3(source.uv.x, source.uv.y, 0.0f), &uv);
            vertex.uv = Vec2(uv.x, uv.y);
        }
    }
    // Indices lie in slot order, so the first count * indicesEach of them touch only the vertices
    // just written.
    submit(renderer, transform, system, static_cast<size_t>(count) * perSphere,
           static_cast<size_t>(count) * indicesEach);
}

} // namespace tessel
