// Sound-file decoding into PCM for buffers and for streams. The libsndfile calls are in
// audio/linux/RSSoundFileReader.cpp; files are read whole through the file utilities.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/Data.h"

namespace Resonar {

/// One open sound file, decoded on demand. One thread at a time.
class RSSoundFileReader {
public:
    RSSoundFileReader();
    ~RSSoundFileReader();
    RSSoundFileReader(const RSSoundFileReader&) = delete;
    RSSoundFileReader& operator=(const RSSoundFileReader&) = delete;

    /// Reads the whole file through tessel::FileUtils and opens it for decoding (WAV, OGG/Vorbis, FLAC,
    /// MP3 and whatever else libsndfile reads). False, with an "audio: ..." log line naming the file,
    /// when it cannot be read or is not a sound file; a reader that is open is closed first.
    bool open(const std::string& fullPath);
    void close();
    bool isOpen() const;

    const std::string& getPath() const { return _path; }
    int getChannelCount() const;
    int getSampleRate() const;
    /// Frames as the file's header announces them: compressed formats (MP3 above all) may deliver a few
    /// more or fewer.
    int64_t getFrameCount() const;
    /// 8 or 16 for 8- and 16-bit linear PCM; 0 for every other encoding.
    int getLinearPcmBits() const;

    /// Decodes up to frameCount frames as interleaved signed 16-bit samples in native byte order. The
    /// frames decoded; 0 at the end of the file; -1 (logged) on a decoding error.
    int64_t readFrames16(int16_t* outSamples, int64_t frameCount);

    /// Moves the decoding position to the given frame. False (logged) when the file cannot seek there.
    bool seekToFrame(int64_t frame);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    std::string _path;
};

/// Decodes a whole sound file into PCM an OpenAL buffer takes. Files named "*.wav" (any case) or with no
/// extension must hold 8- or 16-bit linear PCM and come out unchanged in bits (8-bit as unsigned bytes);
/// every other file is decoded to 16-bit. At most 2 channels. False, with a log line, when the file
/// cannot be read or decoded, is of another kind, holds no samples or has more channels; then the outputs
/// are untouched. `*outFormat` is one of the kFormat... values. Any thread, for absolute paths.
bool loadSoundFileAsPcm(const std::string& fullPath, tessel::Data* outPcm, int* outFormat, int* outFrequency);

} // namespace Resonar
