/*
 * Turns simulated particles into textured quads, one per live particle, and queues them for the
 * renderer. Different steps fill different parts of the same _quads array: initialisation and
 * growth size it, setting a texture writes the texture coordinates of every slot, and
 * updateParticleQuads rewrites the corners and colours of the live ones. Live particles occupy the
 * first _particleCount slots of both the particle arrays and _quads, so drawing needs no more than
 * that count. Texture coordinates can only go into quads that exist, so initialisation has to come
 * before the texture.
 */
#include "2d/ParticleSystemQuad.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "2d/ParticleSettings.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "math/Mat4.h"
#include "math/MathBase.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace tessel {

namespace {

// Shared end of the create functions: a system that initialised goes to the autorelease pool, so a
// caller that keeps it must retain it. A failed one is deleted here, and deleting null after a
// failed allocation does nothing.
ParticleSystemQuad* finishCreate(ParticleSystemQuad* system, bool initialised) {
    if (system != nullptr && initialised) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

uint8_t colourByte(float value) {
    // Truncated as the conversion does; kept inside the byte, since colours are not clamped while ageing.
    const float scaled = value * 255.0f;
    // Written as a negated comparison so that NaN also gives 0; converting NaN or an out-of-range
    // float to uint8_t would be undefined. A value of 0.5 scales to 127.5 and becomes 127.
    if (!(scaled > 0.0f)) {
        return 0;
    }
    return scaled >= 255.0f ? 255 : uint8_t(scaled);
}

} // namespace

ParticleSystemQuad* ParticleSystemQuad::create(const std::string& plistFile) {
    auto* system = new (std::nothrow) ParticleSystemQuad();
    // The null test short-circuits, so a failed nothrow allocation never reaches the init call.
    return finishCreate(system, system != nullptr && system->initWithFile(plistFile));
}

ParticleSystemQuad* ParticleSystemQuad::create(const ValueMap& dictionary) {
    auto* system = new (std::nothrow) ParticleSystemQuad();
    return finishCreate(system, system != nullptr && system->initWithDictionary(dictionary));
}

ParticleSystemQuad* ParticleSystemQuad::create(const ValueMap& dictionary, const std::string& directory) {
    auto* system = new (std::nothrow) ParticleSystemQuad();
    return finishCreate(system, system != nullptr && system->initWithDictionary(dictionary, directory));
}

ParticleSystemQuad* ParticleSystemQuad::createWithTotalParticles(int numberOfParticles) {
    auto* system = new (std::nothrow) ParticleSystemQuad();
    return finishCreate(system, system != nullptr && system->initWithTotalParticles(numberOfParticles));
}

ParticleSystemQuad::~ParticleSystemQuad() {
    if (_glProgramState != nullptr) {
        _glProgramState->release();
        _glProgramState = nullptr;
    }
}

std::string ParticleSystemQuad::getDescription() const {
    char text[96];
    std::snprintf(text, sizeof(text), "<ParticleSystemQuad | Tag = %d, Total Particles = %d>", _tag,
                  _totalParticles);
    return text;
}

bool ParticleSystemQuad::initWithTotalParticles(int numberOfParticles) {
    if (!ParticleSystem::initWithTotalParticles(numberOfParticles)) {
        return false;
    }
    try {
        // This blanks the texture coordinates too, so after a repeated initialisation the texture
        // has to be set again.
        _quads.assign(size_t(numberOfParticles), TexturedQuad{});
    } catch (const std::bad_alloc&) {
        log("particle: no memory for %d quads", numberOfParticles);
        return false;
    }
    GLProgramState* state =
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::kShaderNamePositionTextureColorNoMVP);
    if (state != _glProgramState) {
        // Retained before the old state is released, and held until the destructor or a later
        // swap.
        TS_SAFE_RETAIN(state);
        TS_SAFE_RELEASE(_glProgramState);
        _glProgramState = state;
    }
    return true;
}

// --- Texture ---------------------------------------------------------------------------------------------

void ParticleSystemQuad::setTexture(Texture2D* texture) {
    if (texture == nullptr) {
        // The base call is qualified because setTexture is virtual: a plain call from
        // setTextureWithRect would come straight back here and recurse without end.
        ParticleSystem::setTexture(nullptr);
        return;
    }
    Rect rect;
    rect.size = texture->getContentSize();
    setTextureWithRect(texture, rect);
}

void ParticleSystemQuad::setTextureWithRect(Texture2D* texture, const Rect& rect) {
    if (texture == nullptr) {
        ParticleSystem::setTexture(nullptr);
        return;
    }
    // Textures are compared by their GL name. With the same name the texture already held stays,
    // and only the coordinates change.
    if (_texture == nullptr || texture->getName() != _texture->getName()) {
        ParticleSystem::setTexture(texture);
    }
    initTexCoordsWithRect(rect);
}

void ParticleSystemQuad::updateTexCoords() {
    if (_texture != nullptr) {
        Rect rect;
        rect.size = _texture->getContentSize();
        initTexCoordsWithRect(rect);
    }
}

// Converts a rectangle in points to fractions of the texture and gives them to every quad, live or
// not, so particles born later need no texture work. With a scale factor of 2, a 32-point width at
// x 0 in a texture 128 pixels wide gives left 0 and right 64 / 128 = 0.5.
void ParticleSystemQuad::initTexCoordsWithRect(const Rect& rectInPoints) {
    const float scale = _director != nullptr ? _director->getContentScaleFactor() : 1.0f;
    const Rect rect(rectInPoints.origin.x * scale, rectInPoints.origin.y * scale,
                    rectInPoints.size.width * scale, rectInPoints.size.height * scale);
    float wide = rectInPoints.size.width;
    float high = rectInPoints.size.height;
    if (_texture != nullptr) {
        wide = float(_texture->getPixelsWide());
        high = float(_texture->getPixelsHigh());
    }
    // Avoids dividing by zero; the quads keep the coordinates they had.
    if (wide <= 0.0f || high <= 0.0f) {
        return;
    }
    // Image rows count from the top, as the texture was uploaded.
    const float left = rect.origin.x / wide;
    const float right = left + rect.size.width / wide;
    const float top = rect.origin.y / high;
    const float bottom = top + rect.size.height / high;
    for (TexturedQuad& quad : _quads) {
        quad.tl.texCoords = Vec2(left, top);
        quad.tr.texCoords = Vec2(right, top);
        quad.bl.texCoords = Vec2(left, bottom);
        quad.br.texCoords = Vec2(right, bottom);
    }
}

// --- Capacity --------------------------------------------------------------------------------------------

void ParticleSystemQuad::setTotalParticles(int totalParticles) {
    // Storage only grows. A smaller total leaves the arrays and _allocatedParticles alone, so
    // going back up within that capacity allocates nothing.
    if (totalParticles > _allocatedParticles) {
        TS_FAIL_IF(totalParticles > ParticleSettings::kMaxTotalParticles, ,
                   "particle: %d particles asked for, above %d; the capacity stays %d", totalParticles,
                   ParticleSettings::kMaxTotalParticles, _allocatedParticles);
        // Both new arrays are built in locals before anything is swapped, so running out of memory
        // leaves the system as it was, with particle and quad capacity still equal.
        ParticleData grown;
        TS_FAIL_IF(!grown.init(totalParticles), , "particle: no memory to grow to %d particles",
                   totalParticles);
        std::vector<TexturedQuad> quads;
        try {
            quads.assign(size_t(totalParticles), TexturedQuad{});
        } catch (const std::bad_alloc&) {
            log("particle: no memory to grow to %d quads", totalParticles);
            return;
        }
        // The live particles move along, so that the reset below can retire them.
        grown.copyFirst(_particleData, _particleCount);
        _particleData.swap(grown);
        _quads.swap(quads);
        _allocatedParticles = totalParticles;
        _totalParticles = totalParticles;
        // The new quads start without texture coordinates; this fills them for the whole texture.
        updateTexCoords();
    } else {
        _totalParticles = totalParticles;
    }
    // The rate depends on the total, so it is worked out again after either branch.
    _emissionRate = emissionRateFor(_totalParticles);
    resetSystem();
}

// --- Quads and drawing -----------------------------------------------------------------------------------

void ParticleSystemQuad::updateParticleQuads() {
    if (_particleCount <= 0) {
        return;
    }
    const ParticleData& p = _particleData;
    const Vec2 reference = emitterReferencePoint();
    // The offset n = p - shift(i) for each position type; for free particles the world-to-node matrix
    // is affine, so M(c) - M(s) is its linear part applied to c - s.
    Mat4 worldToNode;
    const bool free = _positionType == PositionType::Free;
    if (free) {
        worldToNode = getWorldToNodeTransform();
    }
    const bool grouped = _positionType == PositionType::Grouped;
    const bool premultiply = _opacityModifyRGB;
    for (int i = 0; i < _particleCount; ++i) {
        float x = p.posx[i];
        float y = p.posy[i];
        // Grouped particles skip the shift, so they move with the emitter. The others are moved
        // back by the distance the reference point has travelled since their start position: in
        // relative mode, with a start of 10, a reference of 14 and posx 3, x becomes 3 - 4 = -1,
        // which is still 13 in the parent.
        if (!grouped) {
            const float dx = reference.x - p.startPosX[i];
            const float dy = reference.y - p.startPosY[i];
            if (free) {
                // The matrix is stored by columns, so m[0] and m[4] make up the x row, and m[1]
                // and m[5] the y row.
                x -= worldToNode.m[0] * dx + worldToNode.m[4] * dy;
                y -= worldToNode.m[1] * dx + worldToNode.m[5] * dy;
            } else {
                x -= dx;
                y -= dy;
            }
        }
        const float half = p.size[i] * 0.5f;
        const float r = p.rotation[i];
        TexturedQuad& quad = _quads[size_t(i)];
        if (r != 0.0f) {
            const float cr = std::cos(r * kDegreesToRadians);
            // The negated angle makes positive degrees turn clockwise with y up. At 90 degrees cr
            // is 0 and sr is -1, so the bottom right corner (half, -half) lands at (-half, -half).
            const float sr = std::sin(-r * kDegreesToRadians);
            auto corner = [&](TexturedVertex& vertex, float ox, float oy) {
                vertex.vertices.x = x + ox * cr - oy * sr;
                vertex.vertices.y = y + ox * sr + oy * cr;
            };
            corner(quad.bl, -half, -half);
            corner(quad.br, half, -half);
            corner(quad.tr, half, half);
            corner(quad.tl, -half, half);
        } else {
            quad.bl.vertices.x = x - half;
            quad.bl.vertices.y = y - half;
            quad.br.vertices.x = x + half;
            quad.br.vertices.y = y - half;
            quad.tr.vertices.x = x + half;
            quad.tr.vertices.y = y + half;
            quad.tl.vertices.x = x - half;
            quad.tl.vertices.y = y + half;
        }
        const float a = p.colorA[i];
        // Colour is multiplied by alpha before colourByte clamps it, so a red of 1.2 at alpha 0.5
        // gives 0.6 and the byte 153, not 127. Alpha itself is never scaled.
        const float k = premultiply ? a : 1.0f;
        const ColorRGBA colour(colourByte(p.colorR[i] * k), colourByte(p.colorG[i] * k),
                               colourByte(p.colorB[i] * k), colourByte(a));
        quad.bl.colors = colour;
        quad.br.colors = colour;
        quad.tl.colors = colour;
        quad.tr.colors = colour;
    }
}

void ParticleSystemQuad::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (_particleCount <= 0 || _texture == nullptr) {
        return;
    }
    // The command is given a pointer into _quads and is itself a member queued by address, so both
    // belong to this object.
    _quadCommand.init(_globalZOrder, _texture->getName(), _glProgramState, _blendFunc, _quads.data(),
                      _particleCount, transform, flags);
    renderer->addCommand(&_quadCommand);
}

} // namespace tessel
