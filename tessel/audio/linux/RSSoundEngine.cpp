// Implements: the sound engine on OpenAL-soft: device (default, named or loopback), context, buffers,
// sources, source groups, mute and gain. Not: the mixer-rate extension of other OpenAL implementations
// (the rate is asked for with ALC_FREQUENCY instead).
#include "audio/RSSoundEngine.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>

#include "audio/RSAsynchBufferLoader.h"
#include "audio/RSNotificationCenter.h"
#include "audio/RSSoundFileReader.h"
#include "audio/RSSoundSource.h"
#include "audio/RSUtilities.h"
#include "base/Log.h"
#include "base/Macros.h"

namespace Resonar {

namespace {

// These four settings are read in openOutput(), so a change shows in the next engine created, not
// in a running one.
float s_mixerSampleRate = kDefaultMixerSampleRate;
bool s_mixerSampleRateSet = false;
std::string s_outputDeviceName;
bool s_loopbackOutput = false;

ALCdevice* asDevice(void* device) {
    return static_cast<ALCdevice*>(device);
}
ALCcontext* asContext(void* context) {
    return static_cast<ALCcontext*>(context);
}

// Bytes per frame of the buffer formats, for durations.
float durationFactor(int format) {
    // The factors are the reciprocals of the frame sizes: a 16-bit stereo frame has 4 bytes, hence
    // 0.25. An unknown format gives 0 and so a duration of 0.
    switch (format) {
    case AL_FORMAT_MONO8:
        return 1.0f;
    case AL_FORMAT_MONO16:
    case AL_FORMAT_STEREO8:
        return 0.5f;
    case AL_FORMAT_STEREO16:
        return 0.25f;
    default:
        return 0.0f;
    }
}

// Format values reach alBufferData and durationFactor() without conversion, which only works while
// the two sets agree.
static_assert(kFormatMono8 == AL_FORMAT_MONO8 && kFormatMono16 == AL_FORMAT_MONO16 &&
                  kFormatStereo8 == AL_FORMAT_STEREO8 && kFormatStereo16 == AL_FORMAT_STEREO16,
              "the portable format values must be OpenAL's");

} // namespace

// The flag keeps openOutput() from putting the default rate back.
void RSSoundEngine::setMixerSampleRate(float sampleRate) {
    s_mixerSampleRate = sampleRate;
    s_mixerSampleRateSet = true;
}

// The rate asked for, which need not be the one the device runs at.
float RSSoundEngine::getMixerSampleRate() {
    return s_mixerSampleRate;
}

// An empty name selects the default device.
void RSSoundEngine::setOutputDeviceName(const std::string& deviceName) {
    s_outputDeviceName = deviceName;
}

void RSSoundEngine::setLoopbackOutput(bool loopback) {
    s_loopbackOutput = loopback;
}

// Gives an engine even when no output could be opened; its playing and loading calls then do
// nothing or return their failure values. It is autoreleased, so a caller that keeps it must
// retain it.
RSSoundEngine* RSSoundEngine::create() {
    auto* engine = new RSSoundEngine();
    engine->autorelease();
    return engine;
}

RSSoundEngine::RSSoundEngine() {
    _asynchLoadProgress = 0.0f;
    // Before openOutput(), because generateBuffers() writes into these entries.
    _bufferInfo.resize(kInitialBufferTotal);
    if (!openOutput()) {
        _functioning = false;
        return;
    }
    // All sources start out in one group, with id 0.
    setUpSourceGroups({_sourceTotal});
    // Set before getMasterGain(), which asks OpenAL for the gain only when the engine functions.
    _functioning = true;
    _preMuteGain = getMasterGain();
    _mute = false;
    _enabled = true;
    if (_sourceTotal > 0) {
        const ALuint source = _sourceInfo[0].sourceId;
        // Finds out whether this OpenAL reports a gain that was set: 0 goes in first, so reading
        // 0.7 must come from the second write. The source keeps that gain, which does no harm
        // because playSound() and soundSourceForSound() set their own.
        alSourcef(source, AL_GAIN, 0.0f);
        alSourcef(source, AL_GAIN, 0.7f);
        ALfloat readBack = 0.0f;
        alGetSourcef(source, AL_GAIN, &readBack);
        _getGainWorks = readBack == 0.7f;
        alGetError();
    }
}

// Opens the device, then the effects' context with its buffers and sources, then the context for
// streamed music. False leaves the engine without device or context.
bool RSSoundEngine::openOutput() {
    _context = nullptr;
    if (!s_mixerSampleRateSet) {
        s_mixerSampleRate = kDefaultMixerSampleRate;
    }
    const ALCint frequency = static_cast<ALCint>(s_mixerSampleRate);
    std::vector<ALCint> attributes = {ALC_FREQUENCY, frequency};

    ALCdevice* device = nullptr;
    // Copied into the engine, so that a later setLoopbackOutput() does not change what
    // renderLoopbackFrames() may do on this one.
    _loopback = s_loopbackOutput;
    if (_loopback) {
        auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        if (openLoopback == nullptr) {
            tessel::log("audio: this OpenAL has no loopback devices (ALC_SOFT_loopback)");
            return false;
        }
        device = openLoopback(nullptr);
        // A loopback device has no hardware to take a format from, so the context must be told:
        // stereo floats, which is also the layout renderLoopbackFrames() writes.
        attributes.insert(attributes.end(),
                          {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT});
    } else {
        device = alcOpenDevice(s_outputDeviceName.empty() ? nullptr : s_outputDeviceName.c_str());
    }
    if (device == nullptr) {
        tessel::log("audio: no OpenAL output device%s%s%s; the game runs silent",
                    s_outputDeviceName.empty() ? "" : " '", s_outputDeviceName.c_str(),
                    s_outputDeviceName.empty() ? "" : "'");
        return false;
    }
    _device = device;
    // The zero ends the attribute list, so it has to come after the loopback entries.
    attributes.push_back(0);

    ALCcontext* context = alcCreateContext(device, attributes.data());
    if (context == nullptr) {
        // The device opened but nothing could play on it: treat it as no device at all.
        tessel::log("audio: OpenAL device '%s' opened but refused a context (ALC error 0x%x)",
                    alcGetString(device, ALC_DEVICE_SPECIFIER), alcGetError(device));
        alcCloseDevice(device);
        // Cleared so that the destructor does not close the device a second time.
        _device = nullptr;
        return false;
    }
    _context = context;
    // OpenAL calls act on the current context, so this must precede the creation of buffers and
    // sources.
    alcMakeContextCurrent(context);
    generateBuffers(0, kInitialBufferTotal);
    generateSources();
    alGetError();

    // Sources belong to a context, so streamed music does not show up in this engine's source
    // table and stopAllSounds() leaves it alone. Failure here is not fatal: effects still play,
    // and RSAudioPlayer::create() refuses to make a player.
    _streamContext = alcCreateContext(device, attributes.data());
    if (_streamContext == nullptr) {
        tessel::log("audio: no second OpenAL context for long audio sources (ALC error 0x%x)",
                    alcGetError(device));
    }
    return true;
}

RSSoundEngine::~RSSoundEngine() {
    // The loaders call into this engine: let them finish first.
    _loaders.clear();
    // Others may still hold these handles after the engine is gone, so they are detached while the
    // engine and its sources still exist.
    for (RSSoundSource* source : _liveSources) {
        source->detachFromEngine();
    }
    _liveSources.clear();
    if (_context != nullptr) {
        // The stream context or none may be current at this point, and the calls below must reach
        // the effects' sources.
        alcMakeContextCurrent(asContext(_context));
        stopAllSounds();
        _sourceGroups.clear();
        for (int i = 0; i < _sourceTotal; ++i) {
            // OpenAL refuses to delete a buffer that is attached to a source, so the sources go
            // first and the buffers after them.
            alSourcei(_sourceInfo[i].sourceId, AL_BUFFER, 0);
            alDeleteSources(1, &_sourceInfo[i].sourceId);
        }
        for (BufferInfo& buffer : _bufferInfo) {
            if (buffer.bufferId != 0) {
                alDeleteBuffers(1, &buffer.bufferId);
            }
        }
        alGetError();
        // A context should not be current while it is destroyed. The device follows last, since it
        // cannot be closed while contexts exist on it.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(asContext(_context));
    }
    if (_streamContext != nullptr) {
        alcDestroyContext(asContext(_streamContext));
    }
    if (_device != nullptr) {
        alcCloseDevice(asDevice(_device));
    }
}

// Fills the slots from startIndex up to, not including, endIndex. Each is overwritten without
// deleting its old buffer, so this is for new slots only. A slot that gets no buffer name is
// marked failed.
void RSSoundEngine::generateBuffers(int startIndex, int endIndex) {
    for (int i = startIndex; i < endIndex; ++i) {
        BufferInfo& buffer = _bufferInfo[static_cast<size_t>(i)];
        buffer = BufferInfo();
        alGenBuffers(1, &buffer.bufferId);
        const ALenum error = alGetError();
        _lastErrorCode = error;
        buffer.state = error == AL_NO_ERROR ? BufferState::Empty : BufferState::Failed;
    }
}

// Takes sources until the table is full or OpenAL has no more. Those obtained fill entries 0 to
// _sourceTotal - 1 without gaps, which the loops over the table rely on.
void RSSoundEngine::generateSources() {
    _sourceTotal = 0;
    for (SourceInfo& info : _sourceInfo) {
        info = SourceInfo();
    }
    for (int i = 0; i < kMaxSources; ++i) {
        ALuint source = 0;
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR) {
            break;
        }
        // Tries the new source out; one that cannot even take the null buffer is given back and
        // ends the search.
        alSourcei(source, AL_BUFFER, 0);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteSources(1, &source);
            break;
        }
        _sourceInfo[i].usable = true;
        _sourceInfo[i].sourceId = source;
        ++_sourceTotal;
    }
}

// Reading the error also clears it, so this must come directly after the call it is meant for. A
// success overwrites an earlier failure.
void RSSoundEngine::recordError() {
    _lastErrorCode = alGetError();
}

// ---- Source groups

bool RSSoundEngine::defineSourceGroups(const tessel::ValueVector& definitions) {
    std::vector<int> counts;
    counts.reserve(definitions.size());
    for (const tessel::Value& value : definitions) {
        switch (value.getType()) {
        case tessel::Value::Type::BYTE:
        case tessel::Value::Type::INTEGER:
        case tessel::Value::Type::FLOAT:
        case tessel::Value::Type::DOUBLE:
        case tessel::Value::Type::BOOLEAN:
            counts.push_back(value.asInt());
            break;
        default:
            // A value that is no number becomes an empty group instead of being left out, so the
            // groups after it keep their ids.
            counts.push_back(0);
            break;
        }
    }
    return defineSourceGroups(counts.data(), static_cast<int>(counts.size()));
}

// Checks everything before touching anything, so a refused definition leaves the present groups
// and sounds as they are. With 32 sources, {24, 8} is accepted, while {24, 9} adds up to 33 and is
// refused. A total of 0 leaves no groups, and every play then finds no source.
bool RSSoundEngine::defineSourceGroups(const int* definitions, int total) {
    TS_FAIL_IF(total < 0 || (total > 0 && definitions == nullptr), false,
               "audio: source group definition of %d groups refused", total);
    std::vector<int> counts(definitions, definitions + total);
    long sum = 0;
    for (int count : counts) {
        TS_FAIL_IF(count < 0, false, "audio: source group of %d sources refused", count);
        sum += count;
    }
    // Groups take consecutive runs of the source table: more than it holds would hand out sources
    // that do not exist.
    TS_FAIL_IF(sum > _sourceTotal, false, "audio: source groups of %ld sources in all refused; there are %d",
               sum, _sourceTotal);
    // Sources may change groups, so nothing may go on playing under the old division.
    stopAllSounds();
    setUpSourceGroups(counts);
    return true;
}

// Each status packs a source's table index above a lock bit in bit 0. For {3, 2}, group 0 holds 0,
// 2, 4 (sources 0 to 2) and group 1 holds 6, 8 (sources 3 and 4), all unlocked. The flags set on
// the old groups are dropped with them.
void RSSoundEngine::setUpSourceGroups(const std::vector<int>& definitions) {
    _sourceGroups.clear();
    _sourceGroups.resize(definitions.size());
    int base = 0;
    for (size_t i = 0; i < definitions.size(); ++i) {
        SourceGroup& group = _sourceGroups[i];
        group.total = definitions[i];
        group.statuses.resize(static_cast<size_t>(group.total));
        for (int j = 0; j < group.total; ++j) {
            group.statuses[static_cast<size_t>(j)] = (base + j) << 1;
        }
        base += group.total;
    }
}

// A paused source counts as not playing.
bool RSSoundEngine::isSourcePlaying(uint32_t sourceId) const {
    ALint state = AL_STOPPED;
    alGetSourcei(sourceId, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

// Picks the next source of the group in turn and returns its index in _sourceInfo, or -1 when
// there is none. In an ordinary group a source that is still playing may be picked, and its sound
// is cut off; a non-interruptible group skips it. Locked sources are skipped in both.
int RSSoundEngine::chooseSource(int sourceGroupId) {
    if (sourceGroupId < 0 || sourceGroupId >= getSourceGroupTotal()) {
        return -1;
    }
    SourceGroup& group = _sourceGroups[static_cast<size_t>(sourceGroupId)];
    if (group.total <= 0) {
        return -1;
    }
    group.currentIndex = group.startIndex;
    do {
        const int status = group.statuses[static_cast<size_t>(group.currentIndex)];
        if ((status & 1) == 0) {
            const int sourceIndex = status >> 1;
            if (!group.nonInterruptible || !isSourcePlaying(_sourceInfo[sourceIndex].sourceId)) {
                // The next search starts behind the chosen source, which makes it the last to come
                // round again. In a group of 4 with startIndex 2 and entry 2 locked, entry 3 is
                // chosen and startIndex wraps to 0.
                group.startIndex = group.currentIndex + 1 == group.total ? 0 : group.currentIndex + 1;
                return sourceIndex;
            }
        }
        group.currentIndex = group.currentIndex + 1 == group.total ? 0 : group.currentIndex + 1;
    } while (group.currentIndex != group.startIndex);
    return -1;
}

// A source lies in at most one group, because groups take consecutive runs, so the search ends at
// the first match.
void RSSoundEngine::setSourceLocked(int sourceIndex, bool locked) {
    for (SourceGroup& group : _sourceGroups) {
        for (int& status : group.statuses) {
            if ((status >> 1) == sourceIndex) {
                status = locked ? (status | 1) : (status & ~1);
                return;
            }
        }
    }
}

void RSSoundEngine::setSourceGroupNonInterruptible(int sourceGroupId, bool isNonInterruptible) {
    if (sourceGroupId >= 0 && sourceGroupId < getSourceGroupTotal()) {
        _sourceGroups[static_cast<size_t>(sourceGroupId)].nonInterruptible = isNonInterruptible;
    }
}

void RSSoundEngine::setSourceGroupEnabled(int sourceGroupId, bool enabled) {
    if (sourceGroupId < 0 || sourceGroupId >= getSourceGroupTotal()) {
        return;
    }
    // Go by the effect, not the name: while this flag is set, playSound() answers kSoundMuted for
    // the group, and setting it stops what the group is playing.
    _sourceGroups[static_cast<size_t>(sourceGroupId)].enabled = enabled;
    if (enabled) {
        stopSourceGroup(sourceGroupId);
    }
}

bool RSSoundEngine::sourceGroupEnabled(int sourceGroupId) const {
    if (sourceGroupId < 0 || sourceGroupId >= getSourceGroupTotal()) {
        return false;
    }
    return _sourceGroups[static_cast<size_t>(sourceGroupId)].enabled;
}

// ---- Buffers

bool RSSoundEngine::validBufferIndex(int soundId) const {
    // Checks the range only, not whether anything is loaded. Callers hold _bufferLoadLock, as a
    // load on another thread can grow the table.
    return soundId >= 0 && soundId < static_cast<int>(_bufferInfo.size());
}

int RSSoundEngine::getBufferTotal() {
    // The lock is recursive because methods that hold it call others that take it, such as
    // loadBufferFromData() calling unloadBuffer().
    std::lock_guard<std::recursive_mutex> lock(_bufferLoadLock);
    return static_cast<int>(_bufferInfo.size());
}

RSSoundEngine::BufferState RSSoundEngine::getBufferState(int soundId) {
    std::lock_guard<std::recursive_mutex> lock(_bufferLoadLock);
    // An id beyond the table reads as empty, like a slot nothing was loaded into; loading it makes
    // the table grow.
    return validBufferIndex(soundId) ? _bufferInfo[static_cast<size_t>(soundId)].state : BufferState::Empty;
}

// Decodes the file before any lock is taken, so sounds can be played meanwhile; only the upload in
// loadBufferFromData() holds the lock.
bool RSSoundEngine::loadBuffer(int soundId, const std::string& filePath) {
    const std::string fullPath = RSUtilities::fullPathFromRelativePath(filePath);
    tessel::Data pcm;
    int format = 0;
    int frequency = 0;
    if (!loadSoundFileAsPcm(fullPath, &pcm, &format, &frequency)) {
        // Marks the slot failed.
        loadBufferFromData(soundId, nullptr, 0, 0, 0);
        return false;
    }
    // The buffer size is passed on as an int.
    TS_FAIL_IF(pcm.getSize() > INT32_MAX, false, "audio: '%s' decodes to %lld bytes, too many for one buffer",
               fullPath.c_str(), static_cast<long long>(pcm.getSize()));
    return loadBufferFromData(soundId, pcm.getBytes(), format, static_cast<int>(pcm.getSize()), frequency);
}

// Puts PCM data into the slot of the sound id, growing the table when needed and replacing what
// was loaded there. Null data just marks the slot failed.
bool RSSoundEngine::loadBufferFromData(int soundId, const void* soundData, int format, int size,
                                       int frequency) {
    std::lock_guard<std::recursive_mutex> lock(_bufferLoadLock);
    TS_FAIL_IF(soundId < 0, false, "audio: buffer load for sound id %d refused", soundId);
    if (!_functioning) {
        return false;
    }
    const int total = static_cast<int>(_bufferInfo.size());
    if (soundId >= total) {
        // Grows in whole steps, far enough to include the id. With a step of 50 and a table of
        // 100, id 100 adds 50 slots and id 170 adds (70 / 50 + 1) * 50 = 100.
        const int growth = ((soundId - total) / kBufferTableGrowStep + 1) * kBufferTableGrowStep;
        _bufferInfo.resize(static_cast<size_t>(total + growth));
        generateBuffers(total, total + growth);
    }
    BufferInfo& buffer = _bufferInfo[static_cast<size_t>(soundId)];
    if (soundData == nullptr) {
        buffer.state = BufferState::Failed;
        return false;
    }
    // A slot in use is emptied first: this takes the old buffer off its sources, as OpenAL will
    // not refill an attached one, and gives the slot a new buffer. A failed slot gets a fresh try
    // in the same way.
    if (buffer.state != BufferState::Empty && !unloadBuffer(soundId)) {
        return false;
    }
    // OpenAL copies the data, so the caller may free it after the call.
    alBufferData(buffer.bufferId, format, soundData, size, frequency);
    recordError();
    if (_lastErrorCode != AL_NO_ERROR) {
        tessel::log("audio: OpenAL refused %d bytes (format 0x%x, %d Hz) for sound id %d: %s", size, format,
                    frequency, soundId, alGetString(_lastErrorCode));
        buffer.state = BufferState::Failed;
        return false;
    }
    buffer.format = format;
    buffer.size = size;
    buffer.frequency = frequency;
    buffer.state = BufferState::Loaded;
    return true;
}

void RSSoundEngine::loadBuffersAsynchronously(const std::vector<RSBufferLoadRequest>& requests) {
    std::lock_guard<std::mutex> lock(_asynchStartLock);
    _asynchLoadProgress = 0.0f;
    // The file utilities resolve relative names on the main thread only.
    std::vector<RSBufferLoadRequest> resolved = requests;
    for (RSBufferLoadRequest& request : resolved) {
        request.filePath = RSUtilities::fullPathFromRelativePath(request.filePath);
    }
    // Finished loaders are cleared away when the next load starts; those still running are kept.
    std::erase_if(_loaders,
                  [](const std::unique_ptr<RSAsynchBufferLoader>& loader) { return loader->isDone(); });
    // The loader gets a plain pointer to the engine, which is why the destructor clears the
    // loaders before anything else.
    _loaders.push_back(std::make_unique<RSAsynchBufferLoader>(std::move(resolved), this));
    _loaders.back()->start();
}

// Empties a slot by replacing its buffer with a new one, so the id can be loaded again at once.
// Sounds still using the buffer are stopped.
bool RSSoundEngine::unloadBuffer(int soundId) {
    std::lock_guard<std::recursive_mutex> lock(_bufferLoadLock);
    if (!validBufferIndex(soundId)) {
        return false;
    }
    BufferInfo& buffer = _bufferInfo[static_cast<size_t>(soundId)];
    for (int i = 0; i < _sourceTotal; ++i) {
        SourceInfo& source = _sourceInfo[i];
        // A source keeps its buffer after the sound has ended, so silent sources must be detached
        // too; a single one left attached would make the deletion fail.
        if (source.attachedBufferId == buffer.bufferId) {
            alSourceStop(source.sourceId);
            recordError();
            alSourcei(source.sourceId, AL_BUFFER, 0);
            if (alGetError() == AL_NO_ERROR) {
                source.attachedBufferId = 0;
            }
        }
    }
    alDeleteBuffers(1, &buffer.bufferId);
    recordError();
    if (_lastErrorCode != AL_NO_ERROR) {
        buffer.state = BufferState::Failed;
        return false;
    }
    // An empty slot must own a buffer name, since loadBufferFromData() uploads into it without
    // creating one.
    alGenBuffers(1, &buffer.bufferId);
    recordError();
    if (_lastErrorCode != AL_NO_ERROR) {
        buffer.state = BufferState::Failed;
        return false;
    }
    buffer.state = BufferState::Empty;
    return true;
}

bool RSSoundEngine::validateBufferId(int soundId) {
    std::lock_guard<std::recursive_mutex> lock(_bufferLoadLock);
    return validBufferIndex(soundId) &&
           _bufferInfo[static_cast<size_t>(soundId)].state == BufferState::Loaded;
}

// Returns -1 when nothing is loaded. For 176400 bytes of 16-bit stereo at 44100 Hz: 0.25 * 176400
// / 44100 = 1 second.
float RSSoundEngine::bufferDurationInSeconds(int soundId) {
    std::lock_guard<std::recursive_mutex> lock(_bufferLoadLock);
    if (!validateBufferId(soundId)) {
        return -1.0f;
    }
    const BufferInfo& buffer = _bufferInfo[static_cast<size_t>(soundId)];
    if (buffer.frequency <= 0) {
        return 0.0f;
    }
    return durationFactor(buffer.format) * static_cast<float>(buffer.size) /
           static_cast<float>(buffer.frequency);
}

int RSSoundEngine::bufferSizeInBytes(int soundId) {
    std::lock_guard<std::recursive_mutex> lock(_bufferLoadLock);
    return validateBufferId(soundId) ? _bufferInfo[static_cast<size_t>(soundId)].size : -1;
}

int RSSoundEngine::bufferFrequencyInHertz(int soundId) {
    std::lock_guard<std::recursive_mutex> lock(_bufferLoadLock);
    return validateBufferId(soundId) ? _bufferInfo[static_cast<size_t>(soundId)].frequency : -1;
}

// ---- Playing

uint32_t RSSoundEngine::playSound(int soundId, int sourceGroupId, float pitch, float pan, float gain,
                                  bool loop) {
    // Held to the end: a load on another thread could otherwise resize the table under the
    // reference below, or replace the buffer between the check and the play.
    std::lock_guard<std::recursive_mutex> lock(_bufferLoadLock);
    if (!_enabled || !_functioning) {
        return kSoundMuted;
    }
    // The id first: it indexes the table.
    TS_FAIL_IF(!validBufferIndex(soundId), kSoundMuted,
               "audio: play of sound id %d refused; the table holds %d", soundId,
               static_cast<int>(_bufferInfo.size()));
    const BufferInfo& buffer = _bufferInfo[static_cast<size_t>(soundId)];
    if (buffer.state != BufferState::Loaded) {
        return kSoundMuted;
    }
    // A group id out of range passes this test; chooseSource() then turns it down and the result
    // is kSoundNoSource.
    if (sourceGroupId >= 0 && sourceGroupId < getSourceGroupTotal() &&
        _sourceGroups[static_cast<size_t>(sourceGroupId)].enabled) {
        return kSoundMuted;
    }
    const int sourceIndex = chooseSource(sourceGroupId);
    if (sourceIndex < 0) {
        return kSoundNoSource;
    }
    SourceInfo& source = _sourceInfo[sourceIndex];
    alGetError();
    // OpenAL takes no new buffer on a playing source, so the older sound is cut off here.
    if (isSourcePlaying(source.sourceId)) {
        alSourceStop(source.sourceId);
    }
    alSourcei(source.sourceId, AL_BUFFER, static_cast<ALint>(buffer.bufferId));
    // A source keeps the settings of its last use, so each play sets all of them.
    alSourcef(source.sourceId, AL_PITCH, pitch);
    alSourcei(source.sourceId, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcef(source.sourceId, AL_GAIN, gain);
    // Pan is a position on the x axis, negative to the left and positive to the right. OpenAL
    // places only mono buffers in space, so stereo sounds ignore it.
    alSource3f(source.sourceId, AL_POSITION, pan, 0.0f, 0.0f);
    // Clears errors from the settings, so that the result below is that of alSourcePlay alone.
    alGetError();
    alSourcePlay(source.sourceId);
    recordError();
    if (_lastErrorCode == AL_NO_ERROR) {
        source.attachedBufferId = buffer.bufferId;
        return source.sourceId;
    }
    // Without a current context no call can work until one is made current again, so listeners are
    // told.
    if (alcGetCurrentContext() == nullptr) {
        RSNotificationCenter::getDefaultCenter()->postNotification(kRSNBadAlContext);
    }
    return kSoundNoSource;
}

// Reserves a source of the group for a handle and attaches the sound without playing it. Null when
// the engine has no output, the id is out of range, no source is free or the attach fails.
RSSoundSource* RSSoundEngine::soundSourceForSound(int soundId, int sourceGroupId) {
    std::lock_guard<std::recursive_mutex> lock(_bufferLoadLock);
    if (!_functioning) {
        return nullptr;
    }
    TS_FAIL_IF(!validBufferIndex(soundId), nullptr, "audio: source handle for sound id %d refused", soundId);
    const int sourceIndex = chooseSource(sourceGroupId);
    if (sourceIndex < 0) {
        return nullptr;
    }
    auto* handle = new RSSoundSource(_sourceInfo[sourceIndex].sourceId, sourceIndex, this);
    _liveSources.push_back(handle);
    // From now on chooseSource() passes this source over, until soundSourceDestroyed() unlocks it.
    setSourceLocked(sourceIndex, true);
    if (!attachBufferToSource(sourceIndex, soundId)) {
        handle->release();
        return nullptr;
    }
    handle->_soundId = soundId;
    // Replaces whatever pitch, pan, gain and looping the source's previous sound left behind.
    handle->setPitch(1.0f);
    handle->setPan(0.0f);
    handle->setGain(1.0f);
    handle->setLooping(false);
    handle->autorelease();
    return handle;
}

// Stops the source if it is playing and gives it the sound's buffer; starting it is up to the
// caller. The recorded buffer name is what lets unloadBuffer() find this source later.
bool RSSoundEngine::attachBufferToSource(int sourceIndex, int soundId) {
    std::lock_guard<std::recursive_mutex> lock(_bufferLoadLock);
    if (!validBufferIndex(soundId) || sourceIndex < 0 || sourceIndex >= _sourceTotal) {
        return false;
    }
    SourceInfo& source = _sourceInfo[sourceIndex];
    const ALuint bufferId = _bufferInfo[static_cast<size_t>(soundId)].bufferId;
    if (isSourcePlaying(source.sourceId)) {
        alSourceStop(source.sourceId);
    }
    alSourcei(source.sourceId, AL_BUFFER, static_cast<ALint>(bufferId));
    recordError();
    if (_lastErrorCode != AL_NO_ERROR) {
        return false;
    }
    source.attachedBufferId = bufferId;
    return true;
}

// The pointer must leave the list before the handle is gone, as the engine's destructor calls each
// one listed. The source then returns to its group's rotation.
void RSSoundEngine::soundSourceDestroyed(RSSoundSource* source) {
    std::erase(_liveSources, source);
    setSourceLocked(source->getSourceIndex(), false);
}

uint32_t RSSoundEngine::getSourceName(int sourceIndex) const {
    return sourceIndex >= 0 && sourceIndex < _sourceTotal ? _sourceInfo[sourceIndex].sourceId : 0;
}

// Takes the source name that playSound() returned, not a sound id. Sources are reused, so an old
// name may by now carry a different sound, and the call then acts on that one.
void RSSoundEngine::stopSound(uint32_t sourceId) {
    if (_functioning) {
        alSourceStop(sourceId);
        recordError();
    }
}

void RSSoundEngine::pauseSound(uint32_t sourceId) {
    if (_functioning) {
        alSourcePause(sourceId);
        recordError();
    }
}

void RSSoundEngine::resumeSound(uint32_t sourceId) {
    if (!_functioning) {
        return;
    }
    ALint state = AL_STOPPED;
    alGetSourcei(sourceId, AL_SOURCE_STATE, &state);
    // Only a paused source is started: alSourcePlay would rewind one that is playing and start a
    // stopped one again.
    if (alGetError() == AL_NO_ERROR && state == AL_PAUSED) {
        alSourcePlay(sourceId);
    }
    recordError();
}

void RSSoundEngine::stopAllSounds() {
    if (!_functioning) {
        return;
    }
    // Covers locked sources too, so sounds played through handles stop as well.
    for (int i = 0; i < _sourceTotal; ++i) {
        alSourceStop(_sourceInfo[i].sourceId);
    }
    recordError();
}

void RSSoundEngine::pauseAllSounds() {
    if (!_functioning) {
        return;
    }
    // Pausing has no effect on a source that is not playing, so finished sounds do not come back
    // with resumeAllSounds().
    for (int i = 0; i < _sourceTotal; ++i) {
        alSourcePause(_sourceInfo[i].sourceId);
    }
    recordError();
}

void RSSoundEngine::resumeAllSounds() {
    if (!_functioning) {
        return;
    }
    // Also resumes sounds that were paused one by one before; no record is kept of who paused
    // them.
    for (int i = 0; i < _sourceTotal; ++i) {
        resumeSound(_sourceInfo[i].sourceId);
    }
}

void RSSoundEngine::stopSourceGroup(int sourceGroupId) {
    if (!_functioning || sourceGroupId < 0 || sourceGroupId >= getSourceGroupTotal()) {
        return;
    }
    for (int status : _sourceGroups[static_cast<size_t>(sourceGroupId)].statuses) {
        // The shift drops the lock bit, so locked sources of the group are stopped too.
        alSourceStop(_sourceInfo[status >> 1].sourceId);
    }
    recordError();
}

// ---- Gain, mute and enable

float RSSoundEngine::getMasterGain() {
    // While muted, the listener's gain is 0, so the remembered gain is the answer.
    if (_mute || !_functioning) {
        return _preMuteGain;
    }
    ALfloat gain = _preMuteGain;
    alGetListenerf(AL_GAIN, &gain);
    return gain;
}

void RSSoundEngine::setMasterGain(float gain) {
    // While muted the gain is only remembered; setMute(false) applies it.
    if (_mute || !_functioning) {
        _preMuteGain = gain;
        return;
    }
    alListenerf(AL_GAIN, gain);
    recordError();
}

void RSSoundEngine::setMute(bool mute) {
    if (mute == _mute) {
        return;
    }
    if (mute) {
        // Read before _mute is set, because getMasterGain() would then return the old remembered
        // value. With a gain of 0.8, muting remembers 0.8 and silences the listener;
        // setMasterGain(0.5) meanwhile changes only the memory, and unmuting applies 0.5.
        _preMuteGain = getMasterGain();
        if (_functioning) {
            alListenerf(AL_GAIN, 0.0f);
            recordError();
        }
        _mute = true;
    } else {
        // Cleared first, or setMasterGain() would just store the gain again and leave the listener
        // silent.
        _mute = false;
        setMasterGain(_preMuteGain);
    }
}

// Turning the engine off stops its sounds and makes playSound() return kSoundMuted. Turning it on
// again does not bring them back.
void RSSoundEngine::setEnabled(bool enabled) {
    _enabled = enabled;
    if (!enabled) {
        stopAllSounds();
    }
}

// ---- Current context

bool RSSoundEngine::isAnyContextCurrent() {
    return alcGetCurrentContext() != nullptr;
}

// No alGetError after it: without a context there is no error state to clear.
void RSSoundEngine::makeNoContextCurrent() {
    alcMakeContextCurrent(nullptr);
}

// Selects the effects' context, not the one for streams, and clears any error left in it.
void RSSoundEngine::makeContextCurrent() {
    if (_context != nullptr) {
        alcMakeContextCurrent(asContext(_context));
        alGetError();
    }
}

// ---- Loopback output

bool RSSoundEngine::renderLoopbackFrames(float* outSamples, int frameCount) {
    // The caller's array must hold two floats per frame, as the device was set up for stereo: 512
    // frames need 1024 floats. Sounds on a loopback device advance only as far as frames are
    // rendered here.
    if (!_loopback || _device == nullptr || frameCount <= 0) {
        return false;
    }
    static auto renderSamples =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (renderSamples == nullptr) {
        return false;
    }
    renderSamples(asDevice(_device), outSamples, frameCount);
    return true;
}

} // namespace Resonar
