// Fixed-function GL state for 3D drawing: a block of states a render state sets, and the hierarchy of
// render states (material, technique, pass) whose blocks are applied together. A process-wide default
// block mirrors what GL currently has, so applying a block calls GL only for what differs.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <string>

#include "base/Ref.h"
#include "base/Types.h"

namespace tessel {

class Pass;
class Texture2D;

class RenderState : public Ref {
public:
    /// The states one render state sets. A setter given the GL default clears the state's bit, any other
    /// value sets it; only states whose bits are set are applied. The stencil fields are carried and
    /// copied but never applied.
    class StateBlock : public Ref {
    public:
        // State bits: which states of a block differ from the defaults.
        static constexpr int64_t kBlend = 1;         // blending turned off
        static constexpr int64_t kBlendFunc = 2;     // factors other than (GL_ONE, GL_ZERO)
        static constexpr int64_t kCullFace = 4;      // culling turned on
        static constexpr int64_t kDepthTest = 8;     // depth test turned off
        static constexpr int64_t kDepthWrite = 16;   // depth writes turned on
        static constexpr int64_t kDepthFunc = 32;    // a function other than GL_LESS
        static constexpr int64_t kCullFaceSide = 64; // a side other than GL_BACK
        static constexpr int64_t kFrontFace = 2048;  // a winding other than GL_CCW

        /// A new autoreleased block with every state at its default and no bits.
        static StateBlock* create();

        ~StateBlock() override;

        /// restore() with this block's bits, then bindNoRestore(): GL ends up with this block's states
        /// and the defaults for every other one. Needs RenderState::initialize. Main thread.
        void bind();

        /// Applies each state whose bit is set, calling GL only where the default block (the mirror of GL)
        /// differs, and records the applied values and bits in the default block. Needs
        /// RenderState::initialize. Main thread.
        void bindNoRestore();

        /// Puts back to its default every state the default block marks as changed, except those in
        /// `overrideBits`; makes no GL call when nothing outside them is changed. Nothing before
        /// RenderState::initialize. Main thread.
        static void restore(int64_t overrideBits);

        /// Copies every field, the stencil fields and the bits included, into `other`.
        void cloneInto(StateBlock* other) const;

        void setBlend(bool enabled);
        /// The source factor; the factor bit is judged on the resulting pair.
        void setBlendSrc(GLenum source);
        /// The destination factor; the factor bit is judged on the resulting pair.
        void setBlendDst(GLenum destination);
        void setBlendFunc(const BlendFunc& blendFunc);
        void setCullFace(bool enabled);
        /// GL_BACK, GL_FRONT or GL_FRONT_AND_BACK.
        void setCullFaceSide(GLenum side);
        /// GL_CCW or GL_CW.
        void setFrontFace(GLenum winding);
        void setDepthTest(bool enabled);
        void setDepthWrite(bool enabled);
        void setDepthFunction(GLenum function);

        bool isBlend() const { return _blendEnabled; }
        GLenum getBlendSrc() const { return _blendSrc; }
        GLenum getBlendDst() const { return _blendDst; }
        bool isCullFace() const { return _cullFaceEnabled; }
        GLenum getCullFaceSide() const { return _cullFaceSide; }
        GLenum getFrontFace() const { return _frontFace; }
        bool isDepthTest() const { return _depthTestEnabled; }
        bool isDepthWrite() const { return _depthWriteEnabled; }
        GLenum getDepthFunction() const { return _depthFunction; }
        /// The state bits (kBlend ... kFrontFace) this block sets.
        int64_t getBits() const { return _bits; }

    private:
        friend class RenderState;

        StateBlock() = default;

        void updateBlendFuncBit();
        static void setBit(int64_t* bits, int64_t bit, bool isSet);

        bool _cullFaceEnabled = false;
        bool _depthTestEnabled = true;
        bool _depthWriteEnabled = false;
        GLenum _depthFunction = GL_LESS;
        bool _blendEnabled = true;
        GLenum _blendSrc = GL_ONE;
        GLenum _blendDst = GL_ZERO;
        GLenum _cullFaceSide = GL_BACK;
        GLenum _frontFace = GL_CCW;
        bool _stencilTestEnabled = false;
        uint32_t _stencilWrite = 0xFFFFFFFFu;
        GLenum _stencilFunction = GL_ALWAYS;
        int32_t _stencilFunctionRef = 0;
        uint32_t _stencilFunctionMask = 0xFFFFFFFFu;
        GLenum _stencilOpSfail = GL_KEEP;
        GLenum _stencilOpDpfail = GL_KEEP;
        GLenum _stencilOpDppass = GL_KEEP;
        int64_t _bits = 0;
    };

    /// Makes the default block (the mirror of GL) when there is none. The director calls it at init and
    /// again when it restarts.
    static void initialize();

    /// Releases the default block; the director's reset calls it.
    static void finalize();

    /// The mirror of GL's current state, or null outside initialize/finalize.
    static StateBlock* getDefaultStateBlock();

    ~RenderState() override;

    StateBlock* getStateBlock() const { return _state; }
    /// Retains the new block and releases the old one.
    void setStateBlock(StateBlock* state);

    /// The technique of a pass, the material of a technique; null for a material. Not retained.
    RenderState* getParent() const { return _parent; }
    void setParent(RenderState* parent) { _parent = parent; }

    const std::string& getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }

    /// The texture bound on unit 0 whenever this render state is bound (retained; the old one is
    /// released). Null by default. It wins over a texture given by GL name.
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return _texture; }

    /// A texture bound on unit 0 by its GL name, for textures that are not Texture2D objects; 0 binds
    /// none.
    GLuint getTextureName() const { return _textureName; }
    void setTextureName(GLuint texture) { _textureName = texture; }

    /// Binds the hierarchy this render state ends: its texture (when it has one) on unit 0; every state
    /// no level sets goes back to its default, then the blocks are applied from the topmost ancestor
    /// down, so the lowest level that sets a state wins. The pass that draws calls it on itself. Needs
    /// RenderState::initialize. Main thread.
    void bind(Pass* pass);

    /// Walking up from this render state, the first one whose parent is `below` or null; null when this
    /// render state is `below`.
    RenderState* getTopmost(RenderState* below);

    /// Copies the block values (when this one has a block), the name, the texture and the parent into
    /// `other`.
    void cloneInto(RenderState* other) const;

protected:
    /// Starts with a block of defaults of its own and no parent.
    RenderState();

    StateBlock* _state = nullptr;
    RenderState* _parent = nullptr;
    std::string _name;
    Texture2D* _texture = nullptr;
    GLuint _textureName = 0;
};

} // namespace tessel
