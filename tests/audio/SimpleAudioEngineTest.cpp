/*
 * Drives the audio facade against sound files generated for each test and covers effects, music,
 * volumes, mute and enable, and a run without an output device. The fixture writes the files,
 * fetches the singleton and ends it again before the base teardown. Calls go in at the facade, and
 * most results are read back from the layers below it: the audio manager, the sound engine and the
 * states of OpenAL sources. A setting that got stuck halfway down would therefore show. Buffer ids
 * tell which files are loaded, because a load takes the lowest free id.
 */
#include "audio/SimpleAudioEngine.h"

#include <AL/al.h>
#include <sndfile.h>

#include <string>
#include <vector>

#include "AudioTestFixture.h"
#include "audio/RSAudioManager.h"
#include "audio/RSLongAudioSource.h"
#include "audio/RSSoundEngine.h"
#include "audio/RSSoundSource.h"
#include "base/ResourceMisses.h"

namespace tessel::test {
namespace {

using Resonar::kSoundMuted;
using Resonar::kSoundNoSource;
using Resonar::SimpleAudioEngine;

// Gives every test four generated files, three effects in different formats and one piece of
// music, and an engine that no earlier test has used.
class SimpleAudio : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        for (const char* name : {"hit.wav", "coin.ogg", "jump.flac"}) {
            // The ending of the name picks the encoder: .ogg gives Vorbis, .flac gives 16-bit FLAC
            // and anything else 16-bit WAV. The three effect names thus take three different
            // decoding paths.
            const int major = std::string(name).ends_with(".ogg")    ? SF_FORMAT_OGG | SF_FORMAT_VORBIS
                              : std::string(name).ends_with(".flac") ? SF_FORMAT_FLAC | SF_FORMAT_PCM_16
                                                                     : SF_FORMAT_WAV | SF_FORMAT_PCM_16;
            writeTone(name, {major, 1, kRate / 2});
        }
        writeTone("music.wav", {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, kRate / 10});
        _audio = SimpleAudioEngine::getInstance();
    }
    void TearDown() override {
        // The audio system goes before the base fixture's teardown, the reverse of the order in
        // SetUp.
        SimpleAudioEngine::end();
        AudioTest::TearDown();
    }

    // Looks the engine up on every call instead of keeping a pointer, because end() destroys the
    // manager and a kept pointer would dangle.
    Resonar::RSSoundEngine* engine() const {
        return Resonar::RSAudioManager::sharedManager()->getSoundEngine();
    }

    // Borrowed singleton, not owned here. A test that calls end() has to fetch it again before the
    // next use.
    SimpleAudioEngine* _audio = nullptr;
};

TEST_F(SimpleAudio, PlaysEffectsByResourceNameAndReusesTheirBuffers) {
    const uint32_t first = _audio->playEffect("hit.wav");
    const uint32_t second = _audio->playEffect("hit.wav", false, 1.2f, 0.5f, 0.8f);
    ASSERT_NE(first, kSoundMuted);
    ASSERT_NE(second, kSoundMuted);
    EXPECT_NE(first, second);
    EXPECT_TRUE(engine()->validateBufferId(0));
    // Two plays of one file filled only buffer 0, so the second play, despite its other settings,
    // shared the loaded data.
    EXPECT_FALSE(engine()->validateBufferId(1));
    // A valid id only shows that a play was accepted; the rendered peak shows that samples really
    // come out.
    EXPECT_GT(peak(render(engine(), 2048)), 0.1f);

    EXPECT_NE(_audio->playEffect("coin.ogg"), kSoundMuted);
    EXPECT_TRUE(engine()->validateBufferId(1));
    // Unloading frees id 0 while coin.ogg keeps id 1. The next load fills the gap, so jump.flac
    // lands in 0 and id 2 stays unused.
    _audio->unloadEffect("hit.wav");
    EXPECT_FALSE(engine()->validateBufferId(0));
    _audio->preloadEffect("jump.flac");
    EXPECT_TRUE(engine()->validateBufferId(0));
    EXPECT_FALSE(engine()->validateBufferId(2));
}

TEST_F(SimpleAudio, GivesTheMutedCodeAndALogLineForFilesItCannotPlay) {
    // The bytes start like a WAV file, so the file can be found and read but fails in decoding.
    // That is a different path from a missing file.
    writeBytes("broken.wav", "RIFF junk WAVEfmt that is no sound");
    // The list of misses is static and outlives a test, so it has to be empty before the exact
    // comparison at the end.
    ResourceMisses::clear();
    struct Row {
        const char* name;
        const char* file;
        const char* logText;
    };
    const Row rows[] = {{"missing", "missing.wav", "audio: cannot read sound file 'missing.wav'"},
                        {"corrupt", "broken.wav", "is not a sound file that can be decoded"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(_audio->playEffect(row.file), kSoundMuted);
        EXPECT_TRUE(_log.sawLineContaining(row.logText));
        // Nothing stays loaded: the next play tries again.
        EXPECT_EQ(_audio->playEffect(row.file), kSoundMuted);
        EXPECT_TRUE(_log.sawLineContaining(row.logText));
        EXPECT_EQ(_audio->soundSourceForFile(row.file), nullptr);
    }
    EXPECT_NE(_audio->playEffect("hit.wav"), kSoundMuted);
    // The good file gets id 0, so the failed loads before it used up no buffer ids.
    EXPECT_TRUE(engine()->validateBufferId(0));
    // The run's audit counts the file that is not there, once; a file that is there but broken is no miss.
    EXPECT_EQ(ResourceMisses::lines(), std::vector<std::string>{"sound: missing.wav"});
    // Keeps this intended miss out of whatever reads the list later.
    ResourceMisses::clear();
}

TEST_F(SimpleAudio, ClampsVolumes) {
    struct Row {
        float asked;
        float stored;
    };
    // Covers a value above the range (1.5 becomes 1), one below it (-0.2 becomes 0) and one inside
    // it that passes unchanged.
    for (const Row& row : {Row{1.5f, 1.0f}, Row{-0.2f, 0.0f}, Row{0.4f, 0.4f}}) {
        SCOPED_TRACE(row.asked);
        _audio->setEffectsVolume(row.asked);
        _audio->setBackgroundMusicVolume(row.asked);
        EXPECT_FLOAT_EQ(_audio->getEffectsVolume(), row.stored);
        // The effects volume is the engine's master gain, and the clamped value must arrive there,
        // not just in the facade.
        EXPECT_FLOAT_EQ(engine()->getMasterGain(), row.stored);
        EXPECT_FLOAT_EQ(_audio->getBackgroundMusicVolume(), row.stored);
    }
}

TEST_F(SimpleAudio, PlaysMusicAndHandlesEffectsById) {
    _audio->playBackgroundMusic("music.wav");
    // One music source serves both plays, so this pointer sees the loop count go from -1 (repeat
    // without end, the default) to 0 (play once).
    Resonar::RSLongAudioSource* music = Resonar::RSAudioManager::sharedManager()->getBackgroundMusic();
    EXPECT_EQ(music->getNumberOfLoops(), -1);
    EXPECT_TRUE(_audio->isBackgroundMusicPlaying());
    EXPECT_TRUE(_audio->willPlayBackgroundMusic());
    _audio->playBackgroundMusic("music.wav", false);
    EXPECT_EQ(music->getNumberOfLoops(), 0);
    _audio->pauseBackgroundMusic();
    EXPECT_FALSE(_audio->isBackgroundMusicPlaying());
    _audio->resumeBackgroundMusic();
    EXPECT_TRUE(_audio->isBackgroundMusicPlaying());
    _audio->stopBackgroundMusic();
    EXPECT_FALSE(_audio->isBackgroundMusicPlaying());
    // Rewinding also starts stopped music again; it does more than move the position.
    _audio->rewindBackgroundMusic();
    EXPECT_TRUE(_audio->isBackgroundMusicPlaying());

    // The id that playEffect returns is an OpenAL source name, so its state can be asked of OpenAL
    // directly.
    auto state = [](uint32_t source) {
        ALint value = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &value);
        return value;
    };
    // Looped, because a tone that ran out by itself would turn the expected states into
    // AL_STOPPED.
    const uint32_t effect = _audio->playEffect("hit.wav", true);
    _audio->pauseEffect(effect);
    EXPECT_EQ(state(effect), AL_PAUSED);
    _audio->resumeEffect(effect);
    EXPECT_EQ(state(effect), AL_PLAYING);
    _audio->pauseAllEffects();
    EXPECT_EQ(state(effect), AL_PAUSED);
    _audio->resumeAllEffects();
    EXPECT_EQ(state(effect), AL_PLAYING);
    _audio->stopEffect(effect);
    EXPECT_EQ(state(effect), AL_STOPPED);
    const uint32_t other = _audio->playEffect("hit.wav", true);
    _audio->stopAllEffects();
    EXPECT_EQ(state(other), AL_STOPPED);
    // Result codes are passed on and refused by OpenAL.
    _audio->stopEffect(kSoundMuted);
    _audio->pauseEffect(kSoundNoSource);

    // Nothing in this test has played coin.ogg yet, so asking for the handle must load the file
    // itself.
    Resonar::RSSoundSource* handle = _audio->soundSourceForFile("coin.ogg");
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(handle->play());
}

TEST_F(SimpleAudio, PassesMuteAndEnableDownAndStartsAfreshAfterEnd) {
    _audio->setMute(true);
    // This lookup does not create a manager, so a non-null result shows that setMute did.
    Resonar::RSAudioManager* manager = Resonar::RSAudioManager::getInstanceIfCreated();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->isMute());
    EXPECT_TRUE(manager->getSoundEngine()->isMute());
    EXPECT_TRUE(manager->getBackgroundMusic()->isMute());
    _audio->setEnabled(false);
    EXPECT_FALSE(manager->isEnabled());
    EXPECT_EQ(_audio->playEffect("hit.wav"), kSoundMuted);

    // The manager pointer dangles from here until it is looked up again below.
    SimpleAudioEngine::end();
    EXPECT_EQ(Resonar::RSAudioManager::getInstanceIfCreated(), nullptr);
    _audio = SimpleAudioEngine::getInstance();
    EXPECT_EQ(Resonar::RSAudioManager::getInstanceIfCreated(), nullptr);
    // The first call that needs the manager, and so the one that creates it; fetching the facade
    // alone did not.
    EXPECT_FALSE(_audio->isMute());
    manager = Resonar::RSAudioManager::getInstanceIfCreated();
    ASSERT_NE(manager, nullptr);
    EXPECT_FALSE(manager->isMute());
    EXPECT_TRUE(_audio->isEnabled());
    EXPECT_NE(_audio->playEffect("hit.wav"), kSoundMuted);
}

TEST_F(SimpleAudio, RunsSilentWithoutADevice) {
    // The old engine must be gone first, so that the next one starts with the output settings made
    // here.
    SimpleAudioEngine::end();
    Resonar::RSSoundEngine::setLoopbackOutput(false);
    Resonar::RSSoundEngine::setOutputDeviceName("tessel-no-such-device");
    _audio = SimpleAudioEngine::getInstance();
    EXPECT_EQ(_audio->playEffect("hit.wav"), kSoundMuted);
    _audio->playBackgroundMusic("music.wav");
    EXPECT_FALSE(_audio->isBackgroundMusicPlaying());
    EXPECT_TRUE(Resonar::RSAudioManager::sharedManager()->isDeviceMuted());
    _audio->stopAllEffects();
    _audio->setEffectsVolume(0.3f);
    // The volume is remembered although there is no device to apply it to.
    EXPECT_FLOAT_EQ(_audio->getEffectsVolume(), 0.3f);
}

} // namespace
} // namespace tessel::test
