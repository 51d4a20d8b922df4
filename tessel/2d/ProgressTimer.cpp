/*
 * Turns a percentage into a short vertex list cut from a sprite's quad and draws it directly
 * through GL. A new percentage goes through updateProgress to the radial or bar builder, which
 * places points in the unit square; setVertex then maps each point to texture and node
 * coordinates. The vertex list is the state that links the steps: while it is empty nothing is
 * drawn, and its size or emptiness tells the builders whether the fixed points must be written
 * again. Drawing is split in two, with draw queuing a command whose callback, onDraw, reads the
 * list.
 */
#include "2d/ProgressTimer.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "2d/Sprite.h"
#include "base/Director.h"
#include "base/Macros.h"
#include "platform/GLCheck.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace tessel {

namespace {

constexpr float kFullTurnRadians = 6.2831855f;

// The z part of the 3D cross product. It is zero for parallel vectors, which is how updateRadial
// finds edges the ray cannot meet.
float cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}

} // namespace

ProgressTimer::ProgressTimer() = default;

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    auto* timer = new (std::nothrow) ProgressTimer();
    if (timer != nullptr && timer->initWithSprite(sprite)) {
        timer->autorelease();
        return timer;
    }
    delete timer;
    return nullptr;
}

ProgressTimer::~ProgressTimer() {
    TS_SAFE_RELEASE_NULL(_sprite);
}

bool ProgressTimer::initWithSprite(Sprite* sprite) {
    _percentage = 0.0f;
    // Emptied before setSprite below, which rebuilds geometry only when there is some.
    _vertices.clear();
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _type = Type::RADIAL;
    _reverseDirection = false;
    setMidpoint(Vec2(0.5f, 0.5f));
    _barChangeRate = Vec2(1.0f, 1.0f);
    setSprite(sprite);
    setGLProgramState(
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::kShaderNamePositionTextureColor));
    return true;
}

void ProgressTimer::setPercentage(float percentage) {
    // The raw argument is compared, so 150 given at 100 still rebuilds, with the same clamped
    // value. Giving 0 to a fresh timer returns here and leaves the list empty.
    if (percentage == _percentage) {
        return;
    }
    _percentage = std::clamp(percentage, 0.0f, 100.0f);
    updateProgress();
}

void ProgressTimer::setType(Type type) {
    if (type == _type) {
        return;
    }
    // The builders judge the old list by its size or emptiness only. A bar strip of 4 vertices
    // would pass for a radial fan that also needs 4, and its fixed points would stay those of the
    // bar.
    _vertices.clear();
    _type = type;
}

void ProgressTimer::setMidpoint(const Vec2& midpoint) {
    _midpoint = Vec2(std::clamp(midpoint.x, 0.0f, 1.0f), std::clamp(midpoint.y, 0.0f, 1.0f));
}

void ProgressTimer::setSprite(Sprite* sprite) {
    if (sprite == _sprite) {
        return;
    }
    // Retained before the old sprite is released, in case the old one holds the last reference to
    // the new one.
    TS_SAFE_RETAIN(sprite);
    TS_SAFE_RELEASE(_sprite);
    _sprite = sprite;
    setContentSize(_sprite != nullptr ? _sprite->getContentSize() : Size::ZERO);
    if (!_vertices.empty()) {
        // An empty list makes the builder write the fixed points too, now from the new sprite's
        // quad. With a null sprite the builder returns at once and the list stays empty.
        _vertices.clear();
        updateProgress();
    }
}

void ProgressTimer::setColor(const ColorRGB& color) {
    if (_sprite != nullptr) {
        _sprite->setColor(color);
    }
    updateColor();
}

const ColorRGB& ProgressTimer::getColor() const {
    return _sprite != nullptr ? _sprite->getColor() : Node::getColor();
}

void ProgressTimer::setOpacity(uint8_t opacity) {
    if (_sprite != nullptr) {
        _sprite->setOpacity(opacity);
    }
    updateColor();
}

uint8_t ProgressTimer::getOpacity() const {
    return _sprite != nullptr ? _sprite->getOpacity() : Node::getOpacity();
}

void ProgressTimer::updateColor() {
    if (_sprite == nullptr || _vertices.empty()) {
        return;
    }
    // The corner colour carries alpha as well, so setOpacity reaches the vertices by this same
    // copy.
    const ColorRGBA colour = _sprite->getQuad().tl.colors;
    for (ColoredVertex2D& vertex : _vertices) {
        vertex.colors = colour;
    }
}

Vec2 ProgressTimer::textureCoordFromAlphaPoint(Vec2 alpha) const {
    if (_sprite == nullptr) {
        return Vec2::ZERO;
    }
    const TexturedQuad& quad = _sprite->getQuad();
    const Vec2 min = quad.bl.texCoords;
    const Vec2 max = quad.tr.texCoords;
    // A rotated frame is stored turned a quarter: its x runs along the texture's y.
    if (_sprite->isTextureRectRotated()) {
        std::swap(alpha.x, alpha.y);
    }
    // A blend between two opposite corners: with min.x 0.2 and max.x 0.6, an alpha.x of 0.25 gives
    // 0.2 * 0.75 + 0.6 * 0.25 = 0.3.
    return Vec2(min.x * (1.0f - alpha.x) + max.x * alpha.x, min.y * (1.0f - alpha.y) + max.y * alpha.y);
}

// Blends the corner positions as textureCoordFromAlphaPoint blends texture coordinates, but
// without the swap, which concerns only how the image lies in the texture.
Vec2 ProgressTimer::vertexFromAlphaPoint(Vec2 alpha) const {
    if (_sprite == nullptr) {
        return Vec2::ZERO;
    }
    const TexturedQuad& quad = _sprite->getQuad();
    const Vec2 min(quad.bl.vertices.x, quad.bl.vertices.y);
    const Vec2 max(quad.tr.vertices.x, quad.tr.vertices.y);
    return Vec2(min.x * (1.0f - alpha.x) + max.x * alpha.x, min.y * (1.0f - alpha.y) + max.y * alpha.y);
}

Vec2 ProgressTimer::boundaryTexCoord(int index) const {
    // Bits of 0x4B, two per corner: (1, 1), (1, 0), (0, 0), (0, 1) read from the low end, the reversed
    // order read from the high end.
    constexpr unsigned kCornerBits = 0x4B;
    if (index < 0 || index >= 4) {
        return Vec2::ZERO;
    }
    // For index 1 the reversed order reads bits 5 and 4 and gives (0, 0), while the forward order
    // reads bits 3 and 2 and gives (1, 0).
    if (_reverseDirection) {
        return Vec2(float((kCornerBits >> (7 - 2 * index)) & 1), float((kCornerBits >> (6 - 2 * index)) & 1));
    }
    return Vec2(float((kCornerBits >> (2 * index + 1)) & 1), float((kCornerBits >> (2 * index)) & 1));
}

// Leaves the colour alone, so a builder that has just sized the list must also call updateColor.
void ProgressTimer::setVertex(size_t index, Vec2 alpha) {
    _vertices[index].texCoords = textureCoordFromAlphaPoint(alpha);
    _vertices[index].vertices = vertexFromAlphaPoint(alpha);
}

void ProgressTimer::updateProgress() {
    switch (_type) {
    case Type::RADIAL:
        updateRadial();
        break;
    case Type::BAR:
        updateBar();
        break;
    }
}

// Builds a triangle fan: the midpoint, the 12 o'clock point, each corner the sweep has passed, and
// the point where the clock hand meets the square's edge. At 25 percent with a centred midpoint,
// the hand meets the right edge at (1, 0.5) after passing corner (1, 1), so the fan has 4
// vertices.
void ProgressTimer::updateRadial() {
    if (_sprite == nullptr) {
        return;
    }
    const float alpha = _percentage / 100.0f;
    // A positive angle turns counter-clockwise, so the forward sweep takes the rest of the turn:
    // 25 percent becomes 270 degrees, which is 90 degrees clockwise.
    const float angle = kFullTurnRadians * (_reverseDirection ? alpha : 1.0f - alpha);
    const Vec2 top(_midpoint.x, 1.0f);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const Vec2 swept(_midpoint.x + (top.x - _midpoint.x) * c - (top.y - _midpoint.y) * s,
                     _midpoint.y + (top.x - _midpoint.x) * s + (top.y - _midpoint.y) * c);

    Vec2 hit = top;
    int index = 0;
    // At both ends of the range the ray points straight up, where either half of the top edge
    // could claim it, so the search is skipped. 0 percent gives 3 vertices with no area, 100
    // percent gives 7 that cover the whole square.
    if (alpha == 1.0f) {
        index = 4;
    } else if (alpha != 0.0f) {
        // The ray from the midpoint through `swept` against the square's edges, the top edge split at
        // the 12 o'clock point (the midpoint's x, on whichever side the sweep starts).
        float smallestT = HUGE_VALF;
        const Vec2 ray = swept - _midpoint;
        for (int i = 0; i <= 4; ++i) {
            Vec2 a = boundaryTexCoord(i % 4);
            Vec2 b = boundaryTexCoord((i + 3) % 4);
            if (i == 0) {
                b = Vec2(_midpoint.x, b.y);
            } else if (i == 4) {
                a = Vec2(_midpoint.x, a.y);
            }
            const Vec2 edge = b - a;
            const float denominator = cross(edge, ray);
            // The ray runs almost parallel to this edge, and dividing by so small a value would
            // give a meaningless distance.
            if (std::fabs(denominator) < 1e-7f) {
                continue;
            }
            const Vec2 w = _midpoint - a;
            const float along = cross(w, ray) / denominator;
            const float t = cross(w, edge) / denominator;
            // Both halves of the top edge lie on one line and give the same t, so only the
            // position along the edge tells them apart. The other edges need no such test: from
            // inside the square, the nearest line ahead is the one the ray hits.
            if ((i == 0 || i == 4) && !(along >= 0.0f && along <= 1.0f)) {
                continue;
            }
            if (t >= 0.0f && t < smallestT) {
                smallestT = t;
                index = i;
            }
        }
        hit = _midpoint + ray * smallestT;
    }

    const size_t needed = size_t(index) + 3;
    // While the hand stays on one edge the size does not change, and only the last vertex has to
    // move.
    const bool rebuild = _vertices.size() != needed;
    if (rebuild) {
        _vertices.assign(needed, ColoredVertex2D{});
    }
    updateColor();
    if (rebuild) {
        setVertex(0, _midpoint);
        setVertex(1, top);
        for (int i = 0; i < index; ++i) {
            setVertex(size_t(i) + 2, boundaryTexCoord(i));
        }
    }
    setVertex(needed - 1, hit);
}

// Finds the bar's rectangle in the unit square, then writes it as one strip or, when reversed, as
// the inner edges of two strips. Rate 1 on an axis gives a length equal to the percentage, rate 0
// the full length.
void ProgressTimer::updateBar() {
    if (_sprite == nullptr) {
        return;
    }
    const float alpha = _percentage / 100.0f;
    const Vec2 offset((1.0f - _barChangeRate.x + alpha * _barChangeRate.x) * 0.5f,
                      (1.0f - _barChangeRate.y + alpha * _barChangeRate.y) * 0.5f);
    Vec2 min = _midpoint - offset;
    Vec2 max = _midpoint + offset;
    // An overhang is moved to the other side so the bar keeps its length. With midpoint x 0, rate
    // 1 and 30 percent, the span -0.15 to 0.15 becomes 0 to 0.3.
    if (min.x < 0.0f) {
        max.x -= min.x;
        min.x = 0.0f;
    }
    if (max.x > 1.0f) {
        min.x -= max.x - 1.0f;
        max.x = 1.0f;
    }
    if (min.y < 0.0f) {
        max.y -= min.y;
        min.y = 0.0f;
    }
    if (max.y > 1.0f) {
        min.y -= max.y - 1.0f;
        max.y = 1.0f;
    }

    size_t first = 0;
    if (!_reverseDirection) {
        if (_vertices.empty()) {
            _vertices.assign(4, ColoredVertex2D{});
        }
    } else {
        if (_vertices.empty()) {
            _vertices.assign(8, ColoredVertex2D{});
            // Vertices 0 and 1 are the sprite's left edge and 6 and 7 its right edge. They stay
            // put, while 2 to 5 follow the bar on each later update.
            setVertex(0, Vec2(0, 1));
            setVertex(1, Vec2(0, 0));
            setVertex(6, Vec2(1, 1));
            setVertex(7, Vec2(1, 0));
        }
        first = 2;
    }
    setVertex(first + 0, Vec2(min.x, max.y));
    setVertex(first + 1, Vec2(min.x, min.y));
    setVertex(first + 2, Vec2(max.x, max.y));
    setVertex(first + 3, Vec2(max.x, min.y));
    updateColor();
}

void ProgressTimer::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (_vertices.empty() || _sprite == nullptr) {
        return;
    }
    _customCommand.init(_globalZOrder, transform, flags);
    // The transform is captured by value, so the callback does not depend on the reference passed
    // in. The vertices are not copied: onDraw reads them, and checks the sprite and list again,
    // when it runs.
    _customCommand.func = [this, transform, flags]() { onDraw(transform, flags); };
    renderer->addCommand(&_customCommand);
}

void ProgressTimer::onDraw(const Mat4& transform, uint32_t) {
    if (_glProgramState == nullptr || _sprite == nullptr || _vertices.empty()) {
        return;
    }
    GLProgram* program = _glProgramState->getGLProgram();
    program->use();
    program->setUniformsForBuiltins(transform);
    const BlendFunc& blend = _sprite->getBlendFunc();
    GLStateCache::blendFunc(blend.src, blend.dst);
    GLStateCache::enableVertexAttribs((1u << GLProgram::VERTEX_ATTRIB_POSITION) |
                                      (1u << GLProgram::VERTEX_ATTRIB_COLOR) |
                                      (1u << GLProgram::VERTEX_ATTRIB_TEX_COORD));
    GLStateCache::bindTexture2D(_sprite->getTexture() != nullptr ? _sprite->getTexture()->getName() : 0);
    // With no buffer bound, GL takes the pointers below as addresses in client memory; with one
    // bound it would take them as offsets into that buffer.
    TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, 0));
    constexpr GLsizei kStride = sizeof(ColoredVertex2D);
    const auto* bytes = reinterpret_cast<const uint8_t*>(_vertices.data());
    TS_GL_CHECK(glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, kStride,
                                      bytes + offsetof(ColoredVertex2D, vertices)));
    // GL_TRUE scales the colour bytes from 0..255 to 0..1 for the shader.
    TS_GL_CHECK(glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride,
                                      bytes + offsetof(ColoredVertex2D, colors)));
    TS_GL_CHECK(glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, kStride,
                                      bytes + offsetof(ColoredVertex2D, texCoords)));

    const GLsizei count = GLsizei(_vertices.size());
    int draws = 1;
    if (_type == Type::RADIAL) {
        TS_GL_CHECK(glDrawArrays(GL_TRIANGLE_FAN, 0, count));
    } else if (!_reverseDirection) {
        TS_GL_CHECK(glDrawArrays(GL_TRIANGLE_STRIP, 0, count));
    } else {
        // Two separate strips of 4 vertices each, since a single strip of 8 would also fill the
        // gap between them with triangles.
        TS_GL_CHECK(glDrawArrays(GL_TRIANGLE_STRIP, 0, count / 2));
        TS_GL_CHECK(glDrawArrays(GL_TRIANGLE_STRIP, 4, count / 2));
        draws = 2;
    }
    Renderer* renderer = _director->getRenderer();
    renderer->addDrawnBatches(draws);
    renderer->addDrawnVertices(count);
}

} // namespace tessel
