// The fixture of the 3D sprite tests: the mesh drawing fixture with a scratch model folder on the search
// paths, generated model files written into it, and a visit of a node through a visiting camera.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "MeshTestSupport.h"
#include "ModelFixture.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace tessel {
class Camera;
class Node;
} // namespace tessel

namespace tessel::test {

class Sprite3DDrawTest : public MeshDrawTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Writes the file into the scratch folder; returns its name, found through the search paths.
    std::string putFile(const std::string& name, const std::vector<uint8_t>& bytes);
    std::string putFile(const std::string& name, const std::string& text);
    /// The model as a ".t3b" of the newest layout.
    std::string putT3b(const std::string& name, const fixtures::Model& model);
    /// A width x 1 PNG of the texels (0xRRGGBBAA, left to right).
    std::string putPng(const std::string& name, const std::vector<uint32_t>& texels);
    /// The scratch folder, ending in "/".
    const std::string& folder() const { return _folder; }

    /// Visits the node (its parent transform the identity) with `camera` as the visiting camera (none when
    /// null), then clears the surface and draws what was queued.
    void visitAndRender(Node* node, Camera* camera);
    /// The commands queued on every render queue so far.
    size_t queuedCommandCount() const;

    /// Whether a captured line holds the text; consumes the lines.
    bool logged(const std::string& text);

    LogCapture _log;

private:
    TempFolder _scratch{"tessel-sprite3d"};
    std::string _folder;
    std::vector<std::string> _savedSearchPaths;
};

/// A unit cube at the model's origin whose six faces take texels 0 to 5 of an 8 x 1 texture `texture`:
/// +x, -x, +y, -y, +z, -z. One node "cube", one part "cube", material "crate".
fixtures::Model faceCube(const std::string& texture);

} // namespace tessel::test
