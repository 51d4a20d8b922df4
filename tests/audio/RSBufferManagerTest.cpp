/*
 * Checks how the buffer manager maps file paths to the engine's buffer ids. A test asks for files
 * in a chosen order, releases some, and reads the reuse rule from the ids that come back. The
 * exact numbers depend on that order, so added or moved requests change the later expectations.
 */
#include "audio/RSBufferManager.h"

#include <sndfile.h>

#include "AudioTestFixture.h"
#include "audio/RSSoundEngine.h"

namespace tessel::test {
namespace {

class BufferManager : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        _engine = Resonar::RSSoundEngine::create();
        for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav"}) {
            writeTone(name, {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 100});
        }
    }
    std::string path(const char* name) const { return _dir + name; }

    Resonar::RSSoundEngine* _engine = nullptr;
};

TEST_F(BufferManager, GivesEachFileOneIdAndReusesReleasedIdsLastFirst) {
    Resonar::RSBufferManager buffers(_engine);
    // With false the call only looks the file up: -1 means it is not loaded.
    EXPECT_EQ(buffers.bufferForFile(path("a.wav"), false), -1);
    EXPECT_EQ(buffers.bufferForFile(path("a.wav"), true), 0);
    EXPECT_EQ(buffers.bufferForFile(path("b.wav"), true), 1);
    EXPECT_EQ(buffers.bufferForFile(path("a.wav"), true), 0);
    EXPECT_EQ(buffers.bufferForFile(path("a.wav"), false), 0);

    buffers.releaseBufferForFile(path("a.wav"));
    buffers.releaseBufferForFile(path("b.wav"));
    buffers.releaseBufferForFile(path("never-loaded.wav"));
    EXPECT_FALSE(_engine->validateBufferId(0));
    EXPECT_FALSE(_engine->validateBufferId(1));
    EXPECT_EQ(buffers.bufferForFile(path("a.wav"), false), -1);
    // Ids 0 and 1 were released in that order, so 1 is handed out first, then 0, and only then the
    // new id 2. Releasing an unknown file added nothing to them.
    EXPECT_EQ(buffers.bufferForFile(path("c.wav"), true), 1);
    EXPECT_EQ(buffers.bufferForFile(path("d.wav"), true), 0);
    EXPECT_EQ(buffers.bufferForFile(path("a.wav"), true), 2);
}

TEST_F(BufferManager, KeepsTheIdOfAFailedLoadForTheNextFile) {
    Resonar::RSBufferManager buffers(_engine);
    EXPECT_EQ(buffers.bufferForFile(path("missing.wav"), true), -1);
    EXPECT_TRUE(_log.sawLineContaining("missing.wav"));
    // Neither failure uses up an id, so the first good file still gets 0.
    EXPECT_EQ(buffers.bufferForFile(path("missing.wav"), true), -1);
    EXPECT_EQ(buffers.bufferForFile(path("a.wav"), true), 0);
    EXPECT_EQ(buffers.bufferForFile(path("b.wav"), true), 1);
}

} // namespace
} // namespace tessel::test
