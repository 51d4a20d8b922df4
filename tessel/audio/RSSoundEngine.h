// The sound-effect engine: one OpenAL device and context, the table of buffers addressed by sound id,
// up to kMaxSources sources shared out by source groups. The OpenAL calls are in
// audio/linux/RSSoundEngine.cpp; this header pulls in no OpenAL header.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio/RSAudioConfig.h"
#include "audio/RSAudioInterruptTarget.h"
#include "audio/RSBufferLoadRequest.h"
#include "base/Value.h"

namespace Resonar {

class RSAsynchBufferLoader;
class RSSoundSource;

class RSSoundEngine : public RSAudioInterruptTarget {
public:
    enum class BufferState : int32_t { Empty = 0, Loaded = 1, Failed = 2 };

    /// The mixer rate in Hz for engines made after this call; kDefaultMixerSampleRate until set.
    static void setMixerSampleRate(float sampleRate);
    static float getMixerSampleRate();

    /// The OpenAL device engines made after this call open: empty (the initial value) is the default
    /// device; a name that no backend knows leaves the next engine without a device (not functioning).
    static void setOutputDeviceName(const std::string& deviceName);

    /// Whether engines made after this call render into an ALC_SOFT_loopback device in place of a real
    /// one: nothing is mixed until renderLoopbackFrames is called. For offline rendering and tests.
    static void setLoopbackOutput(bool loopback);

    /// Opens the device and a context, generates kInitialBufferTotal buffers and up to kMaxSources
    /// sources and puts them all into group 0. Without a device (or context) the engine still exists
    /// and reports isFunctioning false: loads are refused, plays answer kSoundMuted. Logs why.
    /// Main thread; the engine's context becomes the process's current OpenAL context.
    RSSoundEngine();
    ~RSSoundEngine() override;

    /// A new autoreleased engine (see the constructor). Main thread.
    static RSSoundEngine* create();

    /// Replaces the groups after stopping every sound: group i takes the next definitions[i] sources of
    /// the source table. Elements that are not numbers count as 0. Refused (false, logged, the old
    /// groups kept) when a definition is negative or the definitions add up to more than the source
    /// total.
    bool defineSourceGroups(const tessel::ValueVector& definitions);
    bool defineSourceGroups(const int* definitions, int total);

    /// Decodes the sound file (see loadSoundFileAsPcm; relative paths go through the file utilities)
    /// and fills the buffer of the sound id. False, with a log line, when the file cannot be decoded or
    /// OpenAL refuses the data; the slot is then in the failed state.
    bool loadBuffer(int soundId, const std::string& filePath);

    /// Fills the buffer of the sound id from PCM (format kFormatMono8 ... kFormatStereo16, size in bytes,
    /// frequency in Hz); a loaded buffer is unloaded first. Ids beyond the table grow it by the smallest
    /// multiple of kBufferTableGrowStep that takes them. False for a negative id, while not functioning,
    /// for null data and when OpenAL refuses the data (slot failed). Any thread: loads, plays and
    /// unloads hold one lock.
    bool loadBufferFromData(int soundId, const void* soundData, int format, int size, int frequency);

    /// Loads the files on a thread of its own, in order, raising getAsynchLoadProgress from 0 to 1, then
    /// posts kRSNAsynchLoadComplete from that thread. Relative paths are resolved here, on the calling
    /// thread. Main thread.
    void loadBuffersAsynchronously(const std::vector<RSBufferLoadRequest>& requests);

    /// Stops and detaches the sources that play the buffer, then replaces the OpenAL buffer by a fresh,
    /// empty one. False for an id outside the table and on OpenAL errors (slot failed).
    bool unloadBuffer(int soundId);

    /// Whether the id is in the table and its buffer is loaded.
    bool validateBufferId(int soundId);
    /// For a loaded buffer: its length in seconds, its PCM size in bytes, its rate in Hz; -1 otherwise.
    float bufferDurationInSeconds(int soundId);
    int bufferSizeInBytes(int soundId);
    int bufferFrequencyInHertz(int soundId);

    /// Plays a loaded buffer on a source chosen from the group, with pitch, pan (-1 left to 1 right, as
    /// the x of the source's position), gain and looping. The OpenAL source name (the effect id), or
    /// kSoundMuted when the engine is disabled or not functioning, the id names no loaded buffer or the
    /// group is blocked (setSourceGroupEnabled true), or kSoundNoSource when the group has no source to
    /// give or OpenAL failed (after which kRSNBadAlContext is posted if no context was current).
    uint32_t playSound(int soundId, int sourceGroupId, float pitch, float pan, float gain, bool loop);

    /// A handle on a source chosen from the group, with the buffer attached, pitch 1, pan 0, gain 1 and
    /// no looping; the source is kept out of every play until the handle is destroyed. Autoreleased;
    /// null when not functioning, for an id outside the table, when the group gives no source or the
    /// buffer cannot be attached.
    RSSoundSource* soundSourceForSound(int soundId, int sourceGroupId);

    /// Stop, pause or resume one source by OpenAL name (resume only plays a paused source). Names that
    /// are not sources (result codes) are refused by OpenAL and change nothing.
    void stopSound(uint32_t sourceId);
    void pauseSound(uint32_t sourceId);
    void resumeSound(uint32_t sourceId);
    /// The same for every created source.
    void stopAllSounds();
    void pauseAllSounds();
    void resumeAllSounds();
    /// Stops every member of a defined group.
    void stopSourceGroup(int sourceGroupId);

    /// A non-interruptible group gives only members whose source is not playing.
    void setSourceGroupNonInterruptible(int sourceGroupId, bool isNonInterruptible);
    /// Note the sense: true BLOCKS plays on the group (and stops its members); false lets them through.
    void setSourceGroupEnabled(int sourceGroupId, bool enabled);
    /// The flag as stored by setSourceGroupEnabled: true means blocked. False for an undefined group.
    bool sourceGroupEnabled(int sourceGroupId) const;

    /// The listener's gain; while muted, the gain to come back to.
    float getMasterGain();
    /// Sets the listener's gain, or while muted only the gain to come back to.
    void setMasterGain(float gain);

    bool isMute() const override { return _mute; }
    /// Muting keeps the listener's gain and sets it to 0; unmuting restores it.
    void setMute(bool mute) override;
    bool isEnabled() const override { return _enabled; }
    /// Disabling stops every sound; while disabled plays answer kSoundMuted.
    void setEnabled(bool enabled) override;

    /// The last alGetError value recorded by a play, load or stop.
    int getLastErrorCode() const { return _lastErrorCode; }
    bool isFunctioning() const { return _functioning; }
    /// Whether a source's gain reads back as set (checked once at start-up).
    bool getGainWorks() const { return _getGainWorks; }
    /// Sources created, 0 to kMaxSources.
    int getSourceTotal() const { return _sourceTotal; }
    int getSourceGroupTotal() const { return static_cast<int>(_sourceGroups.size()); }
    /// The ALCcontext*, or null; void so that this header pulls in no OpenAL header.
    void* getOpenALContext() const { return _context; }
    float getAsynchLoadProgress() const { return _asynchLoadProgress.load(); }
    void setAsynchLoadProgress(float progress) { _asynchLoadProgress.store(progress); }

    /// Records in the buffer table; getBufferState is Empty for an id outside the table.
    int getBufferTotal();
    BufferState getBufferState(int soundId);
    /// The OpenAL name of the source at an index of the source table, 0 outside the created sources.
    uint32_t getSourceName(int sourceIndex) const;

    /// Whether any OpenAL context is current (for this thread).
    static bool isAnyContextCurrent();
    /// Makes no OpenAL context current.
    static void makeNoContextCurrent();
    /// Makes this engine's context current (when it has one) and clears the OpenAL error.
    void makeContextCurrent();

    /// A second ALCcontext* on the same device for long audio sources, so that the listener gain and
    /// mute of the effects do not reach the music. Null when not functioning.
    void* getStreamContext() const { return _streamContext; }

    /// Mixes frameCount stereo frames of float samples into outSamples (2 x frameCount floats). Only on
    /// a loopback engine (setLoopbackOutput); false otherwise.
    bool renderLoopbackFrames(float* outSamples, int frameCount);

private:
    friend class RSSoundSource;

    struct BufferInfo {
        uint32_t bufferId = 0;
        BufferState state = BufferState::Empty;
        int format = 0;
        int size = 0;
        int frequency = 0;
    };
    struct SourceInfo {
        bool usable = false;
        uint32_t sourceId = 0;
        uint32_t attachedBufferId = 0;
    };
    struct SourceGroup {
        int startIndex = 0;
        int currentIndex = 0;
        int total = 0;
        // Set = blocked; see setSourceGroupEnabled.
        bool enabled = false;
        bool nonInterruptible = false;
        // Per member: its index in the source table << 1, bit 0 = locked by a handle.
        std::vector<int> statuses;
    };

    bool openOutput();
    void generateBuffers(int startIndex, int endIndex);
    void generateSources();
    void setUpSourceGroups(const std::vector<int>& definitions);
    int chooseSource(int sourceGroupId);
    bool isSourcePlaying(uint32_t sourceId) const;
    void setSourceLocked(int sourceIndex, bool locked);
    void recordError();
    bool validBufferIndex(int soundId) const;

    // Called by RSSoundSource.
    bool attachBufferToSource(int sourceIndex, int soundId);
    void soundSourceDestroyed(RSSoundSource* source);

    std::vector<BufferInfo> _bufferInfo;
    SourceInfo _sourceInfo[kMaxSources];
    int _sourceTotal = 0;
    std::vector<SourceGroup> _sourceGroups;
    void* _device = nullptr;
    void* _context = nullptr;
    void* _streamContext = nullptr;
    bool _loopback = false;
    float _preMuteGain = 1.0f;
    // Loads, plays and unloads: the table may grow under a load on the loader's thread. Recursive
    // because a load unloads the slot first.
    std::recursive_mutex _bufferLoadLock;
    // Held while an asynchronous load starts.
    std::mutex _asynchStartLock;
    bool _mute = false;
    bool _enabled = true;
    std::atomic<int> _lastErrorCode{0};
    bool _functioning = false;
    std::atomic<float> _asynchLoadProgress{0.0f};
    bool _getGainWorks = false;
    std::vector<std::unique_ptr<RSAsynchBufferLoader>> _loaders;
    // Handles alive, told when the engine goes so that they do not call back into it.
    std::vector<RSSoundSource*> _liveSources;
};

} // namespace Resonar
