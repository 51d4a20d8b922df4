// Implements: sound-file decoding with libsndfile over a file read whole through the file utilities.
// Not: files larger than memory, more than 2 channels.
#include "audio/RSSoundFileReader.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "audio/RSAudioConfig.h"
#include "base/Log.h"
#include "platform/FileUtils.h"

namespace Resonar {

namespace {

// libsndfile reads the file's bytes through these from memory.
struct MemoryFile {
    // The bytes live as long as this struct; libsndfile gets a pointer to it, so it must stay at
    // one address and outlive the SNDFILE handle.
    tessel::Data data;
    // Byte offset of the next read, kept between 0 and the data size: memorySeek refuses targets
    // outside that range and memoryRead advances only by what it copied.
    sf_count_t position = 0;
};

sf_count_t memoryLength(void* userData) {
    return static_cast<MemoryFile*>(userData)->data.getSize();
}

sf_count_t memorySeek(sf_count_t offset, int whence, void* userData) {
    auto* file = static_cast<MemoryFile*>(userData);
    sf_count_t target = offset;
    if (whence == SEEK_CUR) {
        target += file->position;
    } else if (whence == SEEK_END) {
        target += file->data.getSize();
    }
    // A target equal to the size is allowed and means end of file. A refused seek leaves the
    // position as it was: in 100 bytes, an offset of -10 from SEEK_END lands on 90, while +1
    // returns -1.
    if (target < 0 || target > file->data.getSize()) {
        return -1;
    }
    file->position = target;
    return target;
}

sf_count_t memoryRead(void* destination, sf_count_t count, void* userData) {
    auto* file = static_cast<MemoryFile*>(userData);
    const sf_count_t available = file->data.getSize() - file->position;
    // A request past the end is cut to what is left, so 64 bytes asked at position 90 of 100 give
    // 10, and the next call gives 0, which libsndfile takes as the end. The lower bound keeps a
    // negative count away from the cast to size_t.
    const sf_count_t n = std::max<sf_count_t>(0, std::min(count, available));
    if (n > 0) {
        std::memcpy(destination, file->data.getBytes() + file->position, static_cast<size_t>(n));
        file->position += n;
    }
    return n;
}

// The file is opened with SFM_READ only, so this just fills the write slot of the callback table
// and reports nothing written.
sf_count_t memoryWrite(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t memoryTell(void* userData) {
    return static_cast<MemoryFile*>(userData)->position;
}

// The order is fixed by libsndfile's struct: length, seek, read, write, tell. The table holds no
// state of its own, since each call receives its MemoryFile as userData, so all readers can share
// it.
SF_VIRTUAL_IO s_memoryIo = {memoryLength, memorySeek, memoryRead, memoryWrite, memoryTell};

// Whether the last path component has the extension "wav" in any case, or none at all.
bool readsAsLinearPcm(const std::string& path) {
    // Cutting the directories off first keeps a dot in a folder name from passing for an
    // extension: "v1.2/click" has none and yields true, and "v1.2/Click.WAV" yields true through
    // "wav".
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos) {
        return true;
    }
    std::string extension = name.substr(dot + 1);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == "wav";
}

// Frames decoded per read call while a whole file is loaded.
constexpr int64_t kDecodeChunkFrames = 4096;

} // namespace

// Has no destructor that closes the handle, so whoever drops an Impl with an open sndfile must
// call sf_close first, while the file bytes still exist.
struct RSSoundFileReader::Impl {
    MemoryFile file;
    SNDFILE* sndfile = nullptr;
    // Zeroed because libsndfile wants the format field to be 0 when a file is opened for reading;
    // sf_open_virtual then fills it in.
    SF_INFO info{};
};

RSSoundFileReader::RSSoundFileReader() = default;

RSSoundFileReader::~RSSoundFileReader() {
    close();
}

bool RSSoundFileReader::open(const std::string& fullPath) {
    // Closing first means a failed open leaves the reader closed rather than still on the previous
    // file.
    close();
    tessel::FileUtils* fileUtils = tessel::FileUtils::getInstance();
    tessel::Data data = fileUtils ? fileUtils->getDataFromFile(fullPath) : tessel::Data();
    if (data.isNull()) {
        tessel::log("audio: cannot read sound file '%s'", fullPath.c_str());
        return false;
    }
    // Allocated on the heap before the open because libsndfile keeps the address of impl->file.
    // Moving the unique_ptr into _impl later moves only the pointer, so that address stays valid.
    auto impl = std::make_unique<Impl>();
    impl->file.data = std::move(data);
    impl->sndfile = sf_open_virtual(&s_memoryIo, SFM_READ, &impl->info, &impl->file);
    if (impl->sndfile == nullptr) {
        // There is no handle to ask after a failed open, and sf_strerror(nullptr) gives the reason
        // for that failure.
        tessel::log("audio: '%s' is not a sound file that can be decoded: %s", fullPath.c_str(),
                    sf_strerror(nullptr));
        return false;
    }
    // Later code relies on both being positive: the channel count sizes the sample buffers and the
    // rate is passed on as the frequency.
    if (impl->info.channels <= 0 || impl->info.samplerate <= 0) {
        tessel::log("audio: '%s' announces %d channels at %d Hz", fullPath.c_str(), impl->info.channels,
                    impl->info.samplerate);
        sf_close(impl->sndfile);
        return false;
    }
    _impl = std::move(impl);
    _path = fullPath;
    return true;
}

void RSSoundFileReader::close() {
    // sf_close must run before the reset, which frees the bytes and the MemoryFile that the handle
    // still points to.
    if (_impl && _impl->sndfile) {
        sf_close(_impl->sndfile);
    }
    _impl.reset();
    _path.clear();
}

bool RSSoundFileReader::isOpen() const {
    return _impl != nullptr;
}

int RSSoundFileReader::getChannelCount() const {
    return _impl ? _impl->info.channels : 0;
}

int RSSoundFileReader::getSampleRate() const {
    return _impl ? _impl->info.samplerate : 0;
}

// The length the header announces, not a count of decoded frames; loadSoundFileAsPcm does not rely
// on it.
int64_t RSSoundFileReader::getFrameCount() const {
    return _impl ? _impl->info.frames : 0;
}

int RSSoundFileReader::getLinearPcmBits() const {
    if (!_impl) {
        return 0;
    }
    // The submask isolates the sample encoding from the container type. Every other encoding, such
    // as 24-bit PCM, float or a compressed one, gives 0, the same answer as a closed reader.
    switch (_impl->info.format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
        return 8;
    case SF_FORMAT_PCM_16:
        return 16;
    default:
        return 0;
    }
}

// Samples come out interleaved, so outSamples needs room for frameCount times the channel count.
// Returns the frames decoded, 0 at the end of the file or when nothing is open, and -1 on a
// decoder error, even if some frames were decoded before it.
int64_t RSSoundFileReader::readFrames16(int16_t* outSamples, int64_t frameCount) {
    if (!_impl || frameCount <= 0) {
        return 0;
    }
    const sf_count_t frames = sf_readf_short(_impl->sndfile, outSamples, frameCount);
    if (sf_error(_impl->sndfile) != SF_ERR_NO_ERROR) {
        tessel::log("audio: decoding '%s' failed: %s", _path.c_str(), sf_strerror(_impl->sndfile));
        return -1;
    }
    return frames;
}

bool RSSoundFileReader::seekToFrame(int64_t frame) {
    if (!_impl) {
        return false;
    }
    if (sf_seek(_impl->sndfile, frame, SEEK_SET) < 0) {
        tessel::log("audio: cannot seek '%s' to frame %lld: %s", _path.c_str(), static_cast<long long>(frame),
                    sf_strerror(_impl->sndfile));
        return false;
    }
    return true;
}

// The three outputs are written only after the whole file is decoded, so every false return leaves
// them untouched. The local reader closes itself on each path.
bool loadSoundFileAsPcm(const std::string& fullPath, tessel::Data* outPcm, int* outFormat,
                        int* outFrequency) {
    RSSoundFileReader reader;
    if (!reader.open(fullPath)) {
        return false;
    }
    const int channels = reader.getChannelCount();
    if (channels > 2) {
        tessel::log("audio: '%s' has %d channels; sounds have at most 2", fullPath.c_str(), channels);
        return false;
    }
    // Files with another extension, such as compressed ones, are always delivered as 16-bit. Only
    // names taken as linear PCM can switch this to 8, and they are refused if their encoding is
    // neither.
    int bits = 16;
    if (readsAsLinearPcm(fullPath)) {
        bits = reader.getLinearPcmBits();
        if (bits == 0) {
            tessel::log("audio: '%s' is not 8- or 16-bit linear PCM", fullPath.c_str());
            return false;
        }
    }

    // Decode in chunks rather than trusting the announced length: a corrupt header may claim far more
    // frames than the file holds, and MP3 lengths are approximate.
    std::vector<int16_t> samples;
    std::vector<int16_t> chunk(static_cast<size_t>(kDecodeChunkFrames * channels));
    for (;;) {
        // A file of 5000 frames takes three calls: 4096, then 904, then 0, which ends the loop. In
        // stereo the second call appends 904 * 2 = 1808 samples.
        const int64_t frames = reader.readFrames16(chunk.data(), kDecodeChunkFrames);
        if (frames < 0) {
            return false;
        }
        if (frames == 0) {
            break;
        }
        samples.insert(samples.end(), chunk.begin(), chunk.begin() + frames * channels);
    }
    if (samples.empty()) {
        tessel::log("audio: '%s' holds no samples", fullPath.c_str());
        return false;
    }

    tessel::Data pcm;
    if (bits == 8) {
        // OpenAL's 8-bit formats are unsigned; libsndfile hands 8-bit samples over scaled to 16 bits.
        std::vector<unsigned char> bytes(samples.size());
        for (size_t i = 0; i < samples.size(); ++i) {
            // The shift drops the low byte and 128 moves the signed range to 0..255: -32768
            // becomes -128 and then 0, silence at 0 becomes 128, and 32767 becomes 127 and then
            // 255.
            bytes[i] = static_cast<unsigned char>((samples[i] >> 8) + 128);
        }
        pcm.copy(bytes.data(), static_cast<int64_t>(bytes.size()));
        *outFormat = channels > 1 ? kFormatStereo8 : kFormatMono8;
    } else {
        pcm.copy(reinterpret_cast<const unsigned char*>(samples.data()),
                 static_cast<int64_t>(samples.size() * sizeof(int16_t)));
        *outFormat = channels > 1 ? kFormatStereo16 : kFormatMono16;
    }
    *outFrequency = reader.getSampleRate();
    *outPcm = std::move(pcm);
    return true;
}

} // namespace Resonar
