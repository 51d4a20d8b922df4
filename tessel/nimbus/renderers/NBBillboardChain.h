// Any number of independent chains of points drawn as camera-facing strips: each chain is a ring of
// elements in one shared array, every element two vertices, and all chains one mesh command from one
// vertex and one index buffer. Ribbon trails and beams build on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "math/Mat4.h"
#include "math/Quaternion.h"
#include "math/Vec3.h"
#include "math/Vec4.h"
#include "nimbus/renderers/NBVertexInfo.h"
#include "renderer/RenderState.h"

namespace tessel {

class GLProgramState;
class IndexBuffer;
class MeshCommand;
class ParticleSystem3D;
class Renderer;
class Texture2D;
class VertexBuffer;

class NBBillboardChain {
public:
    /// Vertices 16-bit indices can number.
    static constexpr size_t kMaxVertices = 65536;
    /// The slot of an empty chain's head and tail.
    static constexpr size_t kSegmentEmpty = static_cast<size_t>(-1);

    struct Element {
        Element() = default;
        Element(const Vec3& position, float width, float texCoord, const Vec4& colour,
                const Quaternion& orientation)
            : position(position), width(width), texCoord(texCoord), colour(colour), orientation(orientation) {
        }

        Vec3 position;
        /// Full width of the strip here.
        float width = 0.0f;
        /// Texture coordinate along the chain.
        float texCoord = 0.0f;
        /// 0..1.
        Vec4 colour{0.0f, 0.0f, 0.0f, 0.0f};
        /// Carried for the owner; not used for drawing.
        Quaternion orientation;
    };

    /// One chain's slots inside the element array: `head` is the newest element, `tail` the oldest, both
    /// relative to `start`; kSegmentEmpty in both for an empty chain.
    struct ChainSegment {
        size_t start = 0;
        size_t head = kSegmentEmpty;
        size_t tail = kSegmentEmpty;
    };

    /// `maxElements` slots in each of `numberOfChains` chains. The texture is taken at the first draw
    /// ("Shader3DParticleTexture" when it loads, else "Shader3DParticleColor"), so that a chain can be
    /// made where no GL context is current. `dynamic` is kept only: buffers are always GL_DYNAMIC_DRAW.
    NBBillboardChain(const std::string& texturePath = "", size_t maxElements = 20, size_t numberOfChains = 1,
                     bool useTextureCoords = true, bool useVertexColours = true, bool dynamic = true);
    /// Deletes the command and releases the program state, state block and buffers.
    virtual ~NBBillboardChain();

    NBBillboardChain(const NBBillboardChain&) = delete;
    NBBillboardChain& operator=(const NBBillboardChain&) = delete;

    /// Empties every chain and resizes them.
    virtual void setMaxChainElements(size_t maxElements);
    virtual size_t getMaxChainElements() const { return _maxElementsPerChain; }
    /// Empties every chain and sets how many there are.
    virtual void setNumberOfChains(size_t numberOfChains);
    virtual size_t getNumberOfChains() const { return _chainCount; }
    virtual void setUseTextureCoords(bool use);
    virtual bool getUseTextureCoords() const { return _useTexCoords; }
    /// 0: the chain runs along U; 1: along V.
    virtual void setTextureCoordDirection(int direction);
    virtual int getTextureCoordDirection() const { return _texCoordDir; }
    /// The texture coordinate across the strip: `start` on the minus side, `end` on the plus side.
    virtual void setOtherTextureCoordRange(float start, float end);
    virtual const float* getOtherTextureCoordRange() const { return _otherTexCoordRange; }
    virtual void setUseVertexColours(bool use);
    virtual bool getUseVertexColours() const { return _useVertexColours; }
    virtual void setDynamic(bool dynamic);
    virtual bool getDynamic() const { return _dynamic; }

    /// Adds `element` as the newest of chain `chainIndex`; a full ring drops its oldest element.
    virtual void addChainElement(size_t chainIndex, const Element& element);
    /// Drops the oldest element of the chain; nothing for an empty chain.
    virtual void removeChainElement(size_t chainIndex);
    /// Element `elementIndex` counted from the newest. Indices below the chain and ring sizes.
    virtual void updateChainElement(size_t chainIndex, size_t elementIndex, const Element& element);
    virtual const Element& getChainElement(size_t chainIndex, size_t elementIndex) const;
    virtual size_t getNumChainElements(size_t chainIndex) const;
    virtual void clearChain(size_t chainIndex);
    virtual void clearAllChains();

    virtual void setupChainContainers();
    virtual void setupVertexDeclaration();
    /// (Re)makes the GPU buffers when the capacity or vertex options changed.
    virtual void setupBuffers();
    /// Rebuilds the vertices, facing the eye at the translation of `cameraWorld`, when they changed.
    virtual void updateVertexBuffer(const Mat4& cameraWorld);
    /// Rebuilds the indices of the chains that hold two or more elements, when they changed.
    virtual void updateIndexBuffer();

    void setDepthTest(bool enabled);
    void setDepthWrite(bool enabled);
    /// Draws every chain with the system's blend function, as one command. Main thread.
    void render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* system);

    const std::vector<VertexInfo>& getVertices() const { return _vertices; }
    /// The indices written by the last build; only these are drawn.
    size_t getIndexCount() const { return _indexCount; }
    const std::vector<uint16_t>& getIndices() const { return _indices; }
    const ChainSegment& getChainSegment(size_t chainIndex) const { return _chainSegmentList[chainIndex]; }
    RenderState::StateBlock* getStateBlock() const { return _stateBlock; }
    Texture2D* getTexture() const { return _texture; }

protected:
    size_t nextSlot(size_t slot) const { return slot + 1 == _maxElementsPerChain ? 0 : slot + 1; }
    size_t previousSlot(size_t slot) const { return slot == 0 ? _maxElementsPerChain - 1 : slot - 1; }
    /// Chains whose vertices 16-bit indices can number; the others are not drawn.
    size_t drawableChains();
    bool prepareProgram();

    size_t _maxElementsPerChain;
    size_t _chainCount;
    bool _useTexCoords;
    bool _useVertexColours;
    bool _dynamic;
    bool _vertexDeclDirty = true;
    bool _buffersNeedRecreating = true;
    bool _boundsDirty = true;
    bool _indexContentDirty = true;
    bool _vertexContentDirty = true;
    int _texCoordDir = 0;
    float _otherTexCoordRange[2] = {0.0f, 1.0f};
    std::vector<Element> _chainElementList;
    std::vector<ChainSegment> _chainSegmentList;
    MeshCommand* _meshCommand = nullptr;
    RenderState::StateBlock* _stateBlock = nullptr;
    Texture2D* _texture = nullptr;
    GLProgramState* _glProgramState = nullptr;
    IndexBuffer* _indexBuffer = nullptr;
    VertexBuffer* _vertexBuffer = nullptr;
    std::vector<VertexInfo> _vertices;
    std::vector<uint16_t> _indices;
    size_t _indexCount = 0;
    std::string _texturePath;
    bool _programPrepared = false;
    bool _reportedOverflow = false;
};

} // namespace tessel
