/*
 * Creates and destroys the single audio manager under one class lock, and steers the audio
 * session, sound engine and music channels through it. The mode decides the session category and
 * whether music may start; play and resume requests check that decision together with the mute
 * state. Resigning and interruption are tracked separately: the first stops channels and later
 * re-applies the mode, the second deactivates the session and drops the OpenAL context until it is
 * resumed. The lock covers the static state only, not calls on the manager itself.
 */
#include "audio/RSAudioManager.h"

#include <memory>
#include <mutex>

#include "audio/RSAsynchInitialiser.h"
#include "audio/RSLongAudioSource.h"
#include "audio/RSNotificationCenter.h"
#include "audio/RSSoundEngine.h"
#include "base/Log.h"
#include "base/Macros.h"

namespace Resonar {

namespace {

// Recursive: an observer of kRSNAudioManagerInitialised may call sharedManager again.
std::recursive_mutex s_classLock;
RSAudioManager* s_audioManager = nullptr;
int s_configuredMode = RSAudioManager::kModeMusicUnlessOtherAudio;
bool s_modeConfigured = false;
int s_state = RSAudioManager::kStateNotInitialised;
// Owns the creating thread. It stays here after creation has finished, until end takes it out and
// joins it.
std::unique_ptr<RSAsynchInitialiser> s_asynchInitialiser;

} // namespace

RSAudioManager* RSAudioManager::sharedManager() {
    std::lock_guard<std::recursive_mutex> lock(s_classLock);
    // The lock is held through the whole construction, so a second thread arriving meanwhile waits
    // and then gets the same manager.
    if (s_audioManager == nullptr) {
        const int mode = s_modeConfigured ? s_configuredMode : kModeMusicUnlessOtherAudio;
        s_audioManager = new RSAudioManager(mode);
        s_state = kStateInitialised;
        // Posted only after the pointer and state are set, so an observer that calls sharedManager
        // gets this manager instead of starting another creation.
        RSNotificationCenter::getDefaultCenter()->postNotification(kRSNAudioManagerInitialised);
    }
    return s_audioManager;
}

RSAudioManager* RSAudioManager::getInstanceIfCreated() {
    std::lock_guard<std::recursive_mutex> lock(s_classLock);
    return s_audioManager;
}

int RSAudioManager::sharedManagerState() {
    std::lock_guard<std::recursive_mutex> lock(s_classLock);
    return s_state;
}

void RSAudioManager::configure(int mode) {
    std::lock_guard<std::recursive_mutex> lock(s_classLock);
    s_configuredMode = mode;
    s_modeConfigured = true;
}

void RSAudioManager::initAsynchronously(int mode) {
    std::lock_guard<std::recursive_mutex> lock(s_classLock);
    if (s_state != kStateNotInitialised) {
        return;
    }
    // Set before the thread starts, so a second call returns at the check above. The new thread
    // blocks on the class lock until this method returns, and by then the mode is configured. If
    // another thread calls sharedManager first, that call creates the manager and the new thread
    // just finds it.
    s_state = kStateInitialising;
    configure(mode);
    s_asynchInitialiser = std::make_unique<RSAsynchInitialiser>();
    s_asynchInitialiser->start();
}

void RSAudioManager::end() {
    // Outside the lock: the creating thread takes it.
    std::unique_ptr<RSAsynchInitialiser> initialiser;
    {
        std::lock_guard<std::recursive_mutex> lock(s_classLock);
        initialiser = std::move(s_asynchInitialiser);
    }
    // Destroying the initialiser joins its thread, so a creation under way completes and its
    // manager is deleted below. Waiting with the lock held would deadlock, as that thread needs it
    // to finish.
    initialiser.reset();
    std::lock_guard<std::recursive_mutex> lock(s_classLock);
    delete s_audioManager;
    s_audioManager = nullptr;
    // Lets initAsynchronously work again. The configured mode is not reset, so the next
    // sharedManager uses the last one given to configure.
    s_state = kStateNotInitialised;
}

RSAudioManager::RSAudioManager(int mode) {
    TS_ASSERT(s_audioManager == nullptr, "Attempted to allocate a second instance of a singleton.");
    RSAudioSession::getInstance()->addObserver(this);
    _mode = mode;
    _completionListener = nullptr;
    _observingApplicationEvents = false;
    _mute = false;
    _resigned = false;
    _interrupted = false;
    _audioSessionActive = false;
    _enabled = true;
    // Runs before the engine and channels exist, so the session already has its category when they
    // are made; setMode must therefore not touch either of them.
    setMode(mode);
    _soundEngine = new RSSoundEngine();
    for (int i = 0; i < kAudioManagerChannelCount; ++i) {
        _channels[i] = new RSLongAudioSource(_soundEngine);
    }
    _channels[0]->setBackgroundMusic(true);
    _backgroundMusic = _channels[0];
    // Only channel 0 reports its end to the manager; the other channel gets neither the delegate
    // nor the background music mark.
    _backgroundMusic->setDelegate(this);
    RSNotificationCenter::getDefaultCenter()->addObserver(this, kRSNBadAlContext,
                                                          [this] { badAlContextHandler(); });
}

RSAudioManager::~RSAudioManager() {
    stopBackgroundMusic();
    // Gives up the manager's own reference only; the channels are released further down.
    _soundEngine->release();
    RSNotificationCenter::getDefaultCenter()->removeObserver(this);
    RSAudioSession::getInstance()->removeObserver(this);
    audioSessionSetActive(false);
    // The channels hold the engine until they go: they stream on its device.
    for (RSLongAudioSource*& channel : _channels) {
        // Cleared before the release, so a channel that outlives this reference cannot call back
        // into a destroyed manager.
        channel->setDelegate(nullptr);
        channel->release();
        channel = nullptr;
    }
    _backgroundMusic = nullptr;
}

void RSAudioManager::setMode(int mode) {
    std::string category;
    switch (mode) {
    case kModeEffectsOnly:
        category = RSAudioSession::kCategoryAmbient;
        _willPlayBackgroundMusic = false;
        break;
    case kModeEffectsPlusMusic:
        category = RSAudioSession::kCategorySoloAmbient;
        _willPlayBackgroundMusic = true;
        break;
    case kModeMediaPlayback:
        category = RSAudioSession::kCategoryPlayback;
        _willPlayBackgroundMusic = true;
        break;
    case kModePlayAndRecord:
        category = RSAudioSession::kCategoryPlayAndRecord;
        _willPlayBackgroundMusic = true;
        break;
    // Decided afresh on each call: with other audio playing the category is ambient and music is
    // off, and once that audio has stopped the same mode gives solo ambient with music on. Unknown
    // values land here too.
    default:
        if (isOtherAudioPlaying()) {
            category = RSAudioSession::kCategoryAmbient;
            _willPlayBackgroundMusic = false;
        } else {
            category = RSAudioSession::kCategorySoloAmbient;
            _willPlayBackgroundMusic = true;
        }
        break;
    }
    // The requested mode is kept rather than the outcome, so applicationDidBecomeActive can pass
    // it back in and have the choice made again. Music already playing is not stopped here; the
    // flag only governs later starts and resumes.
    _mode = mode;
    _audioSessionCategory = category;
    audioSessionSetCategory(category);
}

bool RSAudioManager::audioSessionSetActive(bool active) {
    // A refusal leaves the recorded state as it was.
    if (!RSAudioSession::getInstance()->setActive(active)) {
        tessel::log("audio: the audio session refused to become %s", active ? "active" : "inactive");
        return false;
    }
    _audioSessionActive = active;
    return true;
}

bool RSAudioManager::audioSessionSetCategory(const std::string& category) {
    return RSAudioSession::getInstance()->setCategory(category);
}

bool RSAudioManager::isOtherAudioPlaying() const {
    return RSAudioSession::getInstance()->isOtherAudioPlaying();
}

bool RSAudioManager::isDeviceMuted() const {
    return _soundEngine == nullptr || !_soundEngine->isFunctioning();
}

RSLongAudioSource* RSAudioManager::audioSourceForChannel(int index) const {
    return index >= 0 && index < kAudioManagerChannelCount ? _channels[index] : nullptr;
}

RSLongAudioSource* RSAudioManager::audioSourceLoad(const std::string& filePath, int channel) {
    RSLongAudioSource* source = audioSourceForChannel(channel);
    if (source != nullptr) {
        source->load(filePath);
    }
    return source;
}

void RSAudioManager::preloadBackgroundMusic(const std::string& filePath) {
    audioSourceLoad(filePath, 0);
}

void RSAudioManager::playBackgroundMusic(const std::string& filePath, bool loop) {
    audioSourceLoad(filePath, 0);
    // The file is loaded and the loop count set even if music may not start now. A count of -1
    // repeats for ever, 0 plays once.
    _backgroundMusic->setNumberOfLoops(loop ? -1 : 0);
    if (_willPlayBackgroundMusic && !_mute) {
        _backgroundMusic->play();
    }
}

void RSAudioManager::stopBackgroundMusic() {
    _backgroundMusic->stop();
}

void RSAudioManager::pauseBackgroundMusic() {
    _backgroundMusic->pause();
}

void RSAudioManager::rewindBackgroundMusic() {
    _backgroundMusic->rewind();
}

void RSAudioManager::resumeBackgroundMusic() {
    if (_willPlayBackgroundMusic && !_mute && _backgroundMusic->isPaused()) {
        _backgroundMusic->resume();
    }
}

bool RSAudioManager::isBackgroundMusicPlaying() const {
    return _backgroundMusic->isPlaying();
}

void RSAudioManager::setMute(bool mute) {
    if (mute == _mute) {
        return;
    }
    _mute = mute;
    _soundEngine->setMute(mute);
    for (RSLongAudioSource* channel : _channels) {
        channel->setMute(mute);
    }
}

void RSAudioManager::setEnabled(bool enabled) {
    if (enabled == _enabled) {
        return;
    }
    _enabled = enabled;
    _soundEngine->setEnabled(enabled);
    for (RSLongAudioSource* channel : _channels) {
        channel->setEnabled(enabled);
    }
}

void RSAudioManager::setBackgroundMusicCompletionListener(std::function<void()> listener) {
    _completionListener = std::move(listener);
}

// The source is not examined, because the manager registers itself on the background music channel
// alone.
void RSAudioManager::rsAudioSourceDidFinishPlaying(RSLongAudioSource*) {
    if (_completionListener) {
        _completionListener();
    }
}

void RSAudioManager::setResignBehavior(int behavior, bool autoHandle) {
    _resignBehavior = behavior;
    // The behaviour is replaced on every call, but the observers are added once, as adding them
    // again would run each handler twice. Passing false later does not remove them; the destructor
    // does.
    if (autoHandle && !_observingApplicationEvents) {
        _observingApplicationEvents = true;
        RSNotificationCenter* center = RSNotificationCenter::getDefaultCenter();
        center->addObserver(this, kRSNApplicationWillResignActive, [this] { applicationWillResignActive(); });
        center->addObserver(this, kRSNApplicationDidBecomeActive, [this] { applicationDidBecomeActive(); });
        center->addObserver(this, kRSNApplicationWillTerminate, [this] { applicationWillTerminate(); });
    }
}

void RSAudioManager::applicationWillResignActive() {
    _resigned = true;
    // Goes straight to the session, bypassing setMode, so the stored mode and category still
    // describe the foreground state to return to.
    audioSessionSetCategory(RSAudioSession::kCategoryAmbient);
    if (_resignBehavior == kResignBehaviorStop) {
        for (RSLongAudioSource* channel : _channels) {
            channel->stop();
        }
    } else if (_resignBehavior == kResignBehaviorStopAndResume) {
        for (RSLongAudioSource* channel : _channels) {
            // Has to be read before the stop, which would make every channel look idle. The mark
            // tells applicationDidBecomeActive which channels to start again.
            channel->setPausedBySystem(channel->isPlaying());
            channel->stop();
        }
    }
}

void RSAudioManager::applicationDidBecomeActive() {
    // The host may report becoming active without an earlier resign, for instance at launch; there
    // is nothing to restore then.
    if (!_resigned) {
        return;
    }
    _resigned = false;
    // Must come before the check below, because it recomputes whether music may play. If other
    // audio started in the meantime under kModeMusicUnlessOtherAudio, the channels are not
    // resumed.
    setMode(_mode);
    if (_resignBehavior == kResignBehaviorStopAndResume && _willPlayBackgroundMusic) {
        for (RSLongAudioSource* channel : _channels) {
            if (channel->isPausedBySystem()) {
                channel->resume();
                channel->setPausedBySystem(false);
            }
        }
    }
}

void RSAudioManager::applicationWillTerminate() {
    stopBackgroundMusic();
}

void RSAudioManager::beginInterruption() {
    audioSessionInterrupted();
}

void RSAudioManager::endInterruption() {
    audioSessionResumed();
}

void RSAudioManager::audioSessionInterrupted() {
    // A repeated begin is ignored, so interruptions do not nest: one end clears the mark however
    // many begins came before.
    if (_interrupted) {
        return;
    }
    _interrupted = true;
    audioSessionSetActive(false);
    if (RSSoundEngine::isAnyContextCurrent()) {
        RSSoundEngine::makeNoContextCurrent();
    }
}

void RSAudioManager::audioSessionResumed() {
    if (_interrupted) {
        _interrupted = false;
        // This host's session activates at once or not at all: no retries, and nothing sleeps here.
        audioSessionSetActive(true);
    }
    // Outside the block above on purpose of the check itself: a missing context is restored even
    // when no interruption was recorded, while a context that is already current is left in place.
    if (!RSSoundEngine::isAnyContextCurrent()) {
        _soundEngine->makeContextCurrent();
    }
}

void RSAudioManager::badAlContextHandler() {
    // A play can also fail with no context current outside an interruption, and the session is
    // then left alone. Resuming clears the mark, so a further notification does nothing until the
    // next interruption.
    if (_interrupted && !RSSoundEngine::isAnyContextCurrent()) {
        audioSessionResumed();
    }
}

} // namespace Resonar
