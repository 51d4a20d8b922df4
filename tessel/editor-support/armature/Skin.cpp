/*
 * Places a bone's sprite in armature space and turns it into a quad. setSkinData builds the skin's
 * local matrix and keeps it apart in _skinTransform; updateArmatureTransform multiplies the bone's
 * matrix by it and stores the product as the node's cached transform, from which writeArmatureQuad
 * computes the corners. After the bone moves, updateArmatureTransform has to run again before the
 * quad is written.
 */
#include "editor-support/armature/Skin.h"

#include <new>
#include <utility>

#include "base/Create.h"
#include "base/Director.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/Bone.h"
#include "editor-support/armature/TransformHelp.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace mosaic {

namespace {

constexpr float kDegreesPerRadian = 57.29578f;

} // namespace

Skin* Skin::create() {
    return tessel::autoreleasedOrNull(new (std::nothrow) Skin(), [](Skin& s) { return s.init(); });
}

Skin* Skin::createWithSpriteFrameName(const std::string& frameName) {
    return tessel::autoreleasedOrNull(new (std::nothrow) Skin(),
                                      [&](Skin& s) { return s.initWithSpriteFrameName(frameName); });
}

bool Skin::initWithSpriteFrameName(const std::string& frameName) {
    _displayName = frameName;
    return Sprite::initWithSpriteFrameName(frameName);
}

bool Skin::initWithFile(const std::string& fileName) {
    _displayName = fileName;
    return Sprite::initWithFile(fileName);
}

void Skin::setSkinData(const BaseData& data) {
    _skinData.copy(&data);
    setScaleX(data.scaleX);
    setScaleY(data.scaleY);
    setRotationSkewX(data.skewX * kDegreesPerRadian);
    // The Y skew changes sign: 0.5 radians becomes about -28.65 degrees here, but +28.65 for the X
    // skew.
    setRotationSkewY(data.skewY * -kDegreesPerRadian);
    setPositionXY(data.x, data.y);
    // The cached transform holds the bone's part as well; unchanged values would hand that back.
    markTransformDirty();
    _skinTransform = getNodeToParentTransform();
    // Tested once per change of the skin data, so the update after each bone move need not examine
    // this matrix again.
    _skinTransformIsAffine = TransformHelp::isAffine2D(_skinTransform);
    updateArmatureTransform();
}

void Skin::setBone(Bone* bone) {
    _bone = bone;
    if (bone != nullptr && bone->getArmature() != nullptr) {
        _armature = bone->getArmature();
    }
}

void Skin::updateArmatureTransform() {
    if (_bone == nullptr) {
        return;
    }
    // Held as the node's cached transform until one of its own properties changes.
    const tessel::Mat4& boneTransform = _bone->nodeToArmatureTransform();
    // The short product needs both factors to be affine; otherwise the full matrix product runs.
    // In both, the skin's placement applies first and the bone's after it.
    if (_skinTransformIsAffine && _bone->isNodeToArmatureAffine()) {
        TransformHelp::concatAffine2D(boneTransform, _skinTransform, &_transform);
    } else {
        _transform = boneTransform * _skinTransform;
    }
    // Marked clean so that getNodeToParentTransform returns this product instead of rebuilding the
    // matrix from position, scale and skew, which hold the skin's part alone. The inverse belongs
    // to the old matrix and has to be recomputed.
    _transformDirty = false;
    _inverseDirty = true;
}

void Skin::setColorAndOpacity(const tessel::ColorRGB& color, uint8_t opacity) {
    if (_parent != nullptr || !_children.empty()) {
        // A parent may cascade into the skin and the skin into its children: the general path.
        setColor(color);
        setOpacity(opacity);
        return;
    }
    // Without a parent the displayed values are the real ones.
    _displayedColor = _realColor = color;
    _displayedOpacity = _realOpacity = opacity;
    updateColor();
}

void Skin::updateTransform() {
    writeArmatureQuad(&_quad);
}

void Skin::writeArmatureQuad(tessel::TexturedQuad* out) const {
    // Colours and texture coordinates are the skin's own; out may be the skin's quad itself.
    out->bl.colors = _quad.bl.colors;
    out->br.colors = _quad.br.colors;
    out->tl.colors = _quad.tl.colors;
    out->tr.colors = _quad.tr.colors;
    out->bl.texCoords = _quad.bl.texCoords;
    out->br.texCoords = _quad.br.texCoords;
    out->tl.texCoords = _quad.tl.texCoords;
    out->tr.texCoords = _quad.tr.texCoords;
    if (!_visible) {
        out->bl.vertices = out->br.vertices = out->tl.vertices = out->tr.vertices = tessel::Vec3(0, 0, 0);
        return;
    }
    const float* m = getNodeToParentTransform().m;
    float x1 = _offsetPosition.x;
    float y1 = _offsetPosition.y;
    float x2 = x1 + _rect.size.width;
    float y2 = y1 + _rect.size.height;
    // Swapping the edges mirrors the image: the left corners move to the right edge while each
    // keeps its texture coordinates.
    if (_flippedX) {
        std::swap(x1, x2);
    }
    if (_flippedY) {
        std::swap(y1, y2);
    }
    const float cr = m[0];
    const float sr = m[1];
    const float cr2 = m[5];
    // The matrix is stored by columns: m[0], m[1] are the x axis, m[4], m[5] the y axis, m[12],
    // m[13] the translation. The negated m[4] cancels against the minus in the corner formulas.
    const float sr2 = -m[4];
    const float x = m[12];
    const float y = m[13];
    const float z = _positionZ;
    // Example: for a quarter turn (cr 0, sr 1, cr2 0, sr2 1) moved by (10, 20), the point (4, 2)
    // lands at x = 0 - 2 + 10 = 8 and y = 4 + 0 + 20 = 24.
    out->bl.vertices = tessel::Vec3(x1 * cr - y1 * sr2 + x, x1 * sr + y1 * cr2 + y, z);
    out->br.vertices = tessel::Vec3(x2 * cr - y1 * sr2 + x, x2 * sr + y1 * cr2 + y, z);
    out->tr.vertices = tessel::Vec3(x2 * cr - y2 * sr2 + x, x2 * sr + y2 * cr2 + y, z);
    out->tl.vertices = tessel::Vec3(x1 * cr - y2 * sr2 + x, x1 * sr + y2 * cr2 + y, z);
}

void Skin::draw(tessel::Renderer* renderer, const tessel::Mat4& /*transform*/, uint32_t flags) {
    if (_texture == nullptr) {
        return;
    }
    // The transform argument is ignored because the quad's corners already include the skin's own
    // transform; applying it again would place the skin twice.
    const tessel::Mat4& modelView = _director->getMatrix(tessel::MatrixStackType::ModelView);
    _quadCommand.init(_globalZOrder, _texture->getName(), _glProgramState, _blendFunc, &_quad, 1, modelView,
                      flags);
    renderer->addCommand(&_quadCommand);
}

tessel::Mat4 Skin::getNodeToWorldTransform() const {
    if (_armature == nullptr) {
        return Sprite::getNodeToWorldTransform();
    }
    // The skin's transform leads straight into armature space, so the armature takes the place of
    // a node parent here.
    return _armature->getNodeToWorldTransform() * getNodeToParentTransform();
}

} // namespace mosaic
