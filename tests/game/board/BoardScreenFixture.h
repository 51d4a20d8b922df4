// Tests of the board on screen: the built bundle as the resource folder, a 640 x 960 headless surface
// under the director (one design point per pixel), the clock advanced by exactly one frame per step,
// touches through the GL view as a host sends them, pixels read back, a fixed random seed, and every
// game singleton dropped after each test.
#pragma once

#include <cstdint>
#include <string>

#include "board/BoardCell.h"
#include "board/BoardSnapshot.h"
#include "fight/FightBoardListener.h"
#include "level/RoundDriver.h"
#include "math/Vec2.h"
#include "support/GlTestContext.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace tessel {
class GLViewImpl;
class Scene;
} // namespace tessel
class CrushLayer;
class EleIcon;
template <class Owner> class State;

/// The board's owner in a test without a level screen: the party and the field the test made hear the
/// board, and the monsters' part of the round runs as in a fight.
class LoneBoardOwner : public FightBoardListener {
public:
    void onTurnEnded(CrushLayer& board) override;
    void onOwnerTurnFrame(CrushLayer& board) override;
    RoundDriver round;
};

class BoardScreenTest : public tessel::test::GlTest {
protected:
    static constexpr uint32_t kSeed = 2016;
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 960;

    /// The surface, the director and one scene for the whole suite, made before any test counts its
    /// objects, with one frame drawn and one sound played (what lives for the process is made then).
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    /// Runs that many frames of 1/60 s (the scheduler, then a draw).
    void step(int frames = 1);
    /// Seconds' worth of frames.
    void stepSeconds(float seconds);

    /// Makes the board and adds it to the scene, its overlay hidden (as the fight flow does) unless asked.
    /// It reports to the level screen when there is one, else to the fixture's lone owner.
    CrushLayer* makeBoard(bool hideOverlay = true);
    /// The owner a board made now reports to.
    BoardListener* boardOwner();
    /// Gives every icon the type of the text board (see BoardText.h; 'x' cells become stones).
    void layOut(const char* const (&lines)[board::kRows]);
    /// The board's types, -2 for an empty cell.
    std::vector<int32_t> boardTypes() const;

    /// One finger (id 1 unless given) at a design point, sent in the view's pixels (y down).
    void down(tessel::Vec2 point, intptr_t id = 1);
    void move(tessel::Vec2 point, intptr_t id = 1);
    void up(tessel::Vec2 point, intptr_t id = 1);
    /// A tap at a cell's centre.
    void tap(int row, int col);
    tessel::Vec2 centre(int row, int col) const;

    /// The pixel at a design point (from the bottom left) after the last frame, as 0xRRGGBBAA.
    uint32_t pixelAt(tessel::Vec2 point);

    /// The state of the turn: the board's, or its owner's round state while the owner has the turn.
    const void* turnState() const;
    bool inState(const void* state) const;
    /// The movement the icon's own armature plays now; empty without one.
    static std::string movementOf(EleIcon* icon);

    tessel::Scene* scene = nullptr;
    CrushLayer* crush = nullptr;
    tessel::test::LogCapture log;

private:
    static void pointFilesAt(const tessel::test::TempFolder& folder);
    /// Drops the game's singletons, sheets, textures, sounds and armature files.
    static void dropEverything();

    tessel::test::TempFolder _folder{"board"};
    LoneBoardOwner _loneOwner;
    static inline tessel::GLViewImpl* s_view = nullptr;
    static inline tessel::Scene* s_scene = nullptr;
    static inline int64_t s_nowMicroseconds = 1000000;
};

/// Whether every channel of the two packed colours differs by at most the tolerance.
bool colourNear(uint32_t actual, uint32_t expected, int tolerance);
/// A palette colour, opaque, packed 0xRRGGBBAA.
constexpr uint32_t rgb(int r, int g, int b) {
    return uint32_t(r) << 24 | uint32_t(g) << 16 | uint32_t(b) << 8 | 0xFFu;
}
