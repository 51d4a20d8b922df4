// The fixture of the armature runtime tests: rigs written as data files with their solid-colour sheets,
// loaded through the data manager, armatures in the shared scene on the 64 x 64 headless surface (one
// point per pixel), and the scheduler driven in exact 1/60 s steps.
#pragma once

#include <string>
#include <vector>

#include "ArmatureRig.h"
#include "SpriteTestSupport.h"

namespace mosaic {
class Armature;
}

namespace tessel::test {

/// A quarter turn in radians.
constexpr float kQuarterTurn = 1.5707964f;

class ArmatureSceneTest : public SpriteSceneTest {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override;
    void TearDown() override;

    /// Writes the sheet (as "<name>.png/.plist", when it has frames) and the data file
    /// "<name>.ExportJson" (naming the sheet when it has frames) and loads the file; returns its path.
    std::string load(rig::File file, const rig::SolidSheet& sheet = {}, const std::string& name = "rig");
    /// The same files written but not loaded; the file is dropped at the end of the test all the same.
    std::string write(rig::File file, const rig::SolidSheet& sheet = {}, const std::string& name = "rig");
    /// Drops a file loaded by load before the end of the test.
    void unload(const std::string& path);
    /// Armature::create(name), added to the running scene at the position; null when create fails.
    mosaic::Armature* addArmature(const std::string& name, float x = 0.0f, float y = 0.0f);
    /// Runs the scheduler for that many frames of exactly 1/60 s.
    static void step(int frames = 1);

private:
    std::vector<std::string> _loaded;
    std::vector<std::string> _searchPaths;
};

/// A one-bone armature "name" whose bone "bone" shows the frames given (display indexes in order), with
/// its movements; version 1.6.
rig::Armature oneBone(const std::string& name, const std::vector<std::string>& frames,
                      std::vector<rig::Movement> movements, rig::Transform rest = {});
/// A movement of one bone's key frames.
rig::Movement movementOf(const std::string& name, int duration, std::vector<rig::Frame> frames,
                         const std::string& bone = "bone");
/// A key frame at the frame index with the transform.
rig::Frame keyAt(int frameIndex, rig::Transform transform = {});

} // namespace tessel::test
