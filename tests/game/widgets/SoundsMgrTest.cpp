// The game's sound layer over the engine's audio on OpenAL-soft's loopback device, with MP3 files the
// test writes into a scratch "sounds/" folder, and the switches in a scratch user-defaults store.
#include "widgets/SoundsMgr.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>

#include "AudioTestFixture.h"
#include "audio/RSAudioManager.h"
#include "audio/RSSoundEngine.h"
#include "audio/SimpleAudioEngine.h"
#include "base/Director.h"
#include "platform/FileUtils.h"
#include "platform/UserDefault.h"
#include "widgets/GameSettings.h"

namespace {

// Each test starts with its own sound files, settings store and no remembered music, and hears the
// result by rendering from the engine.
class SoundsMgrTest : public tessel::test::AudioTest {
protected:
    void SetUp() override {
        // The manager is a node, and the first node brings up the director for the rest of the run.
        tessel::Director::getInstance();
        AudioTest::SetUp();
        std::filesystem::create_directories(_dir + "sounds");
        std::filesystem::create_directories(_dir + "writable");
        tessel::FileUtils::getInstance()->setWritablePath(_dir + "writable/");
        // Dropping the store after the writable path has moved makes the next access open one in
        // the scratch folder.
        tessel::UserDefault::destroyInstance();
        const Tone mp3{SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 1, kRate / 4};
        for (const char* name : {"sounds/xiaochu_hap.mp3", "sounds/bgm.mp3"}) {
            writeTone(name, mp3);
        }
        GameSettings::load();
        // The remembered name can outlive a test, and the music test relies on starting without
        // one.
        forgetMusicFile();
    }
    void TearDown() override {
        // The game's manager goes before the engine it plays through, and the base fixture is
        // taken down last.
        SoundsMgr::destroyInstance();
        Resonar::SimpleAudioEngine::end();
        tessel::UserDefault::destroyInstance();
        AudioTest::TearDown();
    }
    Resonar::RSSoundEngine* engine() const {
        return Resonar::RSAudioManager::sharedManager()->getSoundEngine();
    }
};

TEST_F(SoundsMgrTest, PlaysEffectsFromTheMp3OfTheNamesBase) {
    struct Row {
        const char* name;
        bool plays;
    };
    // The name is cut at its first dot and given the MP3 extension: "xiaochu_hap.a.ogg" still
    // finds xiaochu_hap.mp3, where cutting at the last dot would look for xiaochu_hap.a.mp3. A
    // name without a dot plays nothing, even though its file exists.
    const Row rows[] = {{"xiaochu_hap.ogg", true},
                        {"xiaochu_hap.a.ogg", true},
                        {"xiaochu_hap", false},
                        {"missing.ogg", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const uint32_t id = playEffectFile(row.name, false);
        if (row.plays) {
            EXPECT_NE(id, 0u);
            EXPECT_NE(id, Resonar::kSoundMuted);
            EXPECT_GT(peak(render(engine(), 2048)), 0.1f);
        } else {
            EXPECT_TRUE(id == 0u || id == Resonar::kSoundMuted);
        }
        // Stops the row's sound so that the next row's render contains only its own.
        stopAllEffectFiles();
    }
    EXPECT_EQ(playEffectFile(nullptr, false), 0u);
}

// The switch blocks playing but not loading, so effects preloaded while sound is off are ready
// once it is turned on.
TEST_F(SoundsMgrTest, SoundOffPlaysNothingButStillPreloads) {
    GameSettings::setSoundOff();
    EXPECT_FALSE(GameSettings::isSoundOn());
    EXPECT_EQ(playEffectFile("xiaochu_hap.ogg", false), 0u);
    preloadEffectFile("xiaochu_hap.ogg");
    EXPECT_TRUE(engine()->validateBufferId(0)); // the preload loaded the buffer
    EXPECT_LT(peak(render(engine(), 2048)), 0.01f);
    // The fallback passed is true, so reading false proves that the switch was written to the
    // store.
    EXPECT_FALSE(tessel::UserDefault::getInstance()->getBoolForKey("sound", true));
    GameSettings::setSoundOn();
    EXPECT_NE(playEffectFile("xiaochu_hap.ogg", false), 0u);
}

// A null name stands for the remembered file. It does nothing while none is remembered or music is
// off, and starts bgm.mp3 after the switch is turned on.
TEST_F(SoundsMgrTest, MusicOffRemembersTheFileAndANullNameReplaysItOnceOn) {
    auto* audio = Resonar::SimpleAudioEngine::getInstance();
    playMusicFile(nullptr, true); // nothing remembered yet
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    GameSettings::setMusicOff();
    playMusicFile("bgm.mp3", true);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(rememberedMusicFile(), "bgm.mp3");
    playMusicFile(nullptr, true);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    GameSettings::setMusicOn();
    playMusicFile(nullptr, true);
    // A start that is still pending counts as well as one already playing.
    EXPECT_TRUE(audio->isBackgroundMusicPlaying() || audio->willPlayBackgroundMusic());
    stopMusicFile(true);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

TEST_F(SoundsMgrTest, AFirstStartHasBothSwitchesOnAndWholeVolumesOfAHundred) {
    tessel::UserDefault* defaults = tessel::UserDefault::getInstance();
    EXPECT_TRUE(GameSettings::isSoundOn());
    EXPECT_TRUE(GameSettings::isMusicOn());
    // The fallback of -1 would show through if load() had not stored the default of 100.
    EXPECT_FLOAT_EQ(defaults->getFloatForKey("music_value", -1.0f), 100.0f);
    EXPECT_FLOAT_EQ(defaults->getFloatForKey("effect_value", -1.0f), 100.0f);
    defaults->setFloatForKey("music_value", 42.9f);
    defaults->setBoolForKey("music", false);
    defaults->flush();
    // Loading again takes the switch from the store and cuts the volume to a whole number, so 42.9
    // becomes 42, not 43.
    GameSettings::load();
    EXPECT_FALSE(GameSettings::isMusicOn());
    EXPECT_FLOAT_EQ(defaults->getFloatForKey("music_value", -1.0f), 42.0f);
    GameSettings::setMusicOn();
}

} // namespace
