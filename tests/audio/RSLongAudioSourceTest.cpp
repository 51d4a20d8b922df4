/*
 * Checks the streaming source used for music: loops, pausing, volume, faults in loading, fading
 * and interruptions. Each test loads a tone, plays it and renders loopback output while the
 * scheduler keeps the stream supplied, then compares the source's state, the delegate's counts and
 * the loudness of what came out. The fixture creates the engine and source directly, without the
 * audio manager, so the behaviour seen here is the source's own. Rendering without the scheduler
 * starves the stream, which one test does on purpose.
 */
#include "audio/RSLongAudioSource.h"

#include <AL/al.h>
#include <sndfile.h>

#include "AudioTestFixture.h"
#include "audio/RSAudioSession.h"
#include "audio/RSFloatInterpolator.h"
#include "audio/RSLongAudioSourceDelegate.h"
#include "audio/RSLongAudioSourceFader.h"
#include "audio/RSSoundEngine.h"

namespace tessel::test {
namespace {

using Resonar::RSLongAudioSource;
using Resonar::RSSoundEngine;

// Counts the callbacks instead of setting flags, so a test can tell one report from a repeated
// one.
struct CountingDelegate : Resonar::RSLongAudioSourceDelegate {
    void rsAudioSourceDidFinishPlaying(RSLongAudioSource*) override { ++finished; }
    void rsAudioSourceFileDidChange(RSLongAudioSource*) override { ++fileChanges; }
    int finished = 0;
    int fileChanges = 0;
};

class LongAudioSource : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        _engine = RSSoundEngine::create();
        ASSERT_TRUE(_engine->isFunctioning());
        _source = RSLongAudioSource::create(_engine);
        _source->setDelegate(&_delegate);
    }

    // A stereo tone of the given frames; the default is a tenth of a second.
    std::string music(const std::string& name, int frames = kRate / 10) {
        return writeTone(name, {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, frames});
    }

    // Peak of a stretch of output with the scheduler running, after a first stretch in which OpenAL
    // ramps to gains just changed.
    float listen(int frames = 4096) {
        renderUntil(_engine, 4096, [] { return false; });
        float loudest = 0.0f;
        // The done test is never true, so this runs whole chunks of 1024 until the frames are
        // reached. With the first stretch, listen(8192) moves the sound on by 12288 frames, about
        // 0.28 s.
        renderUntil(
            _engine, frames, [] { return false; }, &loudest);
        return loudest;
    }

    RSSoundEngine* _engine = nullptr;
    RSLongAudioSource* _source = nullptr;
    CountingDelegate _delegate;
};

TEST_F(LongAudioSource, PlaysEveryLoopAndReportsTheEndOnce) {
    const std::string path = music("music.wav");
    const int passFrames = kRate / 10;
    for (int loops : {0, 1, 3}) {
        SCOPED_TRACE(loops);
        _delegate.finished = 0;
        _source->load(path);
        _source->setNumberOfLoops(loops);
        _source->play();
        ASSERT_TRUE(_source->isPlaying());
        float loudest = 0.0f;
        const int frames = renderUntil(
            _engine, 100 * passFrames, [&] { return _delegate.finished > 0; }, &loudest);
        EXPECT_EQ(_delegate.finished, 1);
        // The loop count is the number of repeats after the first pass: 3 loops make 4 passes,
        // 17640 frames. The end is noticed only between chunks of 1024, so two chunks of slack are
        // allowed and 18 or 19 chunks both pass.
        EXPECT_GE(frames, passFrames * (loops + 1));
        EXPECT_LE(frames, passFrames * (loops + 1) + 2048);
        EXPECT_GT(loudest, 0.2f);
        EXPECT_FALSE(_source->isPlaying());
        // The music has ended, so 8192 more frames must be silent and must not bring a second
        // report.
        EXPECT_EQ(listen(), 0.0f);
        EXPECT_EQ(_delegate.finished, 1);
    }
}

TEST_F(LongAudioSource, LoopsForEverWithMinusOne) {
    _source->load(music("music.wav"));
    _source->setNumberOfLoops(-1);
    _source->play();
    float loudest = 0.0f;
    // 88200 frames are twenty passes of the file, time enough for a wrong end to be reported.
    renderUntil(
        _engine, 20 * kRate / 10, [&] { return _delegate.finished > 0; }, &loudest);
    EXPECT_EQ(_delegate.finished, 0);
    EXPECT_TRUE(_source->isPlaying());
    EXPECT_GT(listen(), 0.2f);
}

TEST_F(LongAudioSource, CarriesOnAfterTheFrameLoopFellBehind) {
    _source->load(music("long.wav", kRate));
    _source->play();
    // Longer than every queued buffer together, with no update in between: the source runs dry.
    render(_engine, Resonar::kStreamBufferCount * Resonar::kStreamBufferFrames + 4096);
    EXPECT_EQ(peak(render(_engine, 1024)), 0.0f);
    // One update must queue new data and start the dry source again. Running dry is not the end of
    // the file, so the source counts as playing throughout and the delegate hears nothing.
    runScheduler();
    EXPECT_GT(peak(render(_engine, 2048)), 0.2f);
    EXPECT_TRUE(_source->isPlaying());
    EXPECT_EQ(_delegate.finished, 0);
}

TEST_F(LongAudioSource, VolumeAndMuteAreItsOwnAndTheEffectsGainDoesNotReachIt) {
    _source->load(music("music.wav"));
    _source->setNumberOfLoops(-1);
    _source->play();
    // Later peaks are divided by this one, so the checks hold whatever the level of the tone: half
    // volume must give about 0.5.
    const float full = listen();
    ASSERT_GT(full, 0.2f);
    _source->setVolume(0.5f);
    EXPECT_NEAR(listen() / full, 0.5f, 0.03f);

    _source->setMute(true);
    EXPECT_EQ(listen(), 0.0f);
    // Mute leaves the stored volume alone, which is how unmuting can return to half.
    EXPECT_FLOAT_EQ(_source->getVolume(), 0.5f);
    _source->setMute(false);
    EXPECT_NEAR(listen() / full, 0.5f, 0.03f);

    // Either of these settings would silence the effects; the music must still come out at half
    // volume.
    _engine->setMasterGain(0.0f);
    _engine->setMute(true);
    EXPECT_NEAR(listen() / full, 0.5f, 0.03f);
}

TEST_F(LongAudioSource, PausesResumesStopsAndRewinds) {
    _source->load(music("long.wav", kRate));
    _source->play();
    // This plays about 0.28 s, well past the 0.1 s that the paused position is checked against.
    listen(8192);
    _source->pause();
    EXPECT_TRUE(_source->isPaused());
    EXPECT_FALSE(_source->isPlaying());
    EXPECT_EQ(listen(), 0.0f);
    const double pausedAt = _source->getAudioSourcePlayer()->getCurrentTime();
    EXPECT_GT(pausedAt, 0.1);
    _source->resume();
    EXPECT_TRUE(_source->isPlaying());
    EXPECT_FALSE(_source->isPaused());
    EXPECT_GT(listen(), 0.2f);
    // A later time than at the pause shows that resume carried on and did not start over.
    EXPECT_GT(_source->getAudioSourcePlayer()->getCurrentTime(), pausedAt);

    _source->stop();
    EXPECT_TRUE(_source->isStopped());
    // Resume works on a paused source but not on a stopped one; rewind starts it from the
    // beginning.
    _source->resume();
    EXPECT_FALSE(_source->isPlaying());
    _source->rewind();
    EXPECT_TRUE(_source->isPlaying());
    EXPECT_FALSE(_source->isStopped());
    EXPECT_LT(_source->getAudioSourcePlayer()->getCurrentTime(), 0.01);

    // Loading the same file again plays it from the start.
    listen(8192);
    // The path is already loaded, so the source goes back to the start and plays on, and the file
    // change count stays at 1.
    _source->load(_dir + "long.wav");
    EXPECT_TRUE(_source->isPlaying());
    EXPECT_LT(_source->getAudioSourcePlayer()->getCurrentTime(), 0.01);
    EXPECT_EQ(_delegate.fileChanges, 1);
}

TEST_F(LongAudioSource, DisablingStopsAtTheStartAndRefusesPlay) {
    _source->load(music("long.wav", kRate));
    _source->play();
    listen(8192);
    _source->setEnabled(false);
    EXPECT_FALSE(_source->isPlaying());
    // Disabling does more than pause: the position falls from about 0.28 s back to the start.
    EXPECT_LT(_source->getAudioSourcePlayer()->getCurrentTime(), 0.01);
    _source->play();
    EXPECT_FALSE(_source->isPlaying());
    _source->setEnabled(true);
    _source->play();
    EXPECT_TRUE(_source->isPlaying());
}

TEST_F(LongAudioSource, AFileThatCannotBeOpenedLeavesNoPlayer) {
    struct Row {
        const char* name;
        std::string path;
    };
    const Row rows[] = {{"missing", _dir + "missing.ogg"},
                        {"corrupt", writeBytes("corrupt.ogg", "OggS junk")}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        _source->load(row.path);
        EXPECT_TRUE(_log.sawLineContaining(row.path));
        EXPECT_EQ(_source->getAudioSourcePlayer(), nullptr);
        // A source counts as loaded even when the file could not be opened, so the null player is
        // what shows that there is nothing to play. Calling play in that state must simply do
        // nothing.
        EXPECT_TRUE(_source->isLoaded());
        _source->play();
        EXPECT_FALSE(_source->isPlaying());
    }
    // Failed loads are not reported as file changes; the first file that opens brings the count to
    // 1.
    EXPECT_EQ(_delegate.fileChanges, 0);
    _source->load(music("music.wav"));
    EXPECT_EQ(_delegate.fileChanges, 1);
    EXPECT_NE(_source->getAudioSourcePlayer(), nullptr);
}

TEST_F(LongAudioSource, StreamsCompressedFilesToo) {
    // The tone is 0.2 s of Ogg Vorbis; the 20 second limit below matters only if the end never
    // comes.
    _source->load(writeTone("music.ogg", {SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, kRate / 5}));
    _source->play();
    float loudest = 0.0f;
    renderUntil(
        _engine, 20 * kRate, [&] { return _delegate.finished > 0; }, &loudest);
    EXPECT_EQ(_delegate.finished, 1);
    EXPECT_GT(loudest, 0.2f);
}

TEST_F(LongAudioSource, FaderDrivesTheVolumeAndPausesAtTheEnd) {
    _source->load(music("music.wav"));
    _source->play();
    auto* fader =
        Resonar::RSLongAudioSourceFader::create(_source, Resonar::RSFloatInterpolator::kLinear, 1.0f, 0.0f);
    ASSERT_NE(fader, nullptr);
    // The progress is set by hand, so no time has to pass: halfway from 1.0 to 0.0 on a linear
    // curve is 0.5.
    fader->modify(0.5f);
    EXPECT_FLOAT_EQ(_source->getVolume(), 0.5f);
    // This must be set before the fade reaches 1.0, where it takes effect. The source is then
    // paused, not stopped.
    fader->setStopTargetWhenComplete(true);
    fader->modify(1.0f);
    EXPECT_FLOAT_EQ(_source->getVolume(), 0.0f);
    EXPECT_TRUE(_source->isPaused());
}

TEST_F(LongAudioSource, AnInterruptionPausesItAndItsEndPlaysAgain) {
    _source->load(music("music.wav"));
    _source->setNumberOfLoops(-1);
    _source->play();
    // The source answers the session's interruption by itself, and its end starts the music again
    // without a call to play.
    Resonar::RSAudioSession::getInstance()->beginInterruption();
    EXPECT_FALSE(_source->isPlaying());
    EXPECT_EQ(listen(), 0.0f);
    Resonar::RSAudioSession::getInstance()->endInterruption();
    EXPECT_TRUE(_source->isPlaying());
    EXPECT_GT(listen(), 0.2f);
}

} // namespace
} // namespace tessel::test
