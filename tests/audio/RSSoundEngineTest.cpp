/*
 * Runs the sound engine against OpenAL, mostly on a loopback output whose mixed frames the tests
 * pull and measure themselves. A sound id selects a slot in a growing buffer table, a group id
 * selects a run of sources, and playSound joins the two and returns a source name or one of the
 * codes kSoundMuted and kSoundNoSource. The loopback mixes only as frames are pulled, so sample
 * checks need a render after each change, while state checks ask OpenAL directly. The output
 * settings are static and are set before create.
 */
#include "audio/RSSoundEngine.h"

#include <AL/al.h>
#include <sndfile.h>

#include <atomic>
#include <cmath>
#include <set>

#include "AudioTestFixture.h"
#include "audio/RSNotificationCenter.h"
#include "base/TextJoin.h"

namespace tessel::test {
namespace {

using Resonar::kSoundMuted;
using Resonar::kSoundNoSource;
using Resonar::RSSoundEngine;

class SoundEngine : public AudioTest {
protected:
    // A loopback engine with a one-second 440 Hz tone in sound id 0.
    RSSoundEngine* engineWithTone() {
        RSSoundEngine* engine = RSSoundEngine::create();
        // ASSERT macros need a function returning void, so this helper uses EXPECT and returns the
        // engine even after a failure.
        EXPECT_TRUE(engine->isFunctioning());
        EXPECT_TRUE(
            engine->loadBuffer(0, writeTone("tone.wav", {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, kRate})));
        return engine;
    }

    static ALint sourceState(uint32_t source) {
        ALint state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        return state;
    }
};

TEST_F(SoundEngine, ComesUpWithThirtyTwoSourcesInOneGroup) {
    RSSoundEngine* engine = RSSoundEngine::create();
    EXPECT_TRUE(engine->isFunctioning());
    EXPECT_EQ(engine->getSourceTotal(), Resonar::kMaxSources);
    EXPECT_EQ(engine->getSourceGroupTotal(), 1);
    EXPECT_EQ(engine->getBufferTotal(), Resonar::kInitialBufferTotal);
    EXPECT_TRUE(engine->getGainWorks());
    EXPECT_NE(engine->getOpenALContext(), nullptr);
    EXPECT_NE(engine->getStreamContext(), nullptr);
    EXPECT_FLOAT_EQ(engine->getMasterGain(), 1.0f);
    EXPECT_TRUE(_log.takeLines().empty());
}

TEST_F(SoundEngine, ComesUpOnTheDefaultDeviceOfTheNullBackend) {
    // With loopback off the engine plays to a device, so pulling frames is refused. The 64 floats
    // would hold 32 stereo frames.
    RSSoundEngine::setLoopbackOutput(false);
    RSSoundEngine* engine = RSSoundEngine::create();
    EXPECT_TRUE(engine->isFunctioning());
    EXPECT_EQ(engine->getSourceTotal(), Resonar::kMaxSources);
    EXPECT_FALSE(engine->renderLoopbackFrames(std::vector<float>(64).data(), 32));
}

TEST_F(SoundEngine, WithoutADeviceRefusesEverythingQuietlyAfterOneLogLine) {
    RSSoundEngine::setLoopbackOutput(false);
    RSSoundEngine::setOutputDeviceName("tessel-no-such-device");
    RSSoundEngine* engine = RSSoundEngine::create();
    EXPECT_FALSE(engine->isFunctioning());
    EXPECT_TRUE(_log.sawLineContaining("audio: no OpenAL output device 'tessel-no-such-device'"));
    EXPECT_EQ(engine->getSourceTotal(), 0);
    const int16_t pcm[4] = {1, 2, 3, 4};
    EXPECT_FALSE(engine->loadBufferFromData(0, pcm, Resonar::kFormatMono16, sizeof(pcm), kRate));
    EXPECT_EQ(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), kSoundMuted);
    EXPECT_EQ(engine->soundSourceForSound(0, 0), nullptr);
    engine->stopAllSounds();
    engine->setMute(true);
    engine->setMute(false);
    engine->setMasterGain(0.25f);
    EXPECT_FLOAT_EQ(engine->getMasterGain(), 0.25f);
    EXPECT_EQ(engine->getStreamContext(), nullptr);
    // The check above already took the device line out of the log, so an empty log shows that none
    // of the refused calls wrote another.
    EXPECT_TRUE(_log.takeLines().empty());
}

TEST_F(SoundEngine, PlaysAnEffectWithItsPitchGainAndPan) {
    RSSoundEngine* engine = engineWithTone();
    EXPECT_EQ(peak(render(engine, 1024)), 0.0f);

    constexpr int kFrames = 8192;
    const uint32_t full = engine->playSound(0, 0, 1.5f, 0.0f, 1.0f, false);
    ASSERT_NE(full, kSoundMuted);
    ASSERT_NE(full, kSoundNoSource);
    const std::vector<float> loud = render(engine, kFrames);
    // The frames rendered after the stop flush out what is left of the first sound, so its tail
    // can't raise the peak measured for the half-gain play.
    engine->stopAllSounds();
    render(engine, 1024);
    ASSERT_NE(engine->playSound(0, 0, 1.5f, 0.0f, 0.5f, false), kSoundNoSource);
    const std::vector<float> half = render(engine, kFrames);

    EXPECT_GT(peak(loud), 0.1f);
    // The two plays differ only in gain, so the ratio of their peaks takes out the tone's own
    // level.
    EXPECT_NEAR(peak(half) / peak(loud), 0.5f, 0.03f);
    // 440 Hz at pitch 1.5 is 660 Hz, two zero crossings a cycle.
    EXPECT_NEAR(zeroCrossings(half), 2.0 * 660.0 * kFrames / kRate, 6.0);

    struct Row {
        const char* name;
        float pan;
        bool leftLouder;
    };
    for (const Row& row : {Row{"left", -1.0f, true}, Row{"right", 1.0f, false}}) {
        SCOPED_TRACE(row.name);
        engine->stopAllSounds();
        render(engine, 1024);
        engine->playSound(0, 0, 1.0f, row.pan, 1.0f, false);
        const std::vector<float> panned = render(engine, 4096);
        float left = 0.0f;
        float right = 0.0f;
        // Frames are interleaved stereo: even indices are left, odd ones right.
        for (size_t i = 0; i < panned.size(); i += 2) {
            left = std::max(left, std::fabs(panned[i]));
            right = std::max(right, std::fabs(panned[i + 1]));
        }
        // Checked in both directions, so equally loud channels fail in either row.
        EXPECT_EQ(left > right * 1.5f, row.leftLouder) << "left " << left << " right " << right;
        EXPECT_EQ(right > left * 1.5f, !row.leftLouder) << "left " << left << " right " << right;
    }
}

TEST_F(SoundEngine, GroupsHandOutTheirSourcesRoundRobinFromConsecutiveRuns) {
    RSSoundEngine* engine = engineWithTone();

    // The default group: the 33rd play cuts off the first sound and reuses its source.
    std::vector<uint32_t> played;
    for (int i = 0; i <= Resonar::kMaxSources; ++i) {
        played.push_back(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false));
    }
    // The loop ran once more than there are sources. Leaving out that last play, the set proves
    // that the others got distinct sources.
    EXPECT_EQ(std::set<uint32_t>(played.begin(), played.end() - 1).size(), size_t(Resonar::kMaxSources));
    EXPECT_EQ(played.back(), played.front());
    EXPECT_EQ(played.front(), engine->getSourceName(0));

    // A non-number counts as 0: group 2 takes table indices 2 to 4.
    ASSERT_TRUE(engine->defineSourceGroups(ValueVector{Value(2), Value("x"), Value(3)}));
    EXPECT_EQ(engine->getSourceGroupTotal(), 3);
    // Each group starts where the one before ends: sizes 2, 0 and 3 start at 0, 2 and 2. Five
    // plays walk through 2, 3, 4 and wrap to 2, 3. Group 1 is empty and group 3 does not exist;
    // both give kSoundNoSource.
    for (int index : {2, 3, 4, 2, 3}) {
        EXPECT_EQ(engine->playSound(0, 2, 1.0f, 0.0f, 1.0f, false), engine->getSourceName(index));
    }
    EXPECT_EQ(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), engine->getSourceName(0));
    EXPECT_EQ(engine->playSound(0, 1, 1.0f, 0.0f, 1.0f, false), kSoundNoSource);
    EXPECT_EQ(engine->playSound(0, 3, 1.0f, 0.0f, 1.0f, false), kSoundNoSource);
}

TEST_F(SoundEngine, NonInterruptibleGroupRefusesToStealButTakesAPausedSource) {
    RSSoundEngine* engine = engineWithTone();
    ASSERT_TRUE(engine->defineSourceGroups(ValueVector{Value(2)}));
    engine->setSourceGroupNonInterruptible(0, true);
    // Looped, so neither sound can finish and free its source during the test.
    const uint32_t first = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
    const uint32_t second = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
    ASSERT_NE(first, second);
    EXPECT_EQ(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true), kSoundNoSource);
    EXPECT_EQ(sourceState(first), AL_PLAYING);
    // A paused source counts as free, so the next play may take it over although the group's
    // playing sounds can't be interrupted.
    engine->pauseSound(first);
    EXPECT_EQ(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true), first);
}

TEST_F(SoundEngine, RefusesGroupsLargerThanTheSourcesAndKeepsTheOldOnes) {
    RSSoundEngine* engine = engineWithTone();
    ASSERT_TRUE(engine->defineSourceGroups(ValueVector{Value(30), Value(2)}));
    struct Row {
        const char* name;
        std::vector<int> groups;
    };
    // 30 + 2 uses the 32 sources exactly and 30 + 3 is one over. The sizes -4 and 8 add up to only
    // 4, so a check of the sum alone would let them through; the negative size itself has to be
    // refused.
    const Row rows[] = {{"one too many", {30, 3}}, {"far too many", {1000}}, {"negative", {-4, 8}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(engine->defineSourceGroups(row.groups.data(), static_cast<int>(row.groups.size())));
        EXPECT_TRUE(_log.sawLineContaining("refused"));
        EXPECT_EQ(engine->getSourceGroupTotal(), 2);
    }
    // Getting sources 30 and 31 shows that the old layout is still in force, not just the old
    // group count.
    for (int index : {30, 31, 30}) {
        EXPECT_EQ(engine->playSound(0, 1, 1.0f, 0.0f, 1.0f, false), engine->getSourceName(index));
    }
}

TEST_F(SoundEngine, RefusesPlaysWithTheMutedCode) {
    RSSoundEngine* engine = engineWithTone();
    struct Row {
        const char* name;
        int soundId;
        bool logged;
    };
    // An id outside the table is logged; a slot inside it with no sound loaded is refused
    // silently.
    const Row rows[] = {
        {"negative id", -1, true}, {"id beyond the table", 5000, true}, {"empty slot", 7, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(engine->playSound(row.soundId, 0, 1.0f, 0.0f, 1.0f, false), kSoundMuted);
        EXPECT_EQ(_log.sawLineContaining("audio: play of sound id"), row.logged);
    }

    // Note the sense of the group flag: set blocks the group.
    engine->setSourceGroupEnabled(0, true);
    EXPECT_TRUE(engine->sourceGroupEnabled(0));
    EXPECT_EQ(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), kSoundMuted);
    engine->setSourceGroupEnabled(0, false);
    // Looped, so the stop seen below comes from setting the flag, which ends sounds already
    // playing as well as blocking new ones.
    const uint32_t playing = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
    EXPECT_NE(playing, kSoundMuted);
    engine->setSourceGroupEnabled(0, true);
    EXPECT_EQ(sourceState(playing), AL_STOPPED);
    engine->setSourceGroupEnabled(0, false);

    const uint32_t again = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
    engine->setEnabled(false);
    EXPECT_EQ(sourceState(again), AL_STOPPED);
    EXPECT_EQ(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), kSoundMuted);
    engine->setEnabled(true);
    EXPECT_NE(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), kSoundMuted);
}

TEST_F(SoundEngine, GrowsTheBufferTableInStepsOfSixteen) {
    RSSoundEngine* engine = RSSoundEngine::create();
    const int16_t pcm[8] = {};
    struct Row {
        int soundId;
        int total;
    };
    // The table grows only when the id does not fit, to the next multiple of 16 that holds it: 64
    // needs 65 slots and gives 80, 95 still fits in 96, and 200 goes straight to 208.
    for (const Row& row : {Row{10, 64}, Row{64, 80}, Row{80, 96}, Row{95, 96}, Row{200, 208}}) {
        SCOPED_TRACE(row.soundId);
        EXPECT_TRUE(engine->loadBufferFromData(row.soundId, pcm, Resonar::kFormatMono16, sizeof(pcm), kRate));
        EXPECT_EQ(engine->getBufferTotal(), row.total);
        EXPECT_TRUE(engine->validateBufferId(row.soundId));
    }
    EXPECT_FALSE(engine->loadBufferFromData(-1, pcm, Resonar::kFormatMono16, sizeof(pcm), kRate));
    // Missing data marks the slot as Failed, unlike a negative id, which has no slot to mark.
    EXPECT_FALSE(engine->loadBufferFromData(3, nullptr, Resonar::kFormatMono16, sizeof(pcm), kRate));
    EXPECT_EQ(engine->getBufferState(3), RSSoundEngine::BufferState::Failed);
    // A failed slot is unloaded before its next load.
    EXPECT_TRUE(engine->loadBufferFromData(3, pcm, Resonar::kFormatMono16, sizeof(pcm), kRate));
    EXPECT_EQ(engine->getBufferState(3), RSSoundEngine::BufferState::Loaded);
}

TEST_F(SoundEngine, ReportsBufferDurationsSizesAndRates) {
    RSSoundEngine* engine = RSSoundEngine::create();
    struct Row {
        const char* name;
        int format;
        int size;
        int frequency;
        float seconds;
    };
    // Seconds are bytes / (rate * channels * bytes per sample): 176400 / (44100 * 2 * 2) = 1.0 and
    // 22050 / (22050 * 1 * 2) = 0.5.
    const Row rows[] = {
        {"stereo 16-bit", Resonar::kFormatStereo16, 176400, 44100, 1.0f},
        {"mono 8-bit", Resonar::kFormatMono8, 22050, 22050, 1.0f},
        {"mono 16-bit", Resonar::kFormatMono16, 22050, 22050, 0.5f},
        {"stereo 8-bit", Resonar::kFormatStereo8, 44100, 11025, 2.0f},
    };
    // Sized for the largest row; the others load a shorter part of it. The rows share id 1, so
    // each load replaces the buffer before it.
    std::vector<unsigned char> pcm(176400, 128);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(engine->loadBufferFromData(1, pcm.data(), row.format, row.size, row.frequency));
        EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(1), row.seconds);
        EXPECT_EQ(engine->bufferSizeInBytes(1), row.size);
        EXPECT_EQ(engine->bufferFrequencyInHertz(1), row.frequency);
    }
    // A negative id, an empty slot and an id past the table answer alike with -1, which can't be a
    // real duration, size or rate.
    for (int invalid : {-1, 2, 9999}) {
        EXPECT_EQ(engine->bufferDurationInSeconds(invalid), -1.0f);
        EXPECT_EQ(engine->bufferSizeInBytes(invalid), -1);
        EXPECT_EQ(engine->bufferFrequencyInHertz(invalid), -1);
    }
}

TEST_F(SoundEngine, MuteSilencesTheListenerAndRestoresTheGainSetBefore) {
    RSSoundEngine* engine = engineWithTone();
    engine->setMasterGain(0.5f);
    engine->setMute(true);
    EXPECT_TRUE(engine->isMute());
    EXPECT_FLOAT_EQ(engine->getMasterGain(), 0.5f);
    // Starts at -1 so that a failed query can't pass for a gain of 0. While muted, getMasterGain
    // reports the remembered gain, so the silence has to be read from OpenAL.
    ALfloat listenerGain = -1.0f;
    alGetListenerf(AL_GAIN, &listenerGain);
    EXPECT_EQ(listenerGain, 0.0f);
    // A muted engine still accepts plays: the sound runs silently and is heard once the mute goes.
    engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
    EXPECT_EQ(peak(render(engine, 4096)), 0.0f);

    // A gain set during the mute is stored and takes effect at the unmute.
    engine->setMasterGain(0.8f);
    engine->setMute(false);
    EXPECT_FLOAT_EQ(engine->getMasterGain(), 0.8f);
    EXPECT_GT(peak(render(engine, 4096)), 0.1f);

    engine->setMasterGain(0.5f);
    engine->setMute(true);
    engine->setMute(false);
    EXPECT_FLOAT_EQ(engine->getMasterGain(), 0.5f);
}

TEST_F(SoundEngine, ResumesOnlyAPausedSource) {
    RSSoundEngine* engine = engineWithTone();
    const uint32_t stopped = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
    const uint32_t paused = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
    engine->stopSound(stopped);
    engine->pauseSound(paused);
    // Playing a stopped OpenAL source would start it from the beginning, so resuming must act on
    // the paused state alone. The same holds for resumeAllSounds below.
    engine->resumeSound(stopped);
    engine->resumeSound(paused);
    EXPECT_EQ(sourceState(stopped), AL_STOPPED);
    EXPECT_EQ(sourceState(paused), AL_PLAYING);

    engine->pauseAllSounds();
    EXPECT_EQ(sourceState(paused), AL_PAUSED);
    engine->resumeAllSounds();
    EXPECT_EQ(sourceState(paused), AL_PLAYING);
    EXPECT_EQ(sourceState(stopped), AL_STOPPED);

    // Result codes are not sources: OpenAL refuses them and nothing changes.
    engine->stopSound(kSoundMuted);
    engine->resumeSound(kSoundNoSource);
    EXPECT_EQ(sourceState(paused), AL_PLAYING);
}

TEST_F(SoundEngine, UnloadingStopsTheSoundsOfTheBuffer) {
    RSSoundEngine* engine = engineWithTone();
    const uint32_t source = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
    // OpenAL refuses to delete a buffer that a source still holds, so the looping sound has to let
    // go of it first.
    ASSERT_TRUE(engine->unloadBuffer(0));
    EXPECT_EQ(sourceState(source), AL_STOPPED);
    EXPECT_EQ(engine->getBufferState(0), RSSoundEngine::BufferState::Empty);
    EXPECT_EQ(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), kSoundMuted);
    EXPECT_FALSE(engine->unloadBuffer(-1));
    EXPECT_FALSE(engine->unloadBuffer(64));
    ASSERT_TRUE(engine->loadBuffer(0, _dir + "tone.wav"));
    EXPECT_NE(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), kSoundMuted);
}

TEST_F(SoundEngine, LoadsOnAThreadWhilePlaysGoOn) {
    RSSoundEngine* engine = engineWithTone();
    std::vector<Resonar::RSBufferLoadRequest> requests;
    for (int i = 0; i < 6; ++i) {
        const std::string name = tessel::joinText("async", i, ".wav");
        writeTone(name, {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1});
        // Ids far apart, so the table grows under the plays.
        requests.push_back({name, 100 + 40 * i});
    }
    requests.push_back({"missing.wav", 400});

    std::atomic<bool> done{false};
    Resonar::RSNotificationCenter* center = Resonar::RSNotificationCenter::getDefaultCenter();
    // Registered before the load starts, or a quick completion could be posted unheard and the
    // loop below would not end. The flag is atomic, so it may be set from another thread.
    center->addObserver(this, Resonar::kRSNAsynchLoadComplete, [&] { done = true; });
    engine->loadBuffersAsynchronously(requests);
    while (!done) {
        EXPECT_NE(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), kSoundMuted);
        const float progress = engine->getAsynchLoadProgress();
        EXPECT_GE(progress, 0.0f);
        // The small margin allows for rounding in the float progress.
        EXPECT_LE(progress, 1.0f + 1e-5f);
    }
    // The callback refers to the local done and the default center outlives this test, so the
    // observer must go before the function returns.
    center->removeObserver(this);

    // The file that can't be read still counts towards the progress, which reaches 1.0, and fails
    // only its own slot.
    EXPECT_FLOAT_EQ(engine->getAsynchLoadProgress(), 1.0f);
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(engine->validateBufferId(100 + 40 * i)) << i;
    }
    EXPECT_EQ(engine->getBufferState(400), RSSoundEngine::BufferState::Failed);
    EXPECT_TRUE(_log.sawLineContaining("missing.wav"));
}

} // namespace
} // namespace tessel::test
