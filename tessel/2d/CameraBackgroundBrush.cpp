/*
 * Draws camera backgrounds with direct GL calls, made at once rather than queued as render
 * commands. The base brush holds one retained program pointer, which the depth brush fills at its
 * first draw and the sky-box brush fills in init, so only the latter needs a GL context when it is
 * made. The depth brush sends its quad from client memory on each draw, while the sky box keeps
 * its cube in GL buffers that last until the brush is destroyed.
 */
#include "2d/CameraBackgroundBrush.h"

#include <cstddef>
#include <new>

#include "2d/Camera.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "math/Mat4.h"
#include "renderer/GLExtensions.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/TextureCube.h"

namespace tessel {

namespace {
// Bits of GLStateCache::enableVertexAttribs.
constexpr uint32_t kAttribBitPosition = 1u << GLProgram::VERTEX_ATTRIB_POSITION;
constexpr uint32_t kAttribBitColor = 1u << GLProgram::VERTEX_ATTRIB_COLOR;
constexpr uint32_t kAttribBitTexCoord = 1u << GLProgram::VERTEX_ATTRIB_TEX_COORD;

// Two triangles over the corners laid out by the depth brush's init: 0, 1, 2 covers the upper left
// half and 3, 2, 1 the lower right. Both run counter-clockwise, so they face the same way if
// culling is on.
constexpr GLushort kBackgroundQuadIndices[6] = {0, 1, 2, 3, 2, 1};
} // namespace

// --- CameraBackgroundBrush ---------------------------------------------------------------------------

CameraBackgroundBrush::CameraBackgroundBrush() = default;

CameraBackgroundBrush::~CameraBackgroundBrush() {
    if (_glProgram) {
        _glProgram->release();
    }
}

CameraBackgroundDepthBrush* CameraBackgroundBrush::createDepthBrush(float depth) {
    return CameraBackgroundDepthBrush::create(depth);
}

void CameraBackgroundBrush::drawBackground(Camera*) {}

bool CameraBackgroundBrush::init() {
    return true;
}

// --- CameraBackgroundDepthBrush ----------------------------------------------------------------------

CameraBackgroundDepthBrush::CameraBackgroundDepthBrush() = default;

CameraBackgroundDepthBrush::~CameraBackgroundDepthBrush() = default;

CameraBackgroundDepthBrush* CameraBackgroundDepthBrush::create(float depth) {
    auto* brush = new (std::nothrow) CameraBackgroundDepthBrush();
    if (!brush) {
        return nullptr;
    }
    brush->_depth = depth;
    brush->init();
    brush->autorelease();
    return brush;
}

bool CameraBackgroundDepthBrush::init() {
    // The whole of clip space, black and opaque (the colour is masked off anyway).
    _quad[0] = {-1.0f, 1.0f, 0.0f, 0, 0, 0, 1, 0.0f, 1.0f};
    _quad[1] = {-1.0f, -1.0f, 0.0f, 0, 0, 0, 1, 0.0f, 0.0f};
    _quad[2] = {1.0f, 1.0f, 0.0f, 0, 0, 0, 1, 1.0f, 1.0f};
    _quad[3] = {1.0f, -1.0f, 0.0f, 0, 0, 0, 1, 1.0f, 0.0f};
    return true;
}

void CameraBackgroundDepthBrush::drawBackground(Camera*) {
    if (!_glProgram) {
        // The lookup is repeated on each draw until it succeeds; the retained pointer then spares
        // later draws the search.
        _glProgram = GLProgramCache::getInstance()->getGLProgram(GLProgram::kShaderNameCameraClear);
        // The cache logged why the program is missing; the brush then clears nothing.
        if (!_glProgram) {
            return;
        }
        _glProgram->retain();
    }

    const GLboolean colorMask = _clearColorMask ? GL_TRUE : GL_FALSE;
    glColorMask(colorMask, colorMask, colorMask, colorMask);
    glStencilMask(0);

    // Depth test, function and write mask are read from GL before anything changes them, because
    // the end of the draw puts these values back.
    const GLboolean depthTestWasOn = glIsEnabled(GL_DEPTH_TEST);
    GLint oldDepthFunction = GL_LESS;
    glGetIntegerv(GL_DEPTH_FUNC, &oldDepthFunction);
    GLboolean depthWriteWasOn = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWriteWasOn);

    glDepthMask(GL_TRUE);
    // GL writes no depth while the depth test is disabled, so the test is switched on and
    // GL_ALWAYS lets each fragment through, whatever depth was stored there before.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);

    _glProgram->use();
    _glProgram->setUniformLocationWith1f(_glProgram->getUniformLocation("depth"), _depth);

    // With vertex array 0 and no buffer bound, GL reads the pointers below as addresses in client
    // memory. If a buffer were still bound, the address of _quad would be taken as a byte offset
    // into it.
    GLStateCache::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    GLStateCache::enableVertexAttribs(kAttribBitPosition | kAttribBitColor | kAttribBitTexCoord);
    const auto* base = reinterpret_cast<const uint8_t*>(_quad);
    // Each corner takes 24 bytes: position at offset 0, colour at 12, texture coordinates at 16.
    constexpr GLsizei kStride = sizeof(QuadVertex);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, kStride,
                          base + offsetof(QuadVertex, x));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride,
                          base + offsetof(QuadVertex, r));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, kStride,
                          base + offsetof(QuadVertex, u));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, kBackgroundQuadIndices);

    if (!depthTestWasOn) {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthFunc(static_cast<GLenum>(oldDepthFunction));
    if (!depthWriteWasOn) {
        glDepthMask(GL_FALSE);
    }
    glStencilMask(0xFFFFF);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// --- CameraBackgroundSkyBoxBrush ---------------------------------------------------------------------

const float CameraBackgroundSkyBoxBrush::kCubeVertices[8 * 3] = {
    1.0f, -1.0f, 1.0f,  1.0f, 1.0f, 1.0f,  -1.0f, 1.0f, 1.0f,  -1.0f, -1.0f, 1.0f,
    1.0f, -1.0f, -1.0f, 1.0f, 1.0f, -1.0f, -1.0f, 1.0f, -1.0f, -1.0f, -1.0f, -1.0f,
};

// The triangles are wound to face the inside of the cube. The first, 2, 1, 0, runs (-1, 1, 1), (1,
// 1, 1), (1, -1, 1): clockwise from outside, counter-clockwise from the centre. Culling GL_BACK
// with GL's default front face therefore keeps the walls seen from within.
const uint8_t CameraBackgroundSkyBoxBrush::kCubeIndices[36] = {
    2, 1, 0, 3, 2, 0, 1, 5, 4, 1, 4, 0, 4, 5, 6, 4, 6, 7,
    7, 6, 2, 7, 2, 3, 2, 6, 5, 2, 5, 1, 3, 0, 4, 3, 4, 7,
};

CameraBackgroundSkyBoxBrush::CameraBackgroundSkyBoxBrush() = default;

CameraBackgroundSkyBoxBrush::~CameraBackgroundSkyBoxBrush() {
    setTexture(nullptr);
    if (_stateBlock) {
        _stateBlock->release();
    }
    deleteBuffers();
}

CameraBackgroundSkyBoxBrush*
CameraBackgroundSkyBoxBrush::create(const std::string& positiveX, const std::string& negativeX,
                                    const std::string& positiveY, const std::string& negativeY,
                                    const std::string& positiveZ, const std::string& negativeZ) {
    TextureCube* cube = TextureCube::create(positiveX, negativeX, positiveY, negativeY, positiveZ, negativeZ);
    if (!cube) {
        return nullptr;
    }
    // Clamping stops linear filtering from blending the edge of a face with its opposite edge,
    // which would show as seams.
    cube->setTexParameters(
        Texture2D::TexParameters{GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE});
    CameraBackgroundSkyBoxBrush* brush = create();
    if (brush) {
        brush->setTexture(cube);
    }
    return brush;
}

void CameraBackgroundSkyBoxBrush::setTexture(TextureCube* texture) {
    // The new texture is retained before the old one is released, so passing the texture already
    // held cannot drop its last reference.
    if (texture) {
        texture->retain();
    }
    if (_texture) {
        _texture->release();
    }
    _texture = texture;
}

void CameraBackgroundSkyBoxBrush::drawBackground(Camera* camera) {
    if (!_texture || !_glProgram || !camera || !_stateBlock) {
        return;
    }
    // Turned with the camera, never moved: the box stays around the eye at any distance.
    Mat4 rotation = camera->getNodeToWorldTransform();
    // Elements 12 to 14 hold the translation of the column-major matrix. For a camera at (5, 2, 9)
    // in the world they would be 5, 2 and 9; zeroed, they leave only the 3x3 part to act.
    rotation.m[12] = rotation.m[13] = rotation.m[14] = 0.0f;

    _glProgram->use();
    _glProgram->setUniformsForBuiltins(Mat4::IDENTITY);
    _glProgram->setUniformLocationWith4f(_glProgram->getUniformLocation("u_color"), 1.0f, 1.0f, 1.0f, 1.0f);
    _glProgram->setUniformLocationWithMatrix4fv(_glProgram->getUniformLocation("u_cameraRot"), rotation.m, 1);
    // The unit bound here and the 0 sent to u_Env have to agree, since a sampler uniform holds a
    // texture unit number.
    GLStateCache::bindTextureN(0, _texture->getName(), GL_TEXTURE_CUBE_MAP);
    _glProgram->setUniformLocationWith1i(_glProgram->getUniformLocation("u_Env"), 0);

    _stateBlock->bindNoRestore();

    // A vertex array object brings back the attribute and both buffers in one bind; without one
    // they are set again on each draw. The null pointers mean offset 0 in the bound buffer.
    if (_vao) {
        GLStateCache::bindVAO(_vao);
    } else {
        GLStateCache::bindVAO(0);
        GLStateCache::enableVertexAttribs(kAttribBitPosition);
        glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float),
                              nullptr);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    }
    glDrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_BYTE, nullptr);
    if (_vao) {
        GLStateCache::bindVAO(0);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    if (Renderer* renderer = Director::getInstance()->getRenderer()) {
        // Statistics count the 8 shared corners, not the 36 indices.
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(8);
    }
}

CameraBackgroundSkyBoxBrush* CameraBackgroundSkyBoxBrush::create() {
    auto* brush = new (std::nothrow) CameraBackgroundSkyBoxBrush();
    if (brush && brush->init()) {
        brush->autorelease();
        return brush;
    }
    delete brush;
    return nullptr;
}

bool CameraBackgroundSkyBoxBrush::init() {
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::kShaderName3DSkybox);
    TS_FAIL_IF(!program, false, "camera: the sky-box brush has no \"%s\" program",
               GLProgram::kShaderName3DSkybox);
    // Retained before the old program is released, because a repeated init may be handed the same
    // program again.
    program->retain();
    if (_glProgram) {
        _glProgram->release();
    }
    _glProgram = program;
    if (!_stateBlock) {
        _stateBlock = RenderState::StateBlock::create();
        TS_FAIL_IF(!_stateBlock, false, "camera: no render-state block for the sky-box brush");
        _stateBlock->retain();
        _stateBlock->setDepthTest(true);
        _stateBlock->setDepthWrite(true);
        _stateBlock->setDepthFunction(GL_ALWAYS);
        _stateBlock->setCullFace(true);
        _stateBlock->setCullFaceSide(GL_BACK);
        _stateBlock->setBlend(false);
    }
    initBuffer();
    return true;
}

// Each name is zeroed once deleted, so the call can be repeated: initBuffer starts with it and the
// destructor ends with it.
void CameraBackgroundSkyBoxBrush::deleteBuffers() {
    if (_vertexBuffer) {
        glDeleteBuffers(1, &_vertexBuffer);
        _vertexBuffer = 0;
    }
    if (_indexBuffer) {
        glDeleteBuffers(1, &_indexBuffer);
        _indexBuffer = 0;
    }
    if (_vao) {
        // Unbound through the cache first, so that it does not believe a deleted name is still bound.
        GLStateCache::bindVAO(0);
        GLExtensions::deleteVertexArrays(1, &_vao);
        _vao = 0;
    }
}

void CameraBackgroundSkyBoxBrush::initBuffer() {
    deleteBuffers();
    const bool useVertexArray = GLExtensions::hasVertexArrayObject();
    if (useVertexArray) {
        GLExtensions::genVertexArrays(1, &_vao);
        // Bound before the index buffer, because GL records the element array binding in whichever
        // vertex array object is bound at that moment.
        GLStateCache::bindVAO(_vao);
    }

    glGenBuffers(1, &_vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(kCubeVertices), kCubeVertices, GL_STATIC_DRAW);

    glGenBuffers(1, &_indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(kCubeIndices), kCubeIndices, GL_STATIC_DRAW);

    if (useVertexArray) {
        // The vertex array object keeps the position attribute and both buffers.
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float),
                              nullptr);
        // Unbound before the buffers are: with the vertex array object still bound, binding
        // element buffer 0 below would take the index buffer out of it. The vertex buffer was
        // already captured by glVertexAttribPointer.
        GLStateCache::bindVAO(0);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

} // namespace tessel
