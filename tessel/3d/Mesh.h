// One drawable piece of a 3D model: a part of a mesh's vertex data, an optional skin, a texture, a
// material and a blend function, queued each frame as one mesh command with its colour, skinning and
// light uniforms.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "base/Types.h"
#include "math/AABB.h"
#include "math/Mat4.h"
#include "math/Vec3.h"
#include "math/Vec4.h"
#include "renderer/MeshCommand.h"

namespace tessel {

class GLProgramState;
class Material;
class MeshIndexData;
class MeshSkin;
class Pass;
class Renderer;
class Scene;
class Texture2D;
class UniformValue;

class Mesh : public Ref {
public:
    /// The joints the skinning programs hold (three palette rows each).
    static constexpr int kMaxSkinBones = 60;
    /// The key of the shared 1 x 1 transparent texture a mesh without texture draws with.
    static constexpr const char* kDummyTextureKey = "/dummyTexture";

    /// A new autoreleased mesh named after its model node, drawing the part (retained) with the skin
    /// (retained; may be null). Null, logged, when the skin has more bones than getMaxSkinBones.
    static Mesh* create(const std::string& name, MeshIndexData* indexData, MeshSkin* skin);

    /// The bones one skinned mesh may have: kMaxSkinBones, fewer when the GL context's vertex uniform
    /// vectors cannot hold that palette (read once, logged then). Needs a current GL context on the first
    /// call. Main thread.
    static int getMaxSkinBones();

    /// Releases the texture, the skin, the part and the material.
    ~Mesh() override;

    /// Retains the new part, releases the old one, then recomputes the box and the batching id.
    void setMeshIndexData(MeshIndexData* indexData);
    MeshIndexData* getMeshIndexData() const { return _meshIndexData; }

    /// Retains the new skin, releases the old one and recomputes the box. False, logged, and the skin
    /// kept, for a skin of more bones than getMaxSkinBones.
    bool setSkin(MeshSkin* skin);
    MeshSkin* getSkin() const { return _skin; }

    /// Draws with the texture (retained) on every pass of the material's current technique; null means
    /// the shared transparent dummy texture, made once under kDummyTextureKey.
    void setTexture(Texture2D* texture);
    /// The texture of that path through the director's texture cache, the dummy one when it cannot be
    /// loaded.
    void setTexture(const std::string& path);
    Texture2D* getTexture() const { return _texture; }

    /// Draws with the material (retained): binds this mesh's attributes to every pass, puts the texture
    /// and the blend function on it.
    void setMaterial(Material* material);
    Material* getMaterial() const { return _material; }

    /// A material of one pass of the program state, taking over the current material's state block.
    void setGLProgramState(GLProgramState* programState);
    /// The program state of the current technique's first pass; null without a material.
    GLProgramState* getGLProgramState() const;

    /// Stored, and written into the material's state block when there is a material; a mesh of another
    /// blend never batches with this one.
    void setBlendFunc(const BlendFunc& blend);
    const BlendFunc& getBlendFunc() const { return _blend; }
    /// Whether the blend changed since the material last took it.
    bool isBlendDirty() const { return _blendDirty; }

    /// A hidden mesh queues nothing. A change calls the visibility callback.
    void setVisible(bool visible);
    bool isVisible() const { return _visible; }
    /// Called after each change of visibility (the sprite recomputes its box then).
    void setVisibleChangedCallback(std::function<void()> callback) { _visibleChanged = std::move(callback); }

    /// Drawn as transparent (no depth sorting against opaque meshes, blending on) whatever the colour.
    void setTransparent(bool transparent) { _transparent = transparent; }
    bool isTransparent() const { return _transparent; }

    const std::string& getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }

    /// The part's box in model space; for a skinned mesh, carried by its root bone's bind-relative
    /// matrix.
    const AABB& getAABB() const { return _aabb; }
    void calculateAABB();

    /// Queues the mesh for this frame: colour (r, g, b, a in 0..1) into "u_color", the skin's palette into
    /// "u_matrixPalette", and the running scene's lights that take part (enabled, flag sharing a bit with
    /// `lightMask`). Transparent (alpha below 1 or flagged) meshes go at global order 0 with blending on.
    /// Nothing without a material or part, or when hidden. Main thread.
    void draw(Renderer* renderer, float globalZOrder, const Mat4& transform, uint32_t flags,
              uint32_t lightMask, const Vec4& color);

    /// The lights of the scene into the pass: lit programs (the binding feeds normals) take the
    /// directional, point, spot and ambient uniforms; unlit ones get the ambient light folded into
    /// "u_color". Used by draw.
    void setLightUniforms(Pass* pass, Scene* scene, const Vec4& color, uint32_t lightMask);

    const MeshCommand& getMeshCommand() const { return _meshCommand; }

protected:
    Mesh() = default;

    /// Recomputes the batching id from the first pass, its texture, the buffers and the blend; turns
    /// culling and the depth test on. Nothing without a material and a part.
    void bindMeshCommand();
    /// Sizes the light arrays to the configuration's light maxima and fills them with their empty values.
    void resetLightUniformValues();

    /// The uniforms draw writes, by slot in the table of names in Mesh.cpp.
    enum UniformSlot : size_t {
        kColorUniform,
        kMatrixPaletteUniform,
        kDirLightColorUniform,
        kDirLightDirectionUniform,
        kPointLightColorUniform,
        kPointLightPositionUniform,
        kPointLightRangeInverseUniform,
        kSpotLightColorUniform,
        kSpotLightPositionUniform,
        kSpotLightDirectionUniform,
        kSpotLightInnerAngleCosUniform,
        kSpotLightOuterAngleCosUniform,
        kSpotLightRangeInverseUniform,
        kAmbientLightColorUniform,
        kUniformSlotCount
    };
    /// One pass's program state (retained, so a new state never reuses its address unnoticed) and its
    /// slots for the uniforms above, null where the program has no such uniform.
    struct PassUniforms {
        GLProgramState* programState = nullptr;
        UniformValue* slots[kUniformSlotCount] = {};
    };
    /// The slots of the pass at that index of the technique, looked up by name only when the pass has
    /// a program state other than the one they were found in.
    PassUniforms& passUniforms(size_t passIndex, GLProgramState* programState);
    /// Each slot of the state by its uniform's name; all null for a null state.
    static void findUniformSlots(GLProgramState* programState, UniformValue** slots);
    /// setLightUniforms with the pass's slots at hand.
    void writeLightUniforms(const Pass* pass, UniformValue* const* slots, Scene* scene, const Vec4& color,
                            uint32_t lightMask);

    Texture2D* _texture = nullptr;
    MeshSkin* _skin = nullptr;
    bool _visible = true;
    bool _transparent = false;
    std::string _name;
    MeshCommand _meshCommand;
    MeshIndexData* _meshIndexData = nullptr;
    BlendFunc _blend = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    bool _blendDirty = true;
    Material* _material = nullptr;
    AABB _aabb;
    std::function<void()> _visibleChanged;
    std::vector<PassUniforms> _passUniforms;

    std::vector<Vec3> _dirLightUniformColorValues;
    std::vector<Vec3> _dirLightUniformDirValues;
    std::vector<Vec3> _pointLightUniformColorValues;
    std::vector<Vec3> _pointLightUniformPositionValues;
    std::vector<float> _pointLightUniformRangeInverseValues;
    std::vector<Vec3> _spotLightUniformColorValues;
    std::vector<Vec3> _spotLightUniformPositionValues;
    std::vector<Vec3> _spotLightUniformDirValues;
    std::vector<float> _spotLightUniformInnerAngleCosValues;
    std::vector<float> _spotLightUniformOuterAngleCosValues;
    std::vector<float> _spotLightUniformRangeInverseValues;
};

} // namespace tessel
