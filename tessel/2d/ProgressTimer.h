// Shows part of a sprite by a percentage: a clock-hand sweep around a midpoint (radial) or a bar growing
// from a midpoint along chosen axes (bar). The sprite is not a child: the timer builds textured geometry
// of its own from the sprite's quad and draws it with one custom command, with the sprite's texture and
// blend function.
#pragma once

#include <cstdint>
#include <vector>

#include "2d/Node.h"
#include "math/Vec2.h"
#include "renderer/ColoredVertex2D.h"
#include "renderer/CustomCommand.h"

namespace tessel {

class Sprite;

class ProgressTimer : public Node {
public:
    enum class Type : int {
        /// A sweep clockwise from 12 o'clock (counter-clockwise when reversed) around the midpoint.
        RADIAL = 0,
        /// A rectangle growing from the midpoint by the bar change rate.
        BAR = 1,
    };

    /// A new autoreleased timer over the sprite (retained), or null.
    static ProgressTimer* create(Sprite* sprite);

    /// Releases the sprite.
    ~ProgressTimer() override;

    /// Percentage 0 (nothing built yet), radial, midpoint (0.5, 0.5), bar change rate (1, 1), anchor
    /// (0.5, 0.5), the sprite, and the position-texture-colour program. Returns true.
    bool initWithSprite(Sprite* sprite);

    /// Clamped to 0..100; a value equal to the current one rebuilds nothing.
    void setPercentage(float percentage);
    float getPercentage() const { return _percentage; }

    /// Drops the geometry; the next percentage change builds it for the new type.
    void setType(Type type);
    Type getType() const { return _type; }

    /// In the unit square of the sprite, each component clamped to 0..1.
    void setMidpoint(const Vec2& midpoint);
    const Vec2& getMidpoint() const { return _midpoint; }

    /// Per axis: 1 grows the bar with the percentage along it, 0 always spans the whole axis.
    void setBarChangeRate(const Vec2& rate) { _barChangeRate = rate; }
    const Vec2& getBarChangeRate() const { return _barChangeRate; }

    /// Radial: sweeps counter-clockwise. Bar: shows everything but the middle part.
    void setReverseDirection(bool reverse) { _reverseDirection = reverse; }
    bool isReverseDirection() const { return _reverseDirection; }

    /// Retains the new sprite, takes its content size and rebuilds geometry that existed.
    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return _sprite; }

    /// The sprite's colour and opacity (set on the sprite, then copied to the vertices).
    void setColor(const ColorRGB& color) override;
    const ColorRGB& getColor() const override;
    void setOpacity(uint8_t opacity) override;
    uint8_t getOpacity() const override;
    /// Every vertex takes the colour of the sprite quad's top-left corner.
    void updateColor() override;

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    /// The geometry built so far: a fan (radial) or a strip, two strips when a reversed bar.
    int getVertexCount() const { return int(_vertices.size()); }
    const ColoredVertex2D* getVertexData() const { return _vertices.empty() ? nullptr : _vertices.data(); }

protected:
    ProgressTimer();

    void updateProgress();
    void updateRadial();
    void updateBar();
    /// A point of the unit square in texture coordinates and in node coordinates of the sprite's quad.
    Vec2 textureCoordFromAlphaPoint(Vec2 alpha) const;
    Vec2 vertexFromAlphaPoint(Vec2 alpha) const;
    /// Corner i of the unit square, clockwise from the top right (counter-clockwise from the top left when
    /// reversed); (0, 0) for i >= 4.
    Vec2 boundaryTexCoord(int index) const;
    void setVertex(size_t index, Vec2 alpha);
    void onDraw(const Mat4& transform, uint32_t flags);

    Type _type = Type::RADIAL;
    Vec2 _midpoint;
    Vec2 _barChangeRate;
    float _percentage = 0.0f;
    Sprite* _sprite = nullptr;
    std::vector<ColoredVertex2D> _vertices;
    CustomCommand _customCommand;
    bool _reverseDirection = false;
};

} // namespace tessel
