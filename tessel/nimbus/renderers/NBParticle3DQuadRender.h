// The "Billboard" render: one quad per live particle, facing the camera or oriented by a common or the
// particle's own direction, with the particle's place on the quad chosen by its origin and its texture
// cell picked from an atlas of rows and columns.
#pragma once

#include <cstdint>
#include <string>

#include "math/Vec2.h"
#include "math/Vec3.h"
#include "nimbus/renderers/NBParticle3DEntityRender.h"

namespace tessel {

class NBParticle3DQuadRender : public NBParticle3DEntityRender {
public:
    enum Type {
        POINT = 0,
        ORIENTED_COMMON,
        ORIENTED_SELF,
        ORIENTED_SHAPE,
        PERPENDICULAR_COMMON,
        PERPENDICULAR_SELF
    };
    enum Origin {
        TOP_LEFT = 0,
        TOP_CENTER,
        TOP_RIGHT,
        CENTER_LEFT,
        CENTER,
        CENTER_RIGHT,
        BOTTOM_LEFT,
        BOTTOM_CENTER,
        BOTTOM_RIGHT
    };
    enum RotateType { TEXTURE_COORDS = 0, VERTEX };

    /// A point billboard render drawing with the texture at `texturePath` (untextured when empty or not
    /// loading). Autoreleased; null when allocation fails. Main thread.
    static NBParticle3DQuadRender* create(const std::string& texturePath = "");

    /// Builds and queues the quads of the technique's live particles. Main thread.
    void render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* system) override;
    NBRender* clone() override;
    /// The base's attributes, then type, origin, rotation type, common vectors and the atlas.
    void copyAttributesTo(NBParticle3DQuadRender* render) const;

    /// Perpendicular types (4, 5) show both faces: culling goes off for them and on for the others.
    void setType(int type);
    int getType() const { return _type; }
    void setOrigin(int origin) { _origin = origin; }
    int getOrigin() const { return _origin; }
    void setRotateType(int rotateType) { _rotateType = rotateType; }
    int getRotateType() const { return _rotateType; }
    void setCommonDirection(const Vec3& direction) { _commonDirection = direction; }
    const Vec3& getCommonDirection() const { return _commonDirection; }
    void setCommonUp(const Vec3& up) { _commonUp = up; }
    const Vec3& getCommonUp() const { return _commonUp; }
    /// Atlas rows; the row step is 1 / rows.
    void setTextureCoordsRows(uint16_t rows);
    uint16_t getTextureCoordsRows() const { return _textureCoordsRows; }
    /// Atlas columns; the column step is 1 / columns.
    void setTextureCoordsColumns(uint16_t columns);
    uint16_t getTextureCoordsColumns() const { return _textureCoordsColumns; }

    /// The texture corners of atlas cell `frame` (columns first, rows from the top of the texture down),
    /// left-bottom and right-top.
    void atlasCell(uint16_t frame, Vec2* outLeftBottom, Vec2* outRightTop) const;

protected:
    NBParticle3DQuadRender();

    int _type = POINT;
    int _origin = CENTER;
    int _rotateType = TEXTURE_COORDS;
    Vec3 _commonDirection{0.0f, 0.0f, 1.0f};
    Vec3 _commonUp{0.0f, 1.0f, 0.0f};
    uint16_t _textureCoordsRows = 1;
    uint16_t _textureCoordsColumns = 1;
    float _textureCoordsRowStep = 1.0f;
    float _textureCoordsColStep = 1.0f;
};

} // namespace tessel
