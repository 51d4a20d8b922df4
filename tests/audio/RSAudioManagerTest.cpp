/*
 * Checks the audio manager as the one object that joins the session category, the sound engine and
 * two long audio sources. Each test configures a mode if it needs one, lets sharedManager create
 * the manager, then drives it by direct calls, session interruptions or posted notifications. The
 * results are read back from the manager, the session and the engine, and in places from rendered
 * sound. The manager and its mode are shared by the whole process, so they are reset after each
 * test.
 */
#include "audio/RSAudioManager.h"

#include <sndfile.h>

#include "AudioTestFixture.h"
#include "audio/RSAudioSession.h"
#include "audio/RSLongAudioSource.h"
#include "audio/RSNotificationCenter.h"
#include "audio/RSSoundEngine.h"

namespace tessel::test {
namespace {

using Resonar::RSAudioManager;
using Resonar::RSAudioSession;

class AudioManager : public AudioTest {
protected:
    void TearDown() override {
        // The manager ends before the base fixture takes away the scheduler and the loopback
        // output it was using. The mode can be set without a manager and would carry over to the
        // next test, so the default is put back.
        RSAudioManager::end();
        RSAudioManager::configure(RSAudioManager::kModeMusicUnlessOtherAudio);
        AudioTest::TearDown();
    }

    // Each call writes the same music.wav in stereo, 0.1 s long unless told otherwise, so a second
    // call in one test replaces the first file.
    std::string music(int frames = kRate / 10) {
        return writeTone("music.wav", {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, frames});
    }
};

TEST_F(AudioManager, PicksTheCategoryAndMusicFromTheMode) {
    struct Row {
        int mode;
        const char* category;
        bool music;
    };
    // Mode 0 is the one row without background music. Mode 17 lies outside the run from 0 to 4: it
    // is still reported as 17, but gets the same category and music as modes 1 and 2.
    const Row rows[] = {
        {0, RSAudioSession::kCategoryAmbient, false},      {1, RSAudioSession::kCategorySoloAmbient, true},
        {2, RSAudioSession::kCategorySoloAmbient, true},   {3, RSAudioSession::kCategoryPlayback, true},
        {4, RSAudioSession::kCategoryPlayAndRecord, true}, {17, RSAudioSession::kCategorySoloAmbient, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        RSAudioManager::configure(row.mode);
        RSAudioManager* manager = RSAudioManager::sharedManager();
        EXPECT_EQ(manager->getMode(), row.mode);
        EXPECT_EQ(manager->getAudioSessionCategory(), row.category);
        EXPECT_EQ(RSAudioSession::getInstance()->getCategory(), row.category);
        EXPECT_EQ(manager->willPlayBackgroundMusic(), row.music);
        // Ending the manager here makes the next row's configure apply to a newly created one.
        RSAudioManager::end();
    }
}

TEST_F(AudioManager, IsCreatedOnceAndAnnouncedAndEndedBackToNothing) {
    int announced = 0;
    // The observer is added before the first sharedManager call, because the announcement is
    // posted while the manager is being created.
    Resonar::RSNotificationCenter::getDefaultCenter()->addObserver(this, Resonar::kRSNAudioManagerInitialised,
                                                                   [&] { ++announced; });
    EXPECT_EQ(RSAudioManager::sharedManagerState(), RSAudioManager::kStateNotInitialised);
    EXPECT_EQ(RSAudioManager::getInstanceIfCreated(), nullptr);
    RSAudioManager* manager = RSAudioManager::sharedManager();
    // A second call gives the same object and posts nothing, so the count stays at 1.
    EXPECT_EQ(RSAudioManager::sharedManager(), manager);
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(RSAudioManager::sharedManagerState(), RSAudioManager::kStateInitialised);
    EXPECT_EQ(manager->getMode(), RSAudioManager::kModeMusicUnlessOtherAudio);
    EXPECT_TRUE(manager->getSoundEngine()->isFunctioning());
    EXPECT_FALSE(manager->isDeviceMuted());
    EXPECT_TRUE(manager->getBackgroundMusic()->isBackgroundMusic());
    // Channel 0 is the background music source and channel 1 a plain one; past these two the
    // answer is null.
    EXPECT_EQ(manager->audioSourceForChannel(0), manager->getBackgroundMusic());
    EXPECT_FALSE(manager->audioSourceForChannel(1)->isBackgroundMusic());
    EXPECT_EQ(manager->audioSourceForChannel(2), nullptr);
    RSAudioManager::end();
    EXPECT_EQ(RSAudioManager::sharedManagerState(), RSAudioManager::kStateNotInitialised);
    EXPECT_EQ(RSAudioManager::getInstanceIfCreated(), nullptr);

    RSAudioManager::initAsynchronously(RSAudioManager::kModeEffectsPlusMusic);
    // Asked for straight after the asynchronous start, the manager must already be there in the
    // requested mode. The second creation brings the count to 2.
    RSAudioManager* asynch = RSAudioManager::sharedManager();
    EXPECT_EQ(asynch->getMode(), RSAudioManager::kModeEffectsPlusMusic);
    EXPECT_EQ(announced, 2);
    // The callback holds a reference to the local counter, so it must be gone before the test
    // returns.
    Resonar::RSNotificationCenter::getDefaultCenter()->removeObserver(this);
}

TEST_F(AudioManager, PlaysBackgroundMusicLoopingOrOnceAndReportsItsEnd) {
    RSAudioManager* manager = RSAudioManager::sharedManager();
    int ended = 0;
    manager->setBackgroundMusicCompletionListener([&] { ++ended; });
    const std::string path = music();
    manager->playBackgroundMusic(path, true);
    EXPECT_EQ(manager->getBackgroundMusic()->getNumberOfLoops(), -1);
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());

    // Playing the same path again without looping must replace the -1, which means endless, with 0
    // extra loops.
    manager->playBackgroundMusic(path, false);
    EXPECT_EQ(manager->getBackgroundMusic()->getNumberOfLoops(), 0);
    float loudest = 0.0f;
    // The 4410 frames of music should end within a few chunks of 1024; the limit of 20 seconds is
    // reached only if the end is never reported.
    renderUntil(
        manager->getSoundEngine(), 20 * kRate, [&] { return ended > 0; }, &loudest);
    EXPECT_EQ(ended, 1);
    EXPECT_GT(loudest, 0.2f);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());

    // Pause and resume play the music again even after it has run out. After a stop, resume does
    // nothing and rewind is what starts it.
    manager->pauseBackgroundMusic();
    manager->resumeBackgroundMusic();
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
    manager->stopBackgroundMusic();
    manager->resumeBackgroundMusic();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    manager->rewindBackgroundMusic();
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
}

TEST_F(AudioManager, LoadsButDoesNotStartMusicInEffectsOnlyMode) {
    RSAudioManager::configure(RSAudioManager::kModeEffectsOnly);
    RSAudioManager* manager = RSAudioManager::sharedManager();
    manager->playBackgroundMusic(music(), true);
    EXPECT_NE(manager->getBackgroundMusic()->getAudioSourcePlayer(), nullptr);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    // The source is paused directly, so resume has a paused source to act on and it is the mode
    // that must keep it quiet.
    manager->getBackgroundMusic()->pause();
    manager->resumeBackgroundMusic();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
}

TEST_F(AudioManager, PassesMuteAndEnableToTheEngineAndBothChannels) {
    RSAudioManager* manager = RSAudioManager::sharedManager();
    Resonar::RSSoundEngine* engine = manager->getSoundEngine();
    Resonar::RSLongAudioSource* music0 = manager->audioSourceForChannel(0);
    Resonar::RSLongAudioSource* music1 = manager->audioSourceForChannel(1);
    // A volume other than 1 shows that unmuting brings back the source's own setting and not full
    // volume.
    music0->setVolume(0.7f);

    manager->setMute(true);
    EXPECT_TRUE(engine->isMute());
    EXPECT_TRUE(music0->isMute());
    EXPECT_TRUE(music1->isMute());
    // Music loaded while muted stays silent, and does not start.
    manager->playBackgroundMusic(music(), true);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    EXPECT_FLOAT_EQ(music0->getAudioSourcePlayer()->getVolume(), 0.0f);
    manager->setMute(false);
    EXPECT_FALSE(engine->isMute());
    EXPECT_FALSE(music1->isMute());
    // The player was loaded under mute at volume 0, so unmuting has to reach a player that already
    // exists.
    EXPECT_FLOAT_EQ(music0->getAudioSourcePlayer()->getVolume(), 0.7f);

    // The file was written by music() above. It has to be played again because the call made under
    // mute did not start it.
    manager->playBackgroundMusic(_dir + "music.wav", true);
    ASSERT_TRUE(manager->isBackgroundMusicPlaying());
    manager->setEnabled(false);
    EXPECT_FALSE(engine->isEnabled());
    EXPECT_FALSE(music0->isEnabled());
    EXPECT_FALSE(music1->isEnabled());
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    manager->setEnabled(true);
    EXPECT_TRUE(engine->isEnabled());
    EXPECT_TRUE(music1->isEnabled());
}

TEST_F(AudioManager, RestoresTheContextAfterAnInterruptionAndABadContext) {
    RSAudioManager* manager = RSAudioManager::sharedManager();
    Resonar::RSSoundEngine* engine = manager->getSoundEngine();
    // The click goes into buffer 0, which both plays below use; the buffer has to survive the
    // interruption.
    ASSERT_TRUE(engine->loadBuffer(0, writeTone("click.wav", {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1})));
    EXPECT_TRUE(manager->audioSessionSetActive(true));

    RSAudioSession::getInstance()->beginInterruption();
    EXPECT_TRUE(manager->isInterrupted());
    EXPECT_FALSE(manager->isAudioSessionActive());
    EXPECT_FALSE(Resonar::RSSoundEngine::isAnyContextCurrent());
    // A play with no context fails and posts the bad-context notice, which the manager answers.
    EXPECT_EQ(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), Resonar::kSoundNoSource);
    // The failed play has itself brought the context back, without endInterruption, so the same
    // play now gets a source. The checks before and after that call therefore expect opposite
    // states.
    EXPECT_FALSE(manager->isInterrupted());
    EXPECT_TRUE(manager->isAudioSessionActive());
    EXPECT_TRUE(Resonar::RSSoundEngine::isAnyContextCurrent());
    EXPECT_NE(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), Resonar::kSoundNoSource);

    RSAudioSession::getInstance()->beginInterruption();
    RSAudioSession::getInstance()->endInterruption();
    EXPECT_FALSE(manager->isInterrupted());
    EXPECT_TRUE(Resonar::RSSoundEngine::isAnyContextCurrent());
    // Nothing was rendered since the click was started, so its 4410 frames are still to come and
    // the first 2048 must carry sound, although an interruption lay in between.
    EXPECT_GT(peak(render(engine, 2048)), 0.1f);
}

TEST_F(AudioManager, HandlesTheApplicationNotificationsOnceAskedTo) {
    RSAudioManager* manager = RSAudioManager::sharedManager();
    Resonar::RSNotificationCenter* center = Resonar::RSNotificationCenter::getDefaultCenter();
    manager->playBackgroundMusic(music(kRate), true);
    // Until setResignBehavior has been called, this notice changes nothing and the music plays on.
    center->postNotification(Resonar::kRSNApplicationWillResignActive);
    EXPECT_FALSE(manager->isResigned());
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());

    // From here the same notice stops the music and moves the session to the ambient category;
    // becoming active again restores the category of the mode.
    manager->setResignBehavior(RSAudioManager::kResignBehaviorStop, true);
    center->postNotification(Resonar::kRSNApplicationWillResignActive);
    EXPECT_TRUE(manager->isResigned());
    EXPECT_EQ(RSAudioSession::getInstance()->getCategory(), RSAudioSession::kCategoryAmbient);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    center->postNotification(Resonar::kRSNApplicationDidBecomeActive);
    EXPECT_FALSE(manager->isResigned());
    EXPECT_EQ(RSAudioSession::getInstance()->getCategory(), RSAudioSession::kCategorySoloAmbient);

    // The rewind gets the music playing again, so the terminate notice has something to stop.
    manager->rewindBackgroundMusic();
    ASSERT_TRUE(manager->isBackgroundMusicPlaying());
    center->postNotification(Resonar::kRSNApplicationWillTerminate);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
}

} // namespace
} // namespace tessel::test
