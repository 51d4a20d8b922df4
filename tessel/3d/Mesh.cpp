/*
 * Draws one piece of index data with a material, a texture and an optional skin, through a single
 * mesh command it owns. Setters that affect batching call bindMeshCommand(), so the command's id
 * follows the current state; a texture or blend set before there is a material is kept until
 * setMaterial() applies it. draw() refills the command, writes colour, bone palette and lights
 * into the uniforms of each pass, then queues it. Uniform slots are cached per pass and looked up
 * again when its program state changes. Index data should be set before the material, as
 * setMaterial() builds the vertex bindings from it.
 */
#include "3d/Mesh.h"

#include <algorithm>
#include <new>

#include "2d/AmbientLight.h"
#include "2d/BaseLight.h"
#include "2d/DirectionLight.h"
#include "2d/PointLight.h"
#include "2d/Scene.h"
#include "2d/SpotLight.h"
#include "3d/Bone3D.h"
#include "3d/MeshIndexData.h"
#include "3d/MeshSkin.h"
#include "base/Configuration.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "platform/Image.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/IndexBuffer.h"
#include "renderer/Material.h"
#include "renderer/Pass.h"
#include "renderer/Renderer.h"
#include "renderer/Technique.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "renderer/UniformValue.h"
#include "renderer/VertexAttribBinding.h"
#include "renderer/VertexBuffer.h"

namespace tessel {
namespace {

// Vertex uniform vectors the skinning programs need besides the palette: the matrices and colour.
constexpr int kSkinProgramOtherUniformVectors = 16;

// Gives a 1x1 transparent black texture, kept in the texture cache under kDummyTextureKey so that
// later calls find it there. The result is borrowed, and null when there is no cache or the image
// cannot be made.
Texture2D* dummyTexture() {
    TextureCache* cache = Director::getInstance()->getTextureCache();
    if (cache == nullptr) {
        return nullptr;
    }
    if (Texture2D* texture = cache->getTextureForKey(Mesh::kDummyTextureKey)) {
        return texture;
    }
    auto* image = new (std::nothrow) Image();
    if (image == nullptr) {
        return nullptr;
    }
    const unsigned char transparentBlack[4] = {0, 0, 0, 0};
    Texture2D* texture = nullptr;
    if (image->initWithRawData(transparentBlack, 4, 1, 1, 8, false)) {
        texture = cache->addImage(image, Mesh::kDummyTextureKey);
    }
    image->release();
    return texture;
}

// What the program state's setters do, on a slot found before: nothing when the program lacks it.
void setVec3(UniformValue* slot, const Vec3& value) {
    if (slot != nullptr) {
        slot->setVec3(&value.x);
    }
}

void setVec4(UniformValue* slot, const Vec4& value) {
    if (slot != nullptr) {
        slot->setVec4(&value.x);
    }
}

// T must consist of packed floats, such as Vec3 or float itself. The count passed is in elements:
// 4 Vec3 values pass 4, though they are 12 floats.
template <typename T> void setArray(UniformValue* slot, const std::vector<T>& values) {
    if (slot != nullptr) {
        slot->setFloatv(reinterpret_cast<const float*>(values.data()), unsigned(values.size()));
    }
}

// Divides the channels by 255 and scales by the intensity without clamping: channel 255 at
// intensity 2 gives 2.0.
Vec3 lightColor(const BaseLight* light) {
    const ColorRGB& color = light->getDisplayedColor();
    const float intensity = light->getIntensity();
    return Vec3(intensity * color.r / 255.0f, intensity * color.g / 255.0f, intensity * color.b / 255.0f);
}

Vec3 normalized(Vec3 v) {
    v.normalize();
    return v;
}

Vec3 worldPosition(const Node* node) {
    const Mat4 world = node->getNodeToWorldTransform();
    return Vec3(world.m[12], world.m[13], world.m[14]);
}

} // namespace

// Returns an autoreleased mesh, so a caller that keeps it must retain it. The bone limit is
// checked before anything is allocated, which is why setSkin()'s result can be ignored below. The
// skin goes in after the index data, so the box is computed again with both known.
Mesh* Mesh::create(const std::string& name, MeshIndexData* indexData, MeshSkin* skin) {
    TS_FAIL_IF(skin != nullptr && int(skin->getBoneCount()) > getMaxSkinBones(), nullptr,
               "mesh: '%s' has a skin of %zu bones, above the %d the skinning programs hold", name.c_str(),
               skin->getBoneCount(), getMaxSkinBones());
    auto* mesh = new (std::nothrow) Mesh();
    if (mesh == nullptr) {
        return nullptr;
    }
    mesh->autorelease();
    mesh->bindMeshCommand();
    mesh->_name = name;
    mesh->setMeshIndexData(indexData);
    mesh->setSkin(skin);
    return mesh;
}

// The limit is worked out once and kept, so the first call needs a current GL context. A bone
// takes three uniform vectors: 128 vectors leave (128 - 16) / 3 = 37 bones, if kMaxSkinBones is
// not lower. A negative result becomes 0, which refuses any skin that has bones.
int Mesh::getMaxSkinBones() {
    static int s_maxBones = -1;
    if (s_maxBones < 0) {
        GLint vectors = 0;
        glGetIntegerv(GL_MAX_VERTEX_UNIFORM_VECTORS, &vectors);
        const int available = (int(vectors) - kSkinProgramOtherUniformVectors) / 3;
        s_maxBones = kMaxSkinBones;
        if (available < kMaxSkinBones) {
            s_maxBones = available > 0 ? available : 0;
            log("mesh: the GL context has %d vertex uniform vectors; skinned meshes are limited to %d bones",
                int(vectors), s_maxBones);
        }
    }
    return s_maxBones;
}

Mesh::~Mesh() {
    for (PassUniforms& uniforms : _passUniforms) {
        TS_SAFE_RELEASE(uniforms.programState);
    }
    TS_SAFE_RELEASE(_texture);
    TS_SAFE_RELEASE(_skin);
    TS_SAFE_RELEASE(_meshIndexData);
    TS_SAFE_RELEASE(_material);
}

void Mesh::setMeshIndexData(MeshIndexData* indexData) {
    if (indexData == _meshIndexData) {
        return;
    }
    // Retaining before releasing keeps the new object alive even if the old one held its last
    // reference.
    TS_SAFE_RETAIN(indexData);
    TS_SAFE_RELEASE(_meshIndexData);
    _meshIndexData = indexData;
    calculateAABB();
    bindMeshCommand();
}

// A refused skin leaves the current one in place. An accepted one changes the box, which depends
// on the root bone.
bool Mesh::setSkin(MeshSkin* skin) {
    if (skin == _skin) {
        return true;
    }
    TS_FAIL_IF(skin != nullptr && int(skin->getBoneCount()) > getMaxSkinBones(), false,
               "mesh: '%s' refuses a skin of %zu bones, above the %d the skinning programs hold",
               _name.c_str(), skin->getBoneCount(), getMaxSkinBones());
    TS_SAFE_RETAIN(skin);
    TS_SAFE_RELEASE(_skin);
    _skin = skin;
    calculateAABB();
    return true;
}

// Null means the dummy texture. The passes are filled even when the texture is the one already
// held, because setMaterial() calls this with _texture to supply a new material. Only the current
// technique's passes receive it.
void Mesh::setTexture(Texture2D* texture) {
    if (texture == nullptr) {
        texture = dummyTexture();
    }
    if (texture != _texture) {
        TS_SAFE_RETAIN(texture);
        TS_SAFE_RELEASE(_texture);
        _texture = texture;
    }
    if (_material != nullptr && _material->getTechnique() != nullptr) {
        for (Pass* pass : _material->getTechnique()->getPasses()) {
            pass->setTexture(_texture);
        }
    }
    bindMeshCommand();
}

void Mesh::setTexture(const std::string& path) {
    TextureCache* cache = Director::getInstance()->getTextureCache();
    setTexture(cache != nullptr ? cache->addImage(path) : nullptr);
}

// The order matters: vertex bindings are built for the passes of every technique, then the held
// texture and a pending blend are pushed in, and the batching id is taken last, once these are
// settled. Passing the same material again rebuilds its bindings.
void Mesh::setMaterial(Material* material) {
    if (material != _material) {
        TS_SAFE_RETAIN(material);
        TS_SAFE_RELEASE(_material);
        _material = material;
    }
    if (_material != nullptr && _meshIndexData != nullptr) {
        for (Technique* technique : _material->getTechniques()) {
            for (Pass* pass : technique->getPasses()) {
                pass->setVertexAttribBinding(
                    VertexAttribBinding::create(_meshIndexData, pass->getGLProgramState()));
            }
        }
    }
    if (_texture != nullptr) {
        setTexture(_texture);
    }
    if (_blendDirty) {
        setBlendFunc(_blend);
    }
    bindMeshCommand();
}

// Wraps the program state in a new material and hands it the old one's state block, so blend and
// depth settings carry over. If no material can be made, the current one stays.
void Mesh::setGLProgramState(GLProgramState* programState) {
    Material* material = Material::createWithGLStateProgram(programState);
    if (material == nullptr) {
        return;
    }
    if (_material != nullptr) {
        material->setStateBlock(_material->getStateBlock());
    }
    setMaterial(material);
}

GLProgramState* Mesh::getGLProgramState() const {
    if (_material == nullptr || _material->getTechnique() == nullptr) {
        return nullptr;
    }
    Pass* pass = _material->getTechnique()->getPassByIndex(0);
    return pass != nullptr ? pass->getGLProgramState() : nullptr;
}

// Stores the blend and marks it pending until a material takes it. The material test stands
// outside the comparison because setMaterial() calls this with an unchanged _blend.
void Mesh::setBlendFunc(const BlendFunc& blend) {
    if (blend != _blend) {
        _blend = blend;
        _blendDirty = true;
    }
    if (_material != nullptr) {
        _material->getStateBlock()->setBlendFunc(_blend);
        _blendDirty = false;
        bindMeshCommand();
    }
}

void Mesh::setVisible(bool visible) {
    if (visible == _visible) {
        return;
    }
    _visible = visible;
    if (_visibleChanged) {
        _visibleChanged();
    }
}

// With a skin, the box is carried by the root bone's world matrix combined with its inverse bind
// pose, as the root stands at this moment. Later bone movement does not change it until this runs
// again, and other bones are not considered.
void Mesh::calculateAABB() {
    if (_meshIndexData == nullptr) {
        return;
    }
    _aabb = _meshIndexData->getAABB();
    // An empty box has no corners to carry: transforming it would make a box of junk extremes.
    if (_skin == nullptr || _aabb.isEmpty()) {
        return;
    }
    if (Bone3D* root = _skin->getRootBone()) {
        Mat4 bindRelative;
        root->getWorldMat().multiply(_skin->getInverseBindPose(root), &bindRelative);
        _aabb.transform(bindRelative);
    }
}

// Refreshes the id that decides which meshes may share a batch, so it must run after a change of
// texture, program state, buffers or blend. It does nothing until material, technique and index
// data are present. It also switches culling and depth test on in the material's state block,
// overriding what was set there.
void Mesh::bindMeshCommand() {
    if (_material == nullptr || _meshIndexData == nullptr || _material->getTechnique() == nullptr) {
        return;
    }
    Pass* pass = _material->getTechnique()->getPassByIndex(0);
    if (pass == nullptr) {
        return;
    }
    const GLuint textureId = pass->getTexture() != nullptr ? pass->getTexture()->getName() : 0;
    VertexBuffer* vertexBuffer = _meshIndexData->getVertexBuffer();
    IndexBuffer* indexBuffer = _meshIndexData->getIndexBuffer();
    // The mesh's own blend goes into the id: meshes of different blends must not share a batch, whose
    // state is set up once by its first command.
    _meshCommand.genMaterialID(textureId, pass->getGLProgramState(),
                               vertexBuffer != nullptr ? vertexBuffer->getVBO() : 0,
                               indexBuffer != nullptr ? indexBuffer->getVBO() : 0, _blend);
    _material->getStateBlock()->setCullFace(true);
    _material->getStateBlock()->setDepthTest(true);
}

// Queues a pointer to the member command, so the mesh must stay alive until the renderer is done
// with it, and a second draw before then would overwrite the first one's values. Nothing is queued
// while the mesh is hidden or lacks a material, technique or buffer.
void Mesh::draw(Renderer* renderer, float globalZOrder, const Mat4& transform, uint32_t flags,
                uint32_t lightMask, const Vec4& color) {
    if (!_visible || _material == nullptr || _meshIndexData == nullptr ||
        _material->getTechnique() == nullptr) {
        return;
    }
    VertexBuffer* vertexBuffer = _meshIndexData->getVertexBuffer();
    IndexBuffer* indexBuffer = _meshIndexData->getIndexBuffer();
    if (vertexBuffer == nullptr || indexBuffer == nullptr) {
        return;
    }
    // An alpha of 0.5, or the _transparent flag, makes the mesh ignore globalZOrder in favour of
    // 0, blend, and stay out of batches. Otherwise blending is switched off.
    const bool transparent = color.w < 1.0f || _transparent;
    const uint32_t commandFlags = transparent ? (flags | RenderCommand::kFlagRender3D) : flags;
    _meshCommand.init(transparent ? 0.0f : globalZOrder, _material, vertexBuffer->getVBO(),
                      indexBuffer->getVBO(), _meshIndexData->getPrimitiveType(), GL_UNSIGNED_SHORT,
                      indexBuffer->getIndexNumber(), transform, commandFlags);
    RenderState::StateBlock* stateBlock = _material->getStateBlock();
    stateBlock->setDepthWrite(true);
    stateBlock->setBlend(transparent);
    _meshCommand.setSkipBatching(transparent);
    _meshCommand.setTransparent(transparent);
    _meshCommand.set3D(true);

    Scene* scene = Director::getInstance()->getRunningScene();
    const bool hasLights = scene != nullptr && !scene->getLights().empty();
    const RefVector<Pass*>& passes = _material->getTechnique()->getPasses();
    for (size_t i = 0; i < passes.size(); ++i) {
        Pass* pass = passes.at(i);
        // Points into _passUniforms, which passUniforms() may resize, so it is fetched afresh for
        // each pass.
        UniformValue* const* slots = passUniforms(i, pass->getGLProgramState()).slots;
        // The colour goes first because writeLightUniforms() may replace it with one tinted by
        // ambient light.
        setVec4(slots[kColorUniform], color);
        if (_skin != nullptr && _skin->getBoneCount() > 0 && slots[kMatrixPaletteUniform] != nullptr) {
            const Vec4* palette = _skin->getMatrixPalette();
            slots[kMatrixPaletteUniform]->setFloatv(palette != nullptr ? &palette->x : nullptr,
                                                    unsigned(_skin->getMatrixPaletteSize()));
        }
        if (hasLights) {
            writeLightUniforms(pass, slots, scene, color, lightMask);
        }
    }
    // A technique of fewer passes than before lets the states of the passes gone go.
    while (_passUniforms.size() > passes.size()) {
        TS_SAFE_RELEASE(_passUniforms.back().programState);
        _passUniforms.pop_back();
    }
    renderer->addCommand(&_meshCommand);
}

// The names must stay in the order of UniformSlot, as the array position is their only link. A
// null program state gives null slots, which the setters skip.
void Mesh::findUniformSlots(GLProgramState* programState, UniformValue** slots) {
    // By UniformSlot.
    static constexpr const char* kNames[kUniformSlotCount] = {
        "u_color",
        "u_matrixPalette",
        "u_DirLightSourceColor",
        "u_DirLightSourceDirection",
        "u_PointLightSourceColor",
        "u_PointLightSourcePosition",
        "u_PointLightSourceRangeInverse",
        "u_SpotLightSourceColor",
        "u_SpotLightSourcePosition",
        "u_SpotLightSourceDirection",
        "u_SpotLightSourceInnerAngleCos",
        "u_SpotLightSourceOuterAngleCos",
        "u_SpotLightSourceRangeInverse",
        "u_AmbientLightSourceColor",
    };
    for (size_t i = 0; i < kUniformSlotCount; ++i) {
        slots[i] = programState != nullptr ? programState->getUniformValue(kNames[i]) : nullptr;
    }
}

// Returns a pass's cached slots, searching by name only when its program state differs from the
// cached one. The reference holds until a call with a higher index grows the vector.
Mesh::PassUniforms& Mesh::passUniforms(size_t passIndex, GLProgramState* programState) {
    if (passIndex >= _passUniforms.size()) {
        _passUniforms.resize(passIndex + 1);
    }
    PassUniforms& uniforms = _passUniforms[passIndex];
    if (uniforms.programState != programState) {
        // The state is retained while cached because its slots are used later. Otherwise a new
        // state could also reuse a freed one's address and wrongly pass the comparison above.
        TS_SAFE_RETAIN(programState);
        TS_SAFE_RELEASE(uniforms.programState);
        uniforms.programState = programState;
        findUniformSlots(programState, uniforms.slots);
    }
    return uniforms;
}

// Runs for each lit pass, so no light from an earlier write remains. Sizes are the configured
// shader limits, and max() keeps a negative one from becoming a huge size_t. Arrays of one light
// type have equal lengths, so one index serves them together.
void Mesh::resetLightUniformValues() {
    Configuration* configuration = Configuration::getInstance();
    const size_t directional = size_t(std::max(0, configuration->getMaxSupportDirLightInShader()));
    const size_t point = size_t(std::max(0, configuration->getMaxSupportPointLightInShader()));
    const size_t spot = size_t(std::max(0, configuration->getMaxSupportSpotLightInShader()));
    _dirLightUniformColorValues.assign(directional, Vec3());
    _dirLightUniformDirValues.assign(directional, Vec3());
    _pointLightUniformColorValues.assign(point, Vec3());
    _pointLightUniformPositionValues.assign(point, Vec3());
    _pointLightUniformRangeInverseValues.assign(point, 0.0f);
    _spotLightUniformColorValues.assign(spot, Vec3());
    _spotLightUniformPositionValues.assign(spot, Vec3());
    _spotLightUniformDirValues.assign(spot, Vec3());
    _spotLightUniformInnerAngleCosValues.assign(spot, 1.0f);
    _spotLightUniformOuterAngleCosValues.assign(spot, 0.0f);
    _spotLightUniformRangeInverseValues.assign(spot, 0.0f);
}

// Writes the light values of a single pass on request. A pass of the current technique reuses its
// cached slots. The scene must not be null, as it is used without a check.
void Mesh::setLightUniforms(Pass* pass, Scene* scene, const Vec4& color, uint32_t lightMask) {
    if (pass == nullptr) {
        return;
    }
    if (_material != nullptr && _material->getTechnique() != nullptr) {
        const RefVector<Pass*>& passes = _material->getTechnique()->getPasses();
        for (size_t i = 0; i < passes.size(); ++i) {
            if (passes.at(i) == pass) {
                writeLightUniforms(pass, passUniforms(i, pass->getGLProgramState()).slots, scene, color,
                                   lightMask);
                return;
            }
        }
    }
    // A pass of another material: its slots are found for this call only.
    UniformValue* slots[kUniformSlotCount];
    findUniformSlots(pass->getGLProgramState(), slots);
    writeLightUniforms(pass, slots, scene, color, lightMask);
}

// Takes one of two routes, by whether the pass's vertex binding has normals. Without them light
// only tints the colour; with them lights are sorted by type into arrays and uploaded. A light
// takes part if it is enabled and shares a bit with lightMask: flag 2 passes mask 3 but not mask
// 4.
void Mesh::writeLightUniforms(const Pass* pass, UniformValue* const* slots, Scene* scene, const Vec4& color,
                              uint32_t lightMask) {
    const VertexAttribBinding* binding = pass->getVertexAttribBinding();
    const bool lit = binding != nullptr &&
                     (binding->getVertexAttribsFlags() & (1u << GLProgram::VERTEX_ATTRIB_NORMAL)) != 0;
    auto takesPart = [lightMask](const BaseLight* light) {
        return light->isEnabled() && (light->getLightFlag() & lightMask) != 0;
    };

    // Ambient light alone counts here: a channel of 0.8 under ambient 0.5 becomes 0.4, and alpha
    // is kept. With no ambient light taking part, the colour is left as it was instead of turning
    // black.
    if (!lit) {
        Vec3 ambient;
        bool anyAmbient = false;
        for (const BaseLight* light : scene->getLights()) {
            if (light->getLightType() == LightType::AMBIENT && takesPart(light)) {
                ambient += lightColor(light);
                anyAmbient = true;
            }
        }
        if (anyAmbient) {
            setVec4(slots[kColorUniform],
                    Vec4(color.x * ambient.x, color.y * ambient.y, color.z * ambient.z, color.w));
        }
        return;
    }

    resetLightUniformValues();
    Vec3 ambient;
    size_t directional = 0;
    size_t point = 0;
    size_t spot = 0;
    for (const BaseLight* light : scene->getLights()) {
        if (!takesPart(light)) {
            continue;
        }
        switch (light->getLightType()) {
        case LightType::DIRECTIONAL:
            // Lights beyond the array size are dropped, so scene order decides which ones are
            // kept.
            if (directional < _dirLightUniformColorValues.size()) {
                const auto* direction = static_cast<const DirectionLight*>(light);
                _dirLightUniformColorValues[directional] = lightColor(light);
                _dirLightUniformDirValues[directional] = normalized(direction->getDirectionInWorld());
                ++directional;
            }
            break;
        case LightType::POINT: {
            const auto* pointLight = static_cast<const PointLight*>(light);
            // A light of no range reaches nothing; its inverse range would be infinite in the shader.
            if (point < _pointLightUniformColorValues.size() && pointLight->getRange() > 0.0f) {
                _pointLightUniformColorValues[point] = lightColor(light);
                _pointLightUniformPositionValues[point] = worldPosition(light);
                // A range of 50 gives 0.02. The counter moves only for accepted lights, so used
                // entries run from 0 without gaps.
                _pointLightUniformRangeInverseValues[point] = 1.0f / pointLight->getRange();
                ++point;
            }
            break;
        }
        case LightType::SPOT: {
            const auto* spotLight = static_cast<const SpotLight*>(light);
            if (spot < _spotLightUniformColorValues.size() && spotLight->getRange() > 0.0f) {
                _spotLightUniformColorValues[spot] = lightColor(light);
                _spotLightUniformPositionValues[spot] = worldPosition(light);
                _spotLightUniformDirValues[spot] = normalized(spotLight->getDirectionInWorld());
                _spotLightUniformInnerAngleCosValues[spot] = spotLight->getCosInnerAngle();
                _spotLightUniformOuterAngleCosValues[spot] = spotLight->getCosOuterAngle();
                _spotLightUniformRangeInverseValues[spot] = 1.0f / spotLight->getRange();
                ++spot;
            }
            break;
        }
        case LightType::AMBIENT:
            ambient += lightColor(light);
            break;
        }
    }
    // Whole arrays are uploaded, unused entries included, to overwrite what an earlier draw left
    // in the uniforms. A light type with a limit of 0 is skipped.
    if (!_dirLightUniformColorValues.empty()) {
        setArray(slots[kDirLightColorUniform], _dirLightUniformColorValues);
        setArray(slots[kDirLightDirectionUniform], _dirLightUniformDirValues);
    }
    if (!_pointLightUniformColorValues.empty()) {
        setArray(slots[kPointLightColorUniform], _pointLightUniformColorValues);
        setArray(slots[kPointLightPositionUniform], _pointLightUniformPositionValues);
        setArray(slots[kPointLightRangeInverseUniform], _pointLightUniformRangeInverseValues);
    }
    if (!_spotLightUniformColorValues.empty()) {
        setArray(slots[kSpotLightColorUniform], _spotLightUniformColorValues);
        setArray(slots[kSpotLightPositionUniform], _spotLightUniformPositionValues);
        setArray(slots[kSpotLightDirectionUniform], _spotLightUniformDirValues);
        setArray(slots[kSpotLightInnerAngleCosUniform], _spotLightUniformInnerAngleCosValues);
        setArray(slots[kSpotLightOuterAngleCosUniform], _spotLightUniformOuterAngleCosValues);
        setArray(slots[kSpotLightRangeInverseUniform], _spotLightUniformRangeInverseValues);
    }
    // Written even when no ambient light took part, so that an earlier value does not linger.
    setVec3(slots[kAmbientLightColorUniform], ambient);
}

} // namespace tessel
