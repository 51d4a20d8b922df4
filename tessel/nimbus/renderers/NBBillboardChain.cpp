/*
 * Turns chains of points into camera-facing strips of triangles. Adding, removing or changing
 * elements only edits rings inside one shared array and raises dirty flags; no GPU work happens
 * until render(). That call resolves the shader program once, then rebuilds the vertices and after
 * them the indices, each only when flagged and each passing through setupBuffers() first. Both
 * builds rest on one mapping: array slot j owns vertices 2j and 2j + 1. The number of chains to
 * build is read back from the size of the vertex vector, so that vector must be sized before
 * either loop runs.
 */
#include "nimbus/renderers/NBBillboardChain.h"

#include <algorithm>
#include <cstddef>
#include <new>

#include "2d/Camera.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "particle3d/ParticleSystem3D.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/IndexBuffer.h"
#include "renderer/MeshCommand.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "renderer/VertexBuffer.h"

namespace tessel {

namespace {

// Stands in for slots that hold no drawn element. Its white colour also stays in place for drawn
// elements when vertex colours are off, so the colour attribute then leaves the texture untinted.
const VertexInfo kDefaultVertex{Vec3(), Vec2(0.0f, 0.0f), Vec4(1.0f, 1.0f, 1.0f, 1.0f)};

} // namespace

NBBillboardChain::NBBillboardChain(const std::string& texturePath, size_t maxElements, size_t numberOfChains,
                                   bool useTextureCoords, bool useVertexColours, bool dynamic)
    : _maxElementsPerChain(maxElements), _chainCount(numberOfChains), _useTexCoords(useTextureCoords),
      _useVertexColours(useVertexColours), _dynamic(dynamic), _texturePath(texturePath) {
    _stateBlock = RenderState::StateBlock::create();
    if (_stateBlock) {
        _stateBlock->retain();
        _stateBlock->setCullFace(false);
        _stateBlock->setCullFaceSide(GL_BACK);
        _stateBlock->setDepthTest(false);
        _stateBlock->setDepthWrite(false);
        _stateBlock->setBlend(true);
    }
    // A virtual call made during construction reaches this class's version, so an override in a
    // derived class does not run here.
    setupChainContainers();
    _meshCommand = new (std::nothrow) MeshCommand();
    if (_meshCommand) {
        _meshCommand->setTransparent(true);
        _meshCommand->setSkipBatching(true);
    }
    // These values replace the first set and are the ones in force after construction. Depth is
    // tested but not written, so nearer geometry hides a strip while the blended strip does not
    // block what is drawn behind it later. Culling relies on the winding chosen in
    // updateIndexBuffer().
    if (_stateBlock) {
        _stateBlock->setDepthTest(true);
        _stateBlock->setDepthWrite(false);
        _stateBlock->setCullFaceSide(GL_BACK);
        _stateBlock->setCullFace(true);
    }
}

NBBillboardChain::~NBBillboardChain() {
    delete _meshCommand;
    TS_SAFE_RELEASE(_stateBlock);
    TS_SAFE_RELEASE(_glProgramState);
    TS_SAFE_RELEASE(_indexBuffer);
    TS_SAFE_RELEASE(_vertexBuffer);
}

// Runs its body once. The flag is raised before any work, so a failed attempt is not repeated at
// every draw; later calls just report whether a program state exists. It needs a current GL
// context, which is why render() calls it and the constructor does not.
bool NBBillboardChain::prepareProgram() {
    if (_programPrepared) {
        return _glProgramState != nullptr;
    }
    _programPrepared = true;
    GLProgramCache* programs = GLProgramCache::getInstance();
    GLProgram* program = programs->getGLProgram(GLProgram::kShaderName3DParticleColor);
    if (!_texturePath.empty()) {
        TextureCache* textures = Director::getInstance()->getTextureCache();
        // The cache logs a texture that does not load; the chain then draws untextured.
        _texture = textures ? textures->addImage(_texturePath) : nullptr;
        // The textured program replaces the colour program only once a texture is really there, so
        // a bad path still leaves something that can draw.
        if (_texture) {
            program = programs->getGLProgram(GLProgram::kShaderName3DParticleTexture);
        }
    }
    TS_FAIL_IF(program == nullptr, false, "nimbus: no 3D particle program for a billboard chain");
    _glProgramState = GLProgramState::create(program);
    TS_FAIL_IF(_glProgramState == nullptr, false, "nimbus: no program state for a billboard chain");
    // This reference is the one the destructor releases.
    _glProgramState->retain();
    // The three attributes are read from one interleaved buffer: the stride is the whole
    // VertexInfo and each offset comes from the struct itself. A change to the type or component
    // count of a VertexInfo field must be matched here.
    _glProgramState->setVertexAttribPointer("a_position", 3, GL_FLOAT, GL_FALSE, sizeof(VertexInfo),
                                            reinterpret_cast<GLvoid*>(offsetof(VertexInfo, position)));
    _glProgramState->setVertexAttribPointer("a_texCoord", 2, GL_FLOAT, GL_FALSE, sizeof(VertexInfo),
                                            reinterpret_cast<GLvoid*>(offsetof(VertexInfo, uv)));
    _glProgramState->setVertexAttribPointer("a_color", 4, GL_FLOAT, GL_FALSE, sizeof(VertexInfo),
                                            reinterpret_cast<GLvoid*>(offsetof(VertexInfo, color)));
    return true;
}

// Changing the capacity moves the start of every chain after the first, so the stored elements
// cannot be kept and all buffers have to be sized again.
void NBBillboardChain::setMaxChainElements(size_t maxElements) {
    _maxElementsPerChain = maxElements;
    setupChainContainers();
    _buffersNeedRecreating = _indexContentDirty = _vertexContentDirty = true;
}

void NBBillboardChain::setNumberOfChains(size_t numberOfChains) {
    _chainCount = numberOfChains;
    setupChainContainers();
    _buffersNeedRecreating = _indexContentDirty = _vertexContentDirty = true;
}

void NBBillboardChain::setUseTextureCoords(bool use) {
    _useTexCoords = use;
    _vertexDeclDirty = _buffersNeedRecreating = _indexContentDirty = _vertexContentDirty = true;
}

// Only the contents of the vertices change, so the buffers and indices stay as they are.
void NBBillboardChain::setTextureCoordDirection(int direction) {
    _texCoordDir = direction;
    _vertexContentDirty = true;
}

void NBBillboardChain::setOtherTextureCoordRange(float start, float end) {
    _otherTexCoordRange[0] = start;
    _otherTexCoordRange[1] = end;
    _vertexContentDirty = true;
}

void NBBillboardChain::setUseVertexColours(bool use) {
    _useVertexColours = use;
    _vertexDeclDirty = _buffersNeedRecreating = _indexContentDirty = _vertexContentDirty = true;
}

void NBBillboardChain::setDynamic(bool dynamic) {
    _dynamic = dynamic;
    _buffersNeedRecreating = _indexContentDirty = _vertexContentDirty = true;
}

// The ring grows backwards, so that walking forward from the head goes from newest to oldest. With
// 4 slots the first element lands in slot 3 and the next three in 2, 1 and 0. A fifth wraps the
// head to 3, where it meets the tail; the tail steps back to 2, and the oldest element is
// overwritten. With a single slot each new element simply replaces the last.
void NBBillboardChain::addChainElement(size_t chainIndex, const Element& element) {
    // A ring of no slots holds nothing; a chain outside the list has no slots.
    if (chainIndex >= _chainSegmentList.size() || _maxElementsPerChain == 0) {
        return;
    }
    ChainSegment& segment = _chainSegmentList[chainIndex];
    if (segment.head == kSegmentEmpty) {
        segment.tail = _maxElementsPerChain - 1;
        segment.head = segment.tail;
    } else {
        segment.head = previousSlot(segment.head);
        if (segment.head == segment.tail) {
            segment.tail = previousSlot(segment.tail);
        }
    }
    _chainElementList[segment.start + segment.head] = element;
    _vertexContentDirty = _indexContentDirty = _boundsDirty = true;
}

void NBBillboardChain::removeChainElement(size_t chainIndex) {
    if (chainIndex >= _chainSegmentList.size()) {
        return;
    }
    ChainSegment& segment = _chainSegmentList[chainIndex];
    if (segment.head == kSegmentEmpty) {
        return;
    }
    // Head equal to tail means exactly one element, so taking it away must set the empty marker;
    // moving the tail would instead make the ring look full.
    if (segment.head == segment.tail) {
        segment.head = segment.tail = kSegmentEmpty;
    } else {
        segment.tail = previousSlot(segment.tail);
    }
    _vertexContentDirty = _indexContentDirty = _boundsDirty = true;
}

// Index 0 is the newest element and the modulo carries the count past the ring's end: with 4 slots
// and the head at 3, index 1 is slot 0. The head and tail do not move, so the indices stay valid
// and only the vertices are flagged.
void NBBillboardChain::updateChainElement(size_t chainIndex, size_t elementIndex, const Element& element) {
    if (chainIndex >= _chainSegmentList.size() || _maxElementsPerChain == 0) {
        return;
    }
    const ChainSegment& segment = _chainSegmentList[chainIndex];
    // An empty chain's head counts as slot 0.
    const size_t head = segment.head == kSegmentEmpty ? 0 : segment.head;
    _chainElementList[segment.start + (head + elementIndex) % _maxElementsPerChain] = element;
    _vertexContentDirty = _boundsDirty = true;
}

const NBBillboardChain::Element& NBBillboardChain::getChainElement(size_t chainIndex,
                                                                   size_t elementIndex) const {
    // Shared answer for a request that has no slot, so the returned reference is valid in that
    // case too. Otherwise the reference points into the element array, and a call that resizes the
    // chains can invalidate it.
    static const Element s_none;
    if (chainIndex >= _chainSegmentList.size() || _maxElementsPerChain == 0) {
        return s_none;
    }
    const ChainSegment& segment = _chainSegmentList[chainIndex];
    const size_t head = segment.head == kSegmentEmpty ? 0 : segment.head;
    return _chainElementList[segment.start + (head + elementIndex) % _maxElementsPerChain];
}

size_t NBBillboardChain::getNumChainElements(size_t chainIndex) const {
    if (chainIndex >= _chainSegmentList.size()) {
        return 0;
    }
    const ChainSegment& segment = _chainSegmentList[chainIndex];
    if (segment.head == kSegmentEmpty) {
        return 0;
    }
    if (segment.tail < segment.head) {
        // The occupied slots wrap around the end. With 4 slots, head 3 and tail 1 the result is 1
        // - 3 + 4 + 1 = 3, for slots 3, 0 and 1. The subtraction dips below zero in unsigned
        // arithmetic, which is well defined and is undone by the additions.
        return segment.tail - segment.head + _maxElementsPerChain + 1;
    }
    return segment.tail - segment.head + 1;
}

void NBBillboardChain::clearChain(size_t chainIndex) {
    if (chainIndex >= _chainSegmentList.size()) {
        return;
    }
    // The elements stay in the array; the empty marker alone takes them out of the count and the
    // drawing.
    _chainSegmentList[chainIndex].head = _chainSegmentList[chainIndex].tail = kSegmentEmpty;
    _vertexContentDirty = _indexContentDirty = _boundsDirty = true;
}

void NBBillboardChain::clearAllChains() {
    for (size_t i = 0; i < _chainCount; ++i) {
        clearChain(i);
    }
}

// Lays the chains end to end: with 20 slots each, chains 0, 1 and 2 start at 0, 20 and 40. Every
// stored element is reset and every chain becomes empty.
void NBBillboardChain::setupChainContainers() {
    _chainElementList.assign(_maxElementsPerChain * _chainCount, Element());
    _chainSegmentList.resize(_chainCount);
    for (size_t i = 0; i < _chainCount; ++i) {
        _chainSegmentList[i].start = i * _maxElementsPerChain;
        _chainSegmentList[i].head = _chainSegmentList[i].tail = kSegmentEmpty;
    }
}

void NBBillboardChain::setupVertexDeclaration() {}

size_t NBBillboardChain::drawableChains() {
    if (_maxElementsPerChain == 0) {
        return 0;
    }
    // Each element takes two vertices, so 20 slots per chain allow 65536 / 40 = 1638 chains. A
    // chain is drawn whole or left out, and those with the highest numbers are left out. The
    // capacity counts here, not how many elements are held.
    const size_t reach = kMaxVertices / (2 * _maxElementsPerChain);
    if (_chainCount <= reach) {
        return _chainCount;
    }
    // The limit is met again at each buffer setup, so the message is given only once per object.
    if (!_reportedOverflow) {
        _reportedOverflow = true;
        log("nimbus: a billboard chain draws %zu of %zu chains of %zu elements: 16-bit indices reach %zu "
            "vertices",
            reach, _chainCount, _maxElementsPerChain, kMaxVertices);
    }
    return reach;
}

void NBBillboardChain::setupBuffers() {
    if (!_buffersNeedRecreating) {
        return;
    }
    TS_SAFE_RELEASE(_vertexBuffer);
    _vertexBuffer = nullptr;
    TS_SAFE_RELEASE(_indexBuffer);
    _indexBuffer = nullptr;
    _vertices.clear();
    _indices.clear();
    // Buffers are sized for full rings, so adding elements never needs a larger one. Six indices
    // per slot is enough because a chain of n elements has n - 1 quads: 20 slots reserve 120
    // indices and use at most 114.
    const size_t slots = drawableChains() * _maxElementsPerChain;
    if (slots == 0) {
        return;
    }
    _vertexBuffer = VertexBuffer::create(sizeof(VertexInfo), static_cast<int>(slots * 2), GL_DYNAMIC_DRAW);
    if (_vertexBuffer == nullptr) {
        return;
    }
    _vertexBuffer->retain();
    _vertices.assign(slots * 2, kDefaultVertex);
    _indexBuffer =
        IndexBuffer::create(IndexBuffer::INDEX_TYPE_SHORT_16, static_cast<int>(slots * 6), GL_DYNAMIC_DRAW);
    if (_indexBuffer == nullptr) {
        return;
    }
    _indexBuffer->retain();
    _indices.assign(slots * 6, 0);
    // Reached only when both buffers exist. With no slots or after a failed creation the flag
    // stays up, and the next call tries again.
    _buffersNeedRecreating = false;
}

void NBBillboardChain::updateVertexBuffer(const Mat4& cameraWorld) {
    setupBuffers();
    if (!_vertexContentDirty || _vertexBuffer == nullptr) {
        return;
    }
    // Clears what elements since removed left behind, and supplies the defaults for whatever the
    // options below do not write.
    std::fill(_vertices.begin(), _vertices.end(), kDefaultVertex);
    // The translation sits in the last column of the column-major matrix.
    const Vec3 eye(cameraWorld.m[12], cameraWorld.m[13], cameraWorld.m[14]);
    const size_t chains = _vertices.size() / 2 / std::max<size_t>(_maxElementsPerChain, 1);
    for (size_t c = 0; c < chains; ++c) {
        const ChainSegment& segment = _chainSegmentList[c];
        // A strip needs two points, so empty chains and lone elements produce no geometry.
        if (segment.head == kSegmentEmpty || segment.head == segment.tail) {
            continue;
        }
        size_t previous = segment.head;
        // The exit test comes at the end of the body because the tail needs vertices too. In a
        // full ring the slot after the tail is the head, so a test for that slot at the top would
        // end the loop before it began.
        for (size_t e = segment.head;; e = nextSlot(e)) {
            const Element& element = _chainElementList[segment.start + e];
            const Vec3& p = element.position;
            Vec3 tangent;
            // The ends use their single neighbour; inner elements use the line between both
            // neighbours, which turns the strip smoothly at a bend. The direction always runs from
            // newer to older, which keeps the minus and plus sides from swapping along the chain.
            if (e == segment.head) {
                tangent = _chainElementList[segment.start + nextSlot(e)].position - p;
            } else if (e == segment.tail) {
                tangent = p - _chainElementList[segment.start + previous].position;
            } else {
                tangent = _chainElementList[segment.start + nextSlot(e)].position -
                          _chainElementList[segment.start + previous].position;
            }
            Vec3 side;
            // The cross product is perpendicular to both the chain and the line of sight, so the
            // strip shows its full breadth to the eye. Half the width then goes to each side of
            // the point.
            Vec3::cross(tangent, eye - p, &side);
            side.normalize();
            side *= element.width * 0.5f;
            // The slot in the shared array fixes the vertex pair: slot 3 of chain 1 with 20 slots
            // per chain gives j = 23 and vertices 46 and 47. The index build computes the same
            // numbers on its own, so the two must change together.
            const size_t j = segment.start + e;
            VertexInfo& minus = _vertices[2 * j];
            VertexInfo& plus = _vertices[2 * j + 1];
            minus.position = p - side;
            plus.position = p + side;
            if (_useVertexColours) {
                minus.color = element.colour;
                plus.color = element.colour;
            }
            if (_useTexCoords) {
                if (_texCoordDir == 0) {
                    minus.uv = Vec2(element.texCoord, _otherTexCoordRange[0]);
                    plus.uv = Vec2(element.texCoord, _otherTexCoordRange[1]);
                } else {
                    minus.uv = Vec2(_otherTexCoordRange[0], element.texCoord);
                    plus.uv = Vec2(_otherTexCoordRange[1], element.texCoord);
                }
            }
            previous = e;
            if (e == segment.tail) {
                break;
            }
        }
    }
    _vertexBuffer->updateVertices(_vertices.data(), static_cast<int>(_vertices.size()), 0);
    _vertexContentDirty = false;
}

void NBBillboardChain::updateIndexBuffer() {
    setupBuffers();
    if (!_indexContentDirty || _indexBuffer == nullptr) {
        return;
    }
    size_t written = 0;
    const size_t chains = _vertices.size() / 2 / std::max<size_t>(_maxElementsPerChain, 1);
    for (size_t c = 0; c < chains; ++c) {
        const ChainSegment& segment = _chainSegmentList[c];
        if (segment.head == kSegmentEmpty || segment.head == segment.tail) {
            continue;
        }
        // Each step joins an element to the next older one, so three elements give two quads and
        // 12 indices. Explicit indices let a strip cross the ring's end: in chain 0 with 20 slots,
        // slot 19 joins slot 0 through vertices 38, 39, 0 and 1. The 16-bit casts hold because
        // drawableChains() limits the vertex count.
        for (size_t e = segment.head; e != segment.tail; e = nextSlot(e)) {
            const auto a = static_cast<uint16_t>(2 * (segment.start + e));
            const auto b = static_cast<uint16_t>(2 * (segment.start + nextSlot(e)));
            // With the chain running along +x and the eye on +z, the side vector points to -y, so
            // minus lies above and plus below. Both triangles then run counter-clockwise as the
            // eye sees them, GL's default front face, and survive back-face culling. Reordering
            // these entries would make the strips vanish.
            const uint16_t quad[6] = {a,
                                      static_cast<uint16_t>(a + 1),
                                      b,
                                      static_cast<uint16_t>(a + 1),
                                      static_cast<uint16_t>(b + 1),
                                      b};
            std::copy(std::begin(quad), std::end(quad),
                      _indices.begin() + static_cast<std::ptrdiff_t>(written));
            written += 6;
        }
    }
    // Only what this build wrote is drawn; the rest of the vector may hold an earlier build's indices.
    _indexCount = written;
    if (written > 0) {
        _indexBuffer->updateIndices(_indices.data(), static_cast<int>(written), 0);
    }
    _indexContentDirty = false;
}

void NBBillboardChain::setDepthTest(bool enabled) {
    if (_stateBlock) {
        _stateBlock->setDepthTest(enabled);
    }
}

void NBBillboardChain::setDepthWrite(bool enabled) {
    if (_stateBlock) {
        _stateBlock->setDepthWrite(enabled);
    }
}

void NBBillboardChain::render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* system) {
    if (!prepareProgram()) {
        return;
    }
    Camera* camera = Camera::getVisitingCamera();
    const Mat4 cameraWorld = camera ? camera->getNodeToWorldTransform() : Mat4();
    if (!_chainSegmentList.empty()) {
        updateVertexBuffer(cameraWorld);
        updateIndexBuffer();
    }
    // A zero index count is the ordinary case of no chain holding two elements; the null checks
    // cover objects whose creation failed.
    if (_vertices.empty() || _indexCount == 0 || _meshCommand == nullptr || _stateBlock == nullptr ||
        renderer == nullptr || _vertexBuffer == nullptr || _indexBuffer == nullptr) {
        return;
    }
    if (system) {
        _stateBlock->setBlendFunc(system->getBlendFunc());
    }
    _meshCommand->init(0.0f, _texture ? _texture->getName() : 0, _glProgramState, _stateBlock,
                       _vertexBuffer->getVBO(), _indexBuffer->getVBO(), GL_TRIANGLES, GL_UNSIGNED_SHORT,
                       static_cast<int64_t>(_indexCount), transform, RenderCommand::kFlagRender3D);
    _meshCommand->setTransparent(true);
    _meshCommand->setSkipBatching(true);
    _glProgramState->setUniformVec4("u_color", Vec4(1.0f, 1.0f, 1.0f, 1.0f));
    renderer->addCommand(_meshCommand);
}

} // namespace tessel
