/*
 * Covers the handle that reserves one OpenAL source of a sound engine and controls it. The fixture
 * holds an engine with two sounds and one group of two sources, small enough to run out.
 * soundSourceForSound keeps a source out of plays until its handle goes, which happens at endFrame
 * if nobody retains it. The handle remembers its own gain, so the tests compare that with the gain
 * OpenAL holds.
 */
#include "audio/RSSoundSource.h"

#include <AL/al.h>
#include <sndfile.h>

#include "AudioTestFixture.h"
#include "audio/RSSoundEngine.h"

namespace tessel::test {
namespace {

using Resonar::RSSoundEngine;
using Resonar::RSSoundSource;

class SoundSource : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        // Held past endFrame, which lets handles go.
        _engine = new RSSoundEngine();
        ASSERT_TRUE(
            _engine->loadBuffer(0, writeTone("one.wav", {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, kRate})));
        // Half as many frames at the same rate: this stereo sound lasts 0.5 seconds, the first one
        // 1.0.
        ASSERT_TRUE(
            _engine->loadBuffer(1, writeTone("two.wav", {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, kRate / 2})));
        ASSERT_TRUE(_engine->defineSourceGroups(ValueVector{Value(2)}));
    }

    void TearDown() override {
        // Lets the handles go while the engine still exists; then the fixture drops its own
        // reference.
        endFrame();
        _engine->release();
        AudioTest::TearDown();
    }

    static float alGain(const RSSoundSource* source) {
        ALfloat gain = -1.0f;
        alGetSourcef(source->getSourceId(), AL_GAIN, &gain);
        return gain;
    }

    RSSoundEngine* _engine = nullptr;
};

TEST_F(SoundSource, KeepsItsSourceOutOfPlaysUntilItGoes) {
    RSSoundSource* handle = _engine->soundSourceForSound(0, 0);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->getSourceId(), _engine->getSourceName(0));
    EXPECT_EQ(handle->getSoundId(), 0);
    EXPECT_FLOAT_EQ(handle->getPitch(), 1.0f);
    EXPECT_FLOAT_EQ(handle->getGain(), 1.0f);
    EXPECT_FLOAT_EQ(handle->getPan(), 0.0f);
    EXPECT_FALSE(handle->isLooping());
    EXPECT_FLOAT_EQ(handle->getDurationInSeconds(), 1.0f);
    // With source 0 reserved, source 1 is the only one left, so each play cuts off the one before.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(_engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), _engine->getSourceName(1));
    }

    EXPECT_TRUE(handle->play());
    EXPECT_TRUE(handle->isPlaying());
    EXPECT_GT(peak(render(_engine, 2048)), 0.1f);
    // Changing the sound ends the playback. An id outside the table is ignored and the old sound
    // stays.
    handle->setSoundId(1);
    EXPECT_EQ(handle->getSoundId(), 1);
    EXPECT_FLOAT_EQ(handle->getDurationInSeconds(), 0.5f);
    EXPECT_FALSE(handle->isPlaying());
    handle->setSoundId(5000);
    EXPECT_EQ(handle->getSoundId(), 1);

    endFrame();
    // After endFrame the handle must not be used any more, and its source is handed out again.
    EXPECT_EQ(_engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), _engine->getSourceName(0));
}

TEST_F(SoundSource, MutesDisablesAndRemembersItsGain) {
    RSSoundSource* handle = _engine->soundSourceForSound(0, 0);
    ASSERT_NE(handle, nullptr);
    handle->setGain(0.6f);
    // getGain reports the remembered gain while OpenAL holds 0. The 0.3 set during the mute
    // reaches OpenAL at the unmute.
    handle->setMute(true);
    EXPECT_FLOAT_EQ(handle->getGain(), 0.6f);
    EXPECT_EQ(alGain(handle), 0.0f);
    handle->setGain(0.3f);
    EXPECT_EQ(alGain(handle), 0.0f);
    handle->setMute(false);
    EXPECT_FLOAT_EQ(alGain(handle), 0.3f);

    // Looped, so a sound no longer playing was stopped by setEnabled or pause and did not just
    // end.
    handle->setLooping(true);
    ASSERT_TRUE(handle->play());
    handle->setEnabled(false);
    EXPECT_FALSE(handle->isPlaying());
    EXPECT_FALSE(handle->play());
    handle->setEnabled(true);
    EXPECT_TRUE(handle->play());
    EXPECT_TRUE(handle->pause());
    EXPECT_FALSE(handle->isPlaying());
    EXPECT_TRUE(handle->rewind());
    EXPECT_TRUE(handle->stop());
    EXPECT_EQ(handle->getLastError(), AL_NO_ERROR);
}

TEST_F(SoundSource, OutlivingItsEngineTouchesNothing) {
    RSSoundEngine* engine = new RSSoundEngine();
    ASSERT_TRUE(engine->loadBuffer(0, _dir + "one.wav"));
    RSSoundSource* handle = engine->soundSourceForSound(0, 0);
    ASSERT_NE(handle, nullptr);
    // This reference keeps the handle alive on its own while the engine goes. From then on a gain
    // is only remembered, play is refused and the duration is -1.
    handle->retain();
    engine->release();
    EXPECT_FALSE(handle->play());
    EXPECT_FALSE(handle->isPlaying());
    handle->setGain(0.5f);
    EXPECT_FLOAT_EQ(handle->getGain(), 0.5f);
    EXPECT_EQ(handle->getDurationInSeconds(), -1.0f);
    handle->release();
}

TEST_F(SoundSource, IsRefusedWithoutASourceToGive) {
    RSSoundSource* first = _engine->soundSourceForSound(0, 0);
    RSSoundSource* second = _engine->soundSourceForSound(1, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The two handles hold both sources of the group, so neither another handle nor a play can get
    // one.
    EXPECT_EQ(_engine->soundSourceForSound(0, 0), nullptr);
    EXPECT_EQ(_engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), Resonar::kSoundNoSource);
    EXPECT_EQ(_engine->soundSourceForSound(0, 9), nullptr);
    EXPECT_EQ(_engine->soundSourceForSound(-3, 0), nullptr);
}

} // namespace
} // namespace tessel::test
