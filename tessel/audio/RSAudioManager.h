// The audio module's singleton: picks the session category from a mode, owns the sound engine and two
// long audio sources (channel 0 is the background music), passes mute and enable to all of them and
// restores the session and the OpenAL context after interruptions.
#pragma once

#include <functional>
#include <string>

#include "audio/RSAudioConfig.h"
#include "audio/RSAudioSession.h"
#include "audio/RSLongAudioSourceDelegate.h"

namespace Resonar {

class RSLongAudioSource;
class RSSoundEngine;

class RSAudioManager : public RSLongAudioSourceDelegate, public RSAudioSession::Observer {
public:
    /// Modes: the session category and whether background music plays. Other values act as
    /// kModeMusicUnlessOtherAudio, which is also the mode when none was configured.
    static constexpr int kModeEffectsOnly = 0;
    static constexpr int kModeEffectsPlusMusic = 1;
    static constexpr int kModeMusicUnlessOtherAudio = 2;
    static constexpr int kModeMediaPlayback = 3;
    static constexpr int kModePlayAndRecord = 4;

    /// What resigning active does to the channels.
    static constexpr int kResignBehaviorNone = 0;
    static constexpr int kResignBehaviorStopAndResume = 1;
    static constexpr int kResignBehaviorStop = 2;

    /// Initialisation states.
    static constexpr int kStateNotInitialised = 0;
    static constexpr int kStateInitialising = 1;
    static constexpr int kStateInitialised = 2;

    /// The manager, created on first use in the configured mode (which opens the sound engine), after
    /// which kRSNAudioManagerInitialised is posted. Any thread: creation holds the class lock.
    static RSAudioManager* sharedManager();
    /// The manager when it exists; never creates one.
    static RSAudioManager* getInstanceIfCreated();
    static int sharedManagerState();
    /// The mode the next manager is created in.
    static void configure(int mode);
    /// Only before any creation: configures the mode and creates the manager on a thread of its own.
    static void initAsynchronously(int mode);
    /// Destroys the manager (waiting for an asynchronous creation first); the next sharedManager makes
    /// a new one.
    static void end();

    ~RSAudioManager() override;

    /// Applies the mode table: the category goes to the session, and whether music will play is kept.
    void setMode(int mode);
    int getMode() const { return _mode; }
    const std::string& getAudioSessionCategory() const { return _audioSessionCategory; }

    /// The session's activation; on success the new state is recorded and the result is true.
    bool audioSessionSetActive(bool active);
    bool isAudioSessionActive() const { return _audioSessionActive; }
    bool audioSessionSetCategory(const std::string& category);
    bool isOtherAudioPlaying() const;
    /// True when there is no output route: no OpenAL device could be opened.
    bool isDeviceMuted() const;

    /// Channel 0 or 1; null for any other index.
    RSLongAudioSource* audioSourceForChannel(int index) const;
    /// Loads the file into the channel and returns it; null for a bad channel.
    RSLongAudioSource* audioSourceLoad(const std::string& filePath, int channel);

    /// Loads the file into channel 0 without playing it.
    void preloadBackgroundMusic(const std::string& filePath);
    /// Loads the file into channel 0, loops for ever or plays once, and starts it only when music will
    /// play and the manager is not muted. The same file again plays from the start.
    void playBackgroundMusic(const std::string& filePath, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void rewindBackgroundMusic();
    /// Only when music will play, the manager is not muted and channel 0 is paused.
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying() const;

    bool isMute() const { return _mute; }
    /// A change goes to the sound engine, then to both channels in order.
    void setMute(bool mute);
    bool isEnabled() const { return _enabled; }
    void setEnabled(bool enabled);

    /// Called when the background music has played to its end (with every loop). Empty clears it.
    void setBackgroundMusicCompletionListener(std::function<void()> listener);

    /// Stores the behaviour; with auto-handle, the first time only, observes the application
    /// notifications kRSNApplicationWillResignActive, ...DidBecomeActive and ...WillTerminate.
    void setResignBehavior(int behavior, bool autoHandle);
    void applicationWillResignActive();
    void applicationDidBecomeActive();
    void applicationWillTerminate();
    bool isResigned() const { return _resigned; }

    // RSAudioSession::Observer: interruptions of the session.
    void beginInterruption() override;
    void endInterruption() override;
    /// Marks the manager interrupted, deactivates the session and makes no OpenAL context current.
    void audioSessionInterrupted();
    /// Clears the mark and activates the session (at once: this host's session never refuses), then
    /// makes the engine's context current if none is.
    void audioSessionResumed();
    /// Answers kRSNBadAlContext: resumes when interrupted and no context is current.
    void badAlContextHandler();
    bool isInterrupted() const { return _interrupted; }

    RSSoundEngine* getSoundEngine() const { return _soundEngine; }
    bool willPlayBackgroundMusic() const { return _willPlayBackgroundMusic; }
    RSLongAudioSource* getBackgroundMusic() const { return _backgroundMusic; }

    // RSLongAudioSourceDelegate
    void rsAudioSourceDidFinishPlaying(RSLongAudioSource* source) override;

private:
    explicit RSAudioManager(int mode);

    RSSoundEngine* _soundEngine = nullptr;
    RSLongAudioSource* _backgroundMusic = nullptr;
    RSLongAudioSource* _channels[kAudioManagerChannelCount] = {};
    std::string _audioSessionCategory;
    int _mode = kModeMusicUnlessOtherAudio;
    std::function<void()> _completionListener;
    bool _willPlayBackgroundMusic = false;
    bool _mute = false;
    bool _resigned = false;
    bool _interrupted = false;
    bool _audioSessionActive = false;
    bool _enabled = true;
    bool _observingApplicationEvents = false;
    int _resignBehavior = kResignBehaviorNone;
};

} // namespace Resonar
