// Implements: streaming of a long sound file through one OpenAL source with queued buffers on the sound
// engine's stream context, fed from the scheduler; loops, volume, pause, seek, the finished callback.
// Not: rate changes, metering, more than 2 channels.
#include "audio/RSAudioPlayer.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>

#include "audio/RSAudioConfig.h"
#include "audio/RSSoundEngine.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "base/Scheduler.h"

namespace Resonar {

namespace {

// Null means schedule() falls back to the director's scheduler. A non-null one is retained here
// until setScheduler replaces it.
tessel::Scheduler* s_scheduler = nullptr;
bool s_warnedNoScheduler = false;

// Makes the stream context current for this thread only (ALC_EXT_thread_local_context), so that the
// effects' context stays current for everything else; without the extension it swaps the process's
// current context and puts the old one back.
class StreamContextScope {
public:
    // The two entry points are looked up once and kept in statics. The member copy of the setter
    // doubles as the flag that tells the destructor which way to restore the old context.
    explicit StreamContextScope(void* context) {
        static const auto setThreadContext =
            reinterpret_cast<PFNALCSETTHREADCONTEXTPROC>(alcGetProcAddress(nullptr, "alcSetThreadContext"));
        static const auto getThreadContext =
            reinterpret_cast<PFNALCGETTHREADCONTEXTPROC>(alcGetProcAddress(nullptr, "alcGetThreadContext"));
        _setThreadContext = setThreadContext;
        // Both functions are needed: with the setter alone, the thread's previous context could
        // not be read and so not put back.
        if (_setThreadContext != nullptr && getThreadContext != nullptr) {
            _previous = getThreadContext();
            _setThreadContext(static_cast<ALCcontext*>(context));
        } else {
            _setThreadContext = nullptr;
            _previous = alcGetCurrentContext();
            alcMakeContextCurrent(static_cast<ALCcontext*>(context));
        }
    }
    ~StreamContextScope() {
        if (_setThreadContext != nullptr) {
            // A null _previous is a proper value here: it takes the thread's own context away, so
            // the thread follows the process's current context again.
            _setThreadContext(_previous);
        } else {
            alcMakeContextCurrent(_previous);
        }
    }
    StreamContextScope(const StreamContextScope&) = delete;
    StreamContextScope& operator=(const StreamContextScope&) = delete;

private:
    PFNALCSETTHREADCONTEXTPROC _setThreadContext = nullptr;
    ALCcontext* _previous = nullptr;
};

} // namespace

// The new scheduler is retained before the old one is released, so passing the one already set
// cannot drop its last reference. A playing player stays on the scheduler it holds in _scheduledOn
// until schedule() runs for it again.
void RSAudioPlayer::setScheduler(tessel::Scheduler* scheduler) {
    if (scheduler != nullptr) {
        scheduler->retain();
    }
    if (s_scheduler != nullptr) {
        s_scheduler->release();
    }
    s_scheduler = scheduler;
}

tessel::Scheduler* RSAudioPlayer::getScheduler() {
    return s_scheduler;
}

// Construction and open() are separate steps so that open() can fail. The destructor then cleans
// up whatever had been made by that point.
std::unique_ptr<RSAudioPlayer> RSAudioPlayer::create(RSSoundEngine* engine, const std::string& fullPath) {
    if (engine == nullptr || engine->getStreamContext() == nullptr) {
        tessel::log("audio: no output to play '%s' on", fullPath.c_str());
        return nullptr;
    }
    std::unique_ptr<RSAudioPlayer> player(new RSAudioPlayer(engine));
    if (!player->open(fullPath)) {
        return nullptr;
    }
    return player;
}

// The reference on the engine keeps the device and the stream context alive for as long as the
// player uses them.
RSAudioPlayer::RSAudioPlayer(RSSoundEngine* engine) : _engine(engine), _context(engine->getStreamContext()) {
    _engine->retain();
}

// The order matters. The frame callback captures this, so it goes first. The source must let go of
// its queue before the buffers can be deleted, and the engine is released last because that may
// destroy the context used just above.
RSAudioPlayer::~RSAudioPlayer() {
    unschedule();
    RSAudioSession::getInstance()->removeObserver(this);
    {
        StreamContextScope scope(_context);
        if (_source != 0) {
            alSourceStop(_source);
            alSourcei(_source, AL_BUFFER, 0);
            alDeleteSources(1, &_source);
        }
        if (!_buffers.empty()) {
            alDeleteBuffers(static_cast<ALsizei>(_buffers.size()), _buffers.data());
        }
        alGetError();
    }
    _engine->release();
}

bool RSAudioPlayer::open(const std::string& fullPath) {
    if (!_reader.open(fullPath)) {
        return false;
    }
    const int channels = _reader.getChannelCount();
    TS_FAIL_IF(channels > 2, false, "audio: '%s' has %d channels; music has at most 2", fullPath.c_str(),
               channels);
    _format = channels > 1 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    // Room for one chunk of interleaved 16-bit samples, the largest piece decodeChunk() asks the
    // reader for.
    _scratch.resize(static_cast<size_t>(kStreamBufferFrames * channels));

    StreamContextScope scope(_context);
    // Clears any older error, so that the check below speaks for alGenSources alone.
    alGetError();
    alGenSources(1, &_source);
    if (alGetError() != AL_NO_ERROR) {
        _source = 0;
        tessel::log("audio: no OpenAL source left to stream '%s'", fullPath.c_str());
        return false;
    }
    // Music plays as it is, not placed in space.
    alSourcei(_source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(_source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(_source, AL_GAIN, _volume);
    _buffers.resize(kStreamBufferCount);
    alGenBuffers(kStreamBufferCount, _buffers.data());
    if (alGetError() != AL_NO_ERROR) {
        // No names were generated, so the list must be empty or the destructor would pass zeros
        // off as buffers. The source already made is left to the destructor.
        _buffers.clear();
        tessel::log("audio: no OpenAL buffers left to stream '%s'", fullPath.c_str());
        return false;
    }
    // From here on a buffer is either in _freeBuffers or queued on the source; fillFreeBuffers()
    // and unqueueAll() keep it that way.
    _freeBuffers = _buffers;
    RSAudioSession::getInstance()->addObserver(this);
    return true;
}

// Decodes the next chunk into _scratch and returns its frames, 0 at the end of the last pass or -1
// on failure. With chunks of 4096, a file of 10000 frames gives 4096, 4096 and 1808 frames
// starting at 0, 4096 and 8192; the next read returns 0 and either ends the stream or starts
// another pass at frame 0.
int64_t RSAudioPlayer::decodeChunk(int64_t* outStartFrame) {
    if (_endOfStream) {
        return 0;
    }
    int64_t frames = _reader.readFrames16(_scratch.data(), kStreamBufferFrames);
    if (frames < 0) {
        return -1;
    }
    if (frames == 0) {
        // A negative count loops for ever. With a count of 2 the file plays three times:
        // _loopsDone goes from 0 to 1 to 2, and the third end of file stops the stream.
        if (_numberOfLoops >= 0 && _loopsDone >= _numberOfLoops) {
            _endOfStream = true;
            return 0;
        }
        ++_loopsDone;
        if (!_reader.seekToFrame(0)) {
            return -1;
        }
        _decodeFrame = 0;
        frames = _reader.readFrames16(_scratch.data(), kStreamBufferFrames);
        if (frames <= 0) {
            // An empty pass: looping it would spin for ever.
            _endOfStream = true;
            return frames;
        }
    }
    *outStartFrame = _decodeFrame;
    _decodeFrame += frames;
    return frames;
}

// Takes back the buffers the source has finished with and queues freshly decoded ones until none
// is free or the stream ends. The caller must hold a StreamContextScope. False means decoding
// failed; chunks queued before that stay queued.
bool RSAudioPlayer::fillFreeBuffers() {
    ALint processed = 0;
    alGetSourcei(_source, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0; --processed) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(_source, 1, &buffer);
        _freeBuffers.push_back(buffer);
        if (!_queued.empty()) {
            // OpenAL hands buffers back in the order they were queued, so the front entry is the
            // one that belongs to this buffer.
            _queued.erase(_queued.begin());
        }
    }
    const int channels = _reader.getChannelCount();
    while (!_freeBuffers.empty()) {
        int64_t startFrame = 0;
        const int64_t frames = decodeChunk(&startFrame);
        if (frames < 0) {
            return false;
        }
        if (frames == 0) {
            break;
        }
        const ALuint buffer = _freeBuffers.back();
        _freeBuffers.pop_back();
        // The size is in bytes: 4096 stereo frames make 4096 * 2 * 2 = 16384. OpenAL copies the
        // samples, so _scratch is free for the next chunk.
        alBufferData(buffer, _format, _scratch.data(),
                     static_cast<ALsizei>(frames * channels * sizeof(int16_t)), _reader.getSampleRate());
        alSourceQueueBuffers(_source, 1, &buffer);
        _queued.push_back(QueuedChunk{startFrame, frames});
    }
    return true;
}

// Returns the player to the state with nothing queued and every buffer free. The reader's position
// is left alone, so callers seek as well. Needs a StreamContextScope.
void RSAudioPlayer::unqueueAll() {
    alSourceStop(_source);
    // On a stopped source this drops the whole queue.
    alSourcei(_source, AL_BUFFER, 0);
    alGetError();
    _freeBuffers = _buffers;
    _queued.clear();
}

// Decodes ahead without starting, so that a later play() finds its buffers already queued.
bool RSAudioPlayer::prepareToPlay() {
    StreamContextScope scope(_context);
    return fillFreeBuffers();
}

// Starts the source, or carries on from the same spot after pause(). The queue is filled first,
// and a stream that yields no frames makes this return false.
bool RSAudioPlayer::play() {
    if (_playing) {
        return true;
    }
    {
        StreamContextScope scope(_context);
        if (!fillFreeBuffers() || _queued.empty()) {
            return false;
        }
        alGetError();
        alSourcePlay(_source);
        const ALenum error = alGetError();
        TS_FAIL_IF(error != AL_NO_ERROR, false, "audio: playing '%s' failed: %s", getPath().c_str(),
                   alGetString(error));
    }
    // Set only once the source has started, since update() does nothing while it is false.
    _playing = true;
    schedule();
    return true;
}

// The queue stays as it is, so play() continues at the same sample. Refilling can stop meanwhile
// because a paused source uses up no buffers.
void RSAudioPlayer::pause() {
    {
        StreamContextScope scope(_context);
        alSourcePause(_source);
        alGetError();
    }
    _playing = false;
    unschedule();
}

// Keeps the position, so a following play() goes on from here; setCurrentTime(0) is what rewinds.
void RSAudioPlayer::stop() {
    pause();
}

// Works out what is being heard, which lies behind the decoder by the length of the queue. At
// 44100 Hz, with chunks of 4096 frames starting at 88200 and 92296 and an offset of 5000, the
// first chunk uses up 4096, leaving 904 in the second: frame 93200, about 2.11 s. A chunk from a
// new pass starts at frame 0, so the time wraps with the loop.
double RSAudioPlayer::getCurrentTime() const {
    const int rate = _reader.getSampleRate();
    if (rate <= 0) {
        return 0.0;
    }
    if (_queued.empty()) {
        // With nothing queued, as after a seek while paused, the decoder's position is the
        // player's.
        return static_cast<double>(_decodeFrame) / rate;
    }
    ALint offset = 0;
    {
        StreamContextScope scope(_context);
        alGetSourcei(_source, AL_SAMPLE_OFFSET, &offset);
        alGetError();
    }
    // The offset counts from the start of the queue, processed buffers included.
    int64_t remaining = offset;
    for (const QueuedChunk& chunk : _queued) {
        if (remaining < chunk.frames) {
            return static_cast<double>(chunk.startFrame + remaining) / rate;
        }
        remaining -= chunk.frames;
    }
    return static_cast<double>(_decodeFrame) / rate;
}

// Drops what was decoded ahead, moves the reader and, if playing, refills and restarts at once.
// Negative times become 0, and times past the end become the end when the length is known. At
// 44100 Hz, 2.5 s is frame 110250.
void RSAudioPlayer::setCurrentTime(double seconds) {
    const int rate = _reader.getSampleRate();
    const int64_t frameCount = _reader.getFrameCount();
    int64_t frame = static_cast<int64_t>(std::max(0.0, seconds) * rate);
    if (frameCount > 0) {
        frame = std::min(frame, frameCount);
    }
    StreamContextScope scope(_context);
    unqueueAll();
    if (_reader.seekToFrame(frame)) {
        _decodeFrame = frame;
    }
    _endOfStream = false;
    // Going back to the start grants the full number of loops again; a seek elsewhere keeps the
    // passes already counted.
    if (frame == 0) {
        _loopsDone = 0;
    }
    // A paused player keeps an empty queue until prepareToPlay() or play(). If the refill brings
    // nothing, _playing stays set and the next update() reports the end.
    if (_playing) {
        if (fillFreeBuffers() && !_queued.empty()) {
            alSourcePlay(_source);
            alGetError();
        }
    }
}

double RSAudioPlayer::getDuration() const {
    const int rate = _reader.getSampleRate();
    return rate > 0 ? static_cast<double>(_reader.getFrameCount()) / rate : 0.0;
}

// Negative loops for ever, 0 plays once, n plays n + 1 times. A lower count shows at the next end
// of file; chunks already queued still play.
void RSAudioPlayer::setNumberOfLoops(int64_t loops) {
    _numberOfLoops = loops;
    // The decoder may have reached the end under the old count: more passes are allowed now.
    if (_endOfStream && (loops < 0 || _loopsDone < loops)) {
        _endOfStream = false;
    }
}

void RSAudioPlayer::setVolume(float volume) {
    _volume = volume;
    StreamContextScope scope(_context);
    alSourcef(_source, AL_GAIN, volume);
    alGetError();
}

// Runs once a frame while playing. It refills first and looks at the source afterwards, so a
// stopped source with chunks queued means the queue ran dry, while one with an empty queue means
// the sound is over. The end is thus reported after the last chunk was heard, not when it was
// decoded.
void RSAudioPlayer::update() {
    if (!_playing) {
        return;
    }
    bool finished = false;
    bool successfully = true;
    {
        StreamContextScope scope(_context);
        if (!fillFreeBuffers()) {
            finished = true;
            successfully = false;
        } else {
            ALint state = AL_STOPPED;
            alGetSourcei(_source, AL_SOURCE_STATE, &state);
            if (state != AL_PLAYING) {
                if (!_queued.empty()) {
                    // The frame loop fell behind and the queue ran dry: carry on from the new buffers.
                    alSourcePlay(_source);
                } else {
                    finished = true;
                }
            }
        }
        alGetError();
        // Rewinds everything, so that play() after the end starts from the first frame with all
        // its loops.
        if (finished) {
            unqueueAll();
            _reader.seekToFrame(0);
            _decodeFrame = 0;
            _endOfStream = false;
            _loopsDone = 0;
        }
    }
    // Outside the scope above, so the delegate runs with the previous context current again.
    if (finished) {
        _playing = false;
        unschedule();
        // Last: the delegate may load another file and destroy this player.
        if (_delegate != nullptr) {
            _delegate->audioPlayerDidFinishPlaying(this, successfully);
        }
    }
}

void RSAudioPlayer::schedule() {
    tessel::Scheduler* scheduler = s_scheduler;
    if (scheduler == nullptr) {
        tessel::Director* director = tessel::Director::getInstance();
        scheduler = director != nullptr ? director->getScheduler() : nullptr;
    }
    if (scheduler == nullptr) {
        if (!s_warnedNoScheduler) {
            s_warnedNoScheduler = true;
            tessel::log("audio: no scheduler to stream music with; '%s' stops after its first buffers",
                        getPath().c_str());
        }
        return;
    }
    // Already on the right scheduler. If it has changed since, the player moves over to the new
    // one below.
    if (_scheduledOn == scheduler) {
        return;
    }
    unschedule();
    _scheduledOn = scheduler;
    // Held so that unschedule() can still reach it after setScheduler() has replaced it. The
    // player is passed along with the callback because unschedule() names it to remove the
    // callback.
    _scheduledOn->retain();
    _scheduledOn->schedulePerFrame([this](float) { update(); }, this, 0, false);
}

// Does nothing when not scheduled, so callers need not check first.
void RSAudioPlayer::unschedule() {
    if (_scheduledOn != nullptr) {
        _scheduledOn->unscheduleUpdate(this);
        _scheduledOn->release();
        _scheduledOn = nullptr;
    }
}

// Playback is already paused when the delegate hears of it.
void RSAudioPlayer::beginInterruption() {
    if (_playing) {
        pause();
    }
    if (_delegate != nullptr) {
        _delegate->audioPlayerBeginInterruption(this);
    }
}

// Does not resume by itself: after an interruption it takes a play() call to go on.
void RSAudioPlayer::endInterruption() {
    if (_delegate != nullptr) {
        _delegate->audioPlayerEndInterruption(this);
    }
}

} // namespace Resonar
