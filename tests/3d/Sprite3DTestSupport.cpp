/*
 * Gives tests of 3D sprites a scratch folder on the file search paths, so that a generated model
 * or texture can be named like an ordinary resource. SetUp saves the search paths before adding
 * the folder, and TearDown puts them back and empties the shared sprite cache, since both outlive
 * a single test. The put functions all end in the text form of putFile, which returns the name to
 * load by. Drawing goes through visitAndRender, which fills the render queues from a node and then
 * draws them.
 */
#include "Sprite3DTestSupport.h"

#include <GLES2/gl2.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "2d/Camera.h"
#include "2d/Node.h"
#include "3d/Sprite3DCache.h"
#include "PngEncoder.h"
#include "platform/FileUtils.h"
#include "renderer/RenderQueue.h"

namespace tessel::test {

void Sprite3DDrawTest::SetUp() {
    MeshDrawTest::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone, so the failure has to
    // be checked here before going on.
    if (HasFatalFailure()) {
        return;
    }
    ASSERT_FALSE(_scratch.path().empty());
    _folder = _scratch.path().string() + "/";
    FileUtils* files = FileUtils::getInstance();
    _savedSearchPaths = files->getSearchPaths();
    files->addSearchPath(_folder, true);
}

void Sprite3DDrawTest::TearDown() {
    // The cache lives for the run; each test starts from an empty one and leaves no GPU objects behind.
    Sprite3DCache::getInstance()->removeAllSprite3DData();
    // The visiting camera is static state; one left set would carry over into the next test.
    Camera::setVisitingCamera(nullptr);
    FileUtils* files = FileUtils::getInstance();
    files->setSearchPaths(_savedSearchPaths);
    files->purgeCachedEntries();
    MeshDrawTest::TearDown();
}

std::string Sprite3DDrawTest::putFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    // The string is built from a range, not from a C string, so zero bytes in a model or PNG are
    // kept.
    return putFile(name, std::string(bytes.begin(), bytes.end()));
}

std::string Sprite3DDrawTest::putFile(const std::string& name, const std::string& text) {
    const std::string path = _folder + name;
    // A name may hold subfolders: "a/b.png" first creates "a" in the scratch folder.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    FILE* file = std::fopen(path.c_str(), "wb");
    // EXPECT, because ASSERT cannot be used in a function that returns a value; the null check
    // below then guards the write.
    EXPECT_NE(file, nullptr) << path;
    if (file != nullptr) {
        EXPECT_EQ(std::fwrite(text.data(), 1, text.size(), file), text.size());
        std::fclose(file);
    }
    return name;
}

std::string Sprite3DDrawTest::putT3b(const std::string& name, const fixtures::Model& model) {
    return putFile(name, fixtures::writeT3b(model, 0, 7));
}

std::string Sprite3DDrawTest::putPng(const std::string& name, const std::vector<uint32_t>& texels) {
    std::vector<uint8_t> rgba;
    for (uint32_t texel : texels) {
        // Highest byte first, so 0x00ff00ff becomes the bytes 00 ff 00 ff: opaque green.
        for (int shift : {24, 16, 8, 0}) {
            rgba.push_back(uint8_t(texel >> shift));
        }
    }
    std::vector<uint8_t> png;
    EXPECT_TRUE(tools::encodeRgbaPng(rgba, int(texels.size()), 1, &png));
    return putFile(name, png);
}

void Sprite3DDrawTest::visitAndRender(Node* node, Camera* camera) {
    Camera::setVisitingCamera(camera);
    node->visit(&_renderer, Mat4::IDENTITY, 0);
    Camera::setVisitingCamera(nullptr);
    // glClear respects the depth mask: with depth writes left off by an earlier draw, the old
    // depth values would survive the clear.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    _renderer.render();
}

size_t Sprite3DDrawTest::queuedCommandCount() const {
    size_t count = 0;
    for (int i = 0; i < _renderer.getRenderQueueCount(); ++i) {
        count += _renderer.getRenderQueue(i).size();
    }
    return count;
}

bool Sprite3DDrawTest::logged(const std::string& text) {
    return _log.sawLineContaining(text);
}

fixtures::Model faceCube(const std::string& texture) {
    fixtures::Model model = fixtures::unskinnedCube();
    // The identity replaces the node's own transform, so that the cube's corners are placed by the
    // mesh alone.
    model.nodes[0].transform = fixtures::identity();
    // Position, normal, texture coordinate: 8 floats a vertex, 4 vertices a face.
    std::vector<float>& vertices = model.meshes[0].vertices;
    for (size_t vertex = 0; vertex < vertices.size() / 8; ++vertex) {
        // Aims at a texel's centre, so filtering cannot mix in a neighbour. Vertices 0 to 3 get (0
        // + 0.5) / 8 = 0.0625, and vertex 20, the first of face 5, gets 5.5 / 8 = 0.6875.
        vertices[vertex * 8 + 6] = (float(vertex / 4) + 0.5f) / 8.0f;
        vertices[vertex * 8 + 7] = 0.5f;
    }
    model.materials[0].textures[0].path = texture;
    return model;
}

} // namespace tessel::test
