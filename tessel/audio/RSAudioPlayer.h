// The streaming player behind a long audio source: one OpenAL source on the sound engine's stream
// context, fed with queued buffers decoded from the file on the main thread's per-frame update. The
// OpenAL calls are in audio/linux/RSAudioPlayer.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/RSAudioSession.h"
#include "audio/RSSoundFileReader.h"

namespace tessel {
class Scheduler;
}

namespace Resonar {

class RSSoundEngine;

class RSAudioPlayer : public RSAudioSession::Observer {
public:
    class Delegate {
    public:
        virtual ~Delegate() = default;
        /// The file played to its end with every loop; the player is stopped and back at the start.
        virtual void audioPlayerDidFinishPlaying(RSAudioPlayer* player, bool successfully) = 0;
        /// An audio-session interruption began (the player has paused) or ended.
        virtual void audioPlayerBeginInterruption(RSAudioPlayer* player) = 0;
        virtual void audioPlayerEndInterruption(RSAudioPlayer* player) = 0;
    };

    /// The scheduler whose per-frame updates feed playing players in place of the director's (retained;
    /// null goes back to the director's). A player takes the scheduler when it starts playing. Main
    /// thread.
    static void setScheduler(tessel::Scheduler* scheduler);
    /// The scheduler set with setScheduler, else null.
    static tessel::Scheduler* getScheduler();

    /// Opens the file for streaming on the engine's stream context. Null, with a log line, when the
    /// engine has no stream context or the file cannot be read or decoded or has more than 2 channels.
    /// The engine is retained for the player's life.
    static std::unique_ptr<RSAudioPlayer> create(RSSoundEngine* engine, const std::string& fullPath);
    ~RSAudioPlayer() override;
    RSAudioPlayer(const RSAudioPlayer&) = delete;
    RSAudioPlayer& operator=(const RSAudioPlayer&) = delete;

    /// The delegate is not retained.
    void setDelegate(Delegate* delegate) { _delegate = delegate; }

    /// Decodes and queues the first buffers so that play starts at once. False on a decoding error.
    bool prepareToPlay();
    /// Starts or continues from the current position. False when nothing could be queued.
    bool play();
    /// Halts at the current position.
    void pause();
    /// Halts at the current position, as pause does; the position is kept.
    void stop();
    bool isPlaying() const { return _playing; }

    /// Seconds from the start of the file; a new position drops what is queued. Setting 0 also starts
    /// the loop count afresh.
    double getCurrentTime() const;
    void setCurrentTime(double seconds);
    double getDuration() const;

    float getVolume() const { return _volume; }
    void setVolume(float volume);
    /// Extra passes after the first; -1 loops for ever.
    int64_t getNumberOfLoops() const { return _numberOfLoops; }
    void setNumberOfLoops(int64_t loops);

    const std::string& getPath() const { return _reader.getPath(); }

    /// Refills the processed buffers, restarts the source after an underrun and reports the end.
    /// Called by the scheduler every frame while playing; main thread.
    void update();

    // RSAudioSession::Observer
    void beginInterruption() override;
    void endInterruption() override;

private:
    explicit RSAudioPlayer(RSSoundEngine* engine);
    bool open(const std::string& fullPath);
    // Decodes up to one buffer into _scratch, stopping at the end of the file and starting the next
    // pass there as the loop count allows; frames decoded, 0 at the end, -1 on error.
    int64_t decodeChunk(int64_t* outStartFrame);
    // Queues decoded buffers into the free buffer names; false on a decoding error.
    bool fillFreeBuffers();
    void unqueueAll();
    void schedule();
    void unschedule();
    void finish();

    RSSoundEngine* _engine;
    void* _context = nullptr;
    uint32_t _source = 0;
    std::vector<uint32_t> _buffers;
    std::vector<uint32_t> _freeBuffers;
    // What each queued buffer holds, oldest first, for the position. A buffer never spans a loop.
    struct QueuedChunk {
        int64_t startFrame;
        int64_t frames;
    };
    std::vector<QueuedChunk> _queued;
    RSSoundFileReader _reader;
    std::vector<int16_t> _scratch;
    int _format = 0;
    // The frame the decoder reads next.
    int64_t _decodeFrame = 0;
    int64_t _numberOfLoops = 0;
    int64_t _loopsDone = 0;
    bool _endOfStream = false;
    bool _playing = false;
    float _volume = 1.0f;
    Delegate* _delegate = nullptr;
    tessel::Scheduler* _scheduledOn = nullptr;
};

} // namespace Resonar
