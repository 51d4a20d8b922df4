// Tests of the fight's figures: the built bundle as the resource folder behind a folder of small
// fixture armatures, the scene of the headless GL context, the director's scheduler stepped at 60
// frames a second, the log captured, and every game singleton and armature file dropped after each test.
#pragma once

#include <string>
#include <vector>

#include "SpriteTestSupport.h"
#include "support/LogCapture.h"

namespace mosaic {
class Armature;
}

class FigureTest : public tessel::test::SpriteSceneTest {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override;
    void TearDown() override;

    /// Writes a data file "<folder>/<name>.ExportJson" into the fixture folder holding one armature named
    /// `armature` (one bone, no images) with a looping "stand" and a once-only "attack0" whose frame 6
    /// fires "act".
    void writeFixtureArmature(const std::string& folder, const std::string& name,
                              const std::string& armature);
    /// Writes any bytes as a fixture file.
    void writeFixtureFile(const std::string& relativePath, const std::string& bytes);
    /// Loads the bundle's fight sheet (coins and weapon icons), as the loading scene preloads it.
    void loadFightSheet();

    /// Records the armature's movement and frame events from now on, counted in steps.
    void listen(mosaic::Armature* armature);
    /// Runs the director's scheduler for that many frames.
    void step(int frames);
    /// How many recorded events read exactly so ("COMPLETE attack01", "frame act 6").
    int countHeard(const std::string& what) const;
    /// The step in which the event first arrived, -1 when it did not.
    int firstStepOf(const std::string& what) const;

    /// Whether a line logged since the last call holds every one of the texts (the lines are consumed).
    bool loggedLineWith(const std::vector<std::string>& texts);
    /// Every line logged since the last call (consumed).
    std::vector<std::string> loggedLines() { return _log.takeLines(); }

    struct Heard {
        int step;
        std::string what;
    };
    std::vector<Heard> heard;
    int steps = 0;

private:
    tessel::test::TempFolder _fixtures{"figures"};
    tessel::test::LogCapture _log;
};

/// The frame of the first key frame that fires the event in the loaded armature's movement, -1 if none.
int eventKeyFrame(mosaic::Armature* armature, const std::string& movement, const std::string& event);
