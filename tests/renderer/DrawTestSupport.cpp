/*
 * Prepares the GL state that drawing tests start from and builds the small inputs they draw. The
 * suite functions make the program cache once there is a context and drop it before the base
 * teardown; around each test a projection is loaded and the surface cleared, and afterwards the
 * shared states and matrices are dropped. The makers turn packed colours, rectangles and corners
 * into textures, quads and indexed meshes, where the declared vertex layout has to match the
 * floats written.
 */
#include "DrawTestSupport.h"

#include <vector>

#include "3d/MeshIndexData.h"
#include "3d/MeshVertexData.h"
#include "base/Director.h"
#include "math/AABB.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/IndexBuffer.h"
#include "renderer/VertexBuffer.h"
#include "support/GlTestContext.h"

namespace tessel::test {

void DrawTest::SetUpTestSuite() {
    RendererTest::SetUpTestSuite();
    if (GlTestContext::get() != nullptr) {
        GLProgramCache::getInstance();
    }
}

void DrawTest::TearDownTestSuite() {
    // The states refer to programs, so they go before the program cache, and both go before the
    // base teardown.
    GLProgramStateCache::destroyInstance();
    GLProgramCache::destroyInstance();
    RendererTest::TearDownTestSuite();
}

void DrawTest::SetUp() {
    RendererTest::SetUp();
    // A fatal failure in the base SetUp() only returns from that function; without this check the
    // GL calls below would still run.
    if (HasFatalFailure()) {
        return;
    }
    Mat4 projection;
    Mat4::createOrthographicOffCenter(0, float(GlTestContext::kWidthInPixels), 0,
                                      float(GlTestContext::kHeightInPixels), -1024, 1024, &projection);
    Director::getInstance()->loadMatrix(MatrixStackType::Projection, projection);
    glDisable(GL_DEPTH_TEST);
    // glClear() skips the depth buffer while depth writes are off, so they are turned on for the
    // clear and off again after it.
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDepthMask(GL_FALSE);
    glEnable(GL_DEPTH_TEST);
}

void DrawTest::TearDown() {
    // The shared states are made inside the tests: drop them before the leak check.
    GLProgramStateCache::destroyInstance();
    Director::getInstance()->resetMatrixStack();
    GLStateCache::useProgram(0);
    RendererTest::TearDown();
}

GLuint makeTexture(int width, int height, const uint32_t* texels) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < width * height; ++i) {
        const uint32_t rgba = texels[i];
        // Shifting from the top byte down gives R, G, B, A in memory on any host: 0xFF8000FF
        // becomes FF, 80, 00, FF.
        bytes.push_back(uint8_t(rgba >> 24));
        bytes.push_back(uint8_t(rgba >> 16));
        bytes.push_back(uint8_t(rgba >> 8));
        bytes.push_back(uint8_t(rgba));
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    GLStateCache::bindTexture2D(texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    // Only level 0 exists, and GL's default minifying filter wants mipmaps: without this the
    // texture would be incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

GLuint makeTexture(uint32_t rgba) {
    return makeTexture(1, 1, &rgba);
}

TexturedQuad makeQuad(float x, float y, float width, float height, const ColorRGBA& color) {
    TexturedQuad quad;
    quad.tl = {Vec3(x, y + height, 0), color, Vec2(0, 1)};
    quad.bl = {Vec3(x, y, 0), color, Vec2(0, 0)};
    quad.tr = {Vec3(x + width, y + height, 0), color, Vec2(1, 1)};
    quad.br = {Vec3(x + width, y, 0), color, Vec2(1, 0)};
    return quad;
}

uint32_t pixelAt(int x, int y) {
    return readPixels(x, y, 1, 1).at(0, 0);
}

const char* const kMeshVertexSource = R"(
attribute vec3 a_position;
attribute vec2 a_texCoord;
varying vec2 v_texCoord;
void main() { gl_Position = TS_MVPMatrix * vec4(a_position, 1.0); v_texCoord = a_texCoord; }
)";

// The varying names its precision because fragment shaders in GLSL ES have no default one for
// floats. A texture coordinate of (1, 0) reads back as 0xFF0000FF.
const char* const kMeshFragmentSource = R"(
varying mediump vec2 v_texCoord;
void main() { gl_FragColor = vec4(v_texCoord, 0.0, 1.0); }
)";

SquareMesh makeSquareMesh(float x, float y, float size, float z, const Vec2& uv, bool withUnusedAttributes) {
    // The last number of each entry is its size in bytes, and the entries must keep the order in
    // which the floats are pushed below.
    std::vector<MeshVertexAttrib> layout = {{3, GL_FLOAT, GLProgram::VERTEX_ATTRIB_POSITION, 12}};
    if (withUnusedAttributes) {
        layout.push_back({3, GL_FLOAT, GLProgram::VERTEX_ATTRIB_NORMAL, 12});
        layout.push_back({1, GL_FLOAT, 12, 4});
    }
    layout.push_back({2, GL_FLOAT, GLProgram::VERTEX_ATTRIB_TEX_COORD, 8});
    const float corners[4][2] = {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
    std::vector<float> floats;
    for (const auto& corner : corners) {
        floats.insert(floats.end(), {corner[0], corner[1], z});
        if (withUnusedAttributes) {
            floats.insert(floats.end(), {0.0f, 1.0f, 0.0f, 0.5f});
        }
        floats.insert(floats.end(), {uv.x, uv.y});
    }
    // Position 12 and texture coordinate 8 make 20 bytes; the normal's 12 and the extra float's 4
    // bring it to 36.
    const int stride = withUnusedAttributes ? 36 : 20;
    SquareMesh mesh;
    mesh.vertexBuffer = VertexBuffer::create(stride, 4);
    mesh.vertexBuffer->updateVertices(floats.data(), 4, 0);
    // Two counter-clockwise triangles that share the diagonal from corner 0 to corner 2.
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    mesh.indexBuffer = IndexBuffer::create(IndexBuffer::INDEX_TYPE_SHORT_16, 6);
    mesh.indexBuffer->updateIndices(indices, 6, 0);
    mesh.vertexData = MeshVertexData::create(mesh.vertexBuffer, layout);
    mesh.indexData = MeshIndexData::create("square", mesh.vertexData, mesh.indexBuffer, AABB());
    mesh.vertexData->addMeshIndexData(mesh.indexData);
    return mesh;
}

GLProgramState* texturedState() {
    return GLProgramState::getOrCreateWithGLProgramName(GLProgram::kShaderNamePositionTextureColorNoMVP);
}

GLProgramState* colouredState() {
    return GLProgramState::getOrCreateWithGLProgramName(GLProgram::kShaderNamePositionColorNoMVP);
}

} // namespace tessel::test
