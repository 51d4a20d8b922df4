// The audio session of this host: a category, an active flag and interruption callbacks, kept by the
// game itself. Linux has no system audio session, so activation always succeeds at once and no other
// application is ever reported as playing; interruptions come only from the host calling
// beginInterruption / endInterruption (when the output device goes away, for instance).
#pragma once

#include <string>
#include <vector>

namespace Resonar {

class RSAudioSession {
public:
    /// Told of interruptions, in the order the observers were added.
    class Observer {
    public:
        virtual ~Observer() = default;
        virtual void beginInterruption() = 0;
        virtual void endInterruption() = 0;
    };

    /// The categories, by the names the audio manager uses for them.
    static constexpr const char* kCategoryAmbient = "AVAudioSessionCategoryAmbient";
    static constexpr const char* kCategorySoloAmbient = "AVAudioSessionCategorySoloAmbient";
    static constexpr const char* kCategoryPlayback = "AVAudioSessionCategoryPlayback";
    static constexpr const char* kCategoryPlayAndRecord = "AVAudioSessionCategoryPlayAndRecord";

    /// The process's session; never destroyed. Main thread.
    static RSAudioSession* getInstance();

    /// Records the category; always true.
    bool setCategory(const std::string& category);
    const std::string& getCategory() const { return _category; }

    /// Records the active flag; always true, at once.
    bool setActive(bool active);
    bool isActive() const { return _active; }

    /// Always false: no other application's audio is known here.
    bool isOtherAudioPlaying() const { return false; }

    /// Observers are not retained; remove them before they go.
    void addObserver(Observer* observer);
    void removeObserver(Observer* observer);

    /// Tells every observer; nothing happens when an interruption is already under way (begin) or none
    /// is (end).
    void beginInterruption();
    void endInterruption();
    bool isInterrupted() const { return _interrupted; }

private:
    RSAudioSession() = default;

    std::string _category = kCategorySoloAmbient;
    bool _active = false;
    bool _interrupted = false;
    std::vector<Observer*> _observers;
};

} // namespace Resonar
