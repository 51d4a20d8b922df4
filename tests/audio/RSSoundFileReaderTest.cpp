/*
 * Decodes small sound files into PCM and checks what comes back. The tests first write tones or
 * raw bytes to files, then either call loadSoundFileAsPcm, which gives the whole content with its
 * buffer format and rate, or use the reader directly to read frames and seek. 8-bit and 16-bit WAV
 * data keeps its width, while the FLAC, Vorbis and AIFF files come out as 16-bit. A refused file
 * leaves the outputs alone and logs one line.
 */
#include "audio/RSSoundFileReader.h"

#include <sndfile.h>

#include "AudioTestFixture.h"
#include "audio/RSAudioConfig.h"

namespace tessel::test {
namespace {

using Resonar::loadSoundFileAsPcm;

class SoundFileDecoding : public AudioTest {};

TEST_F(SoundFileDecoding, GivesPcmInTheBitsAndChannelsOfTheFile) {
    struct Row {
        const char* name;
        Tone tone;
        int format;
        int bytesPerFrame;
        bool exactLength;
    };
    // Neither an upper-case extension nor a missing one keeps a WAV file from being decoded.
    // Vorbis is lossy and its decoded length is not held to the exact frame count, so mono.ogg is
    // compared within 10 percent.
    const Row rows[] = {
        {"mono16.wav", {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1}, Resonar::kFormatMono16, 2, true},
        {"stereo16.wav", {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2}, Resonar::kFormatStereo16, 4, true},
        {"mono8.wav", {SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1}, Resonar::kFormatMono8, 1, true},
        {"stereo8.WAV", {SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 2}, Resonar::kFormatStereo8, 2, true},
        {"noextension", {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1}, Resonar::kFormatMono16, 2, true},
        // Compressed and other files come out 16-bit whatever they hold.
        {"stereo24.flac", {SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 2}, Resonar::kFormatStereo16, 4, true},
        {"mono.ogg", {SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1}, Resonar::kFormatMono16, 2, false},
        {"float.aiff", {SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 1}, Resonar::kFormatMono16, 2, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = writeTone(row.name, row.tone);
        Data pcm;
        int format = 0;
        int frequency = 0;
        ASSERT_TRUE(loadSoundFileAsPcm(path, &pcm, &format, &frequency));
        EXPECT_EQ(format, row.format);
        EXPECT_EQ(frequency, kRate);
        // A frame holds one sample for each channel, so 1000 frames of 16-bit stereo would make
        // 4000 bytes.
        const int64_t expectedBytes = static_cast<int64_t>(row.tone.frames) * row.bytesPerFrame;
        if (row.exactLength) {
            EXPECT_EQ(pcm.getSize(), expectedBytes);
        } else {
            EXPECT_NEAR(static_cast<double>(pcm.getSize()), static_cast<double>(expectedBytes),
                        expectedBytes * 0.1);
        }
    }
}

TEST_F(SoundFileDecoding, KeepsEightBitSamplesUnsignedAroundTheMiddle) {
    const std::string path = writeTone("quiet.wav", {SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1});
    Data pcm;
    int format = 0;
    int frequency = 0;
    ASSERT_TRUE(loadSoundFileAsPcm(path, &pcm, &format, &frequency));
    // Starting at the opposite extremes makes an empty result fail both checks. Signed samples
    // would fail too: -1 read as a byte is 255 and 0 stays 0, so the range would span nearly 0 to
    // 255.
    int lowest = 255;
    int highest = 0;
    for (int64_t i = 0; i < pcm.getSize(); ++i) {
        lowest = std::min<int>(lowest, pcm.getBytes()[i]);
        highest = std::max<int>(highest, pcm.getBytes()[i]);
    }
    // Amplitude 0.5 around 128: about 64..192.
    EXPECT_NEAR(lowest, 64, 2);
    EXPECT_NEAR(highest, 192, 2);
}

TEST_F(SoundFileDecoding, RefusesWhatABufferCannotTakeWithALogLine) {
    struct Row {
        const char* name;
        std::string path;
        const char* logText;
    };
    // An empty file is reported as unreadable, like a missing one, while bytes of no known kind
    // are not a sound file. The length 13 is passed because the text has a zero byte after OggS,
    // where a plain C string would end.
    const Row rows[] = {
        {"missing", _dir + "missing.wav", "cannot read sound file"},
        {"garbage wav", writeBytes("garbage.wav", std::string(2000, 'x')), "is not a sound file"},
        {"truncated ogg", writeBytes("truncated.ogg", std::string("OggS\0\2garbage", 13)),
         "is not a sound file"},
        {"empty", writeBytes("empty.wav", ""), "cannot read sound file"},
        {"float wav", writeTone("float.wav", {SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1}),
         "not 8- or 16-bit linear PCM"},
        {"three channels", writeTone("surround.flac", {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 3}),
         "has 3 channels"},
        {"no samples", writeTone("silent.wav", {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 0}), "holds no samples"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Data pcm;
        // -7 can't be a real result, so finding it afterwards shows that a refusal does not write
        // to the outputs.
        int format = -7;
        int frequency = -7;
        EXPECT_FALSE(loadSoundFileAsPcm(row.path, &pcm, &format, &frequency));
        EXPECT_TRUE(pcm.isNull());
        EXPECT_EQ(format, -7);
        EXPECT_EQ(frequency, -7);
        // Taking the lines empties the log, so each row sees only its own.
        const std::vector<std::string> lines = _log.takeLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(row.logText), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(row.path), std::string::npos) << lines[0];
    }
}

TEST_F(SoundFileDecoding, ReaderSeeksBackForAnotherPass) {
    const std::string path = writeTone("loop.wav", {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 1000});
    Resonar::RSSoundFileReader reader;
    ASSERT_TRUE(reader.open(path));
    EXPECT_EQ(reader.getChannelCount(), 2);
    EXPECT_EQ(reader.getLinearPcmBits(), 16);
    // readFrames16 counts frames, not samples: 1000 stereo frames fill 2000 values.
    std::vector<int16_t> first(2000);
    std::vector<int16_t> again(2000);
    EXPECT_EQ(reader.readFrames16(first.data(), 1000), 1000);
    EXPECT_EQ(reader.readFrames16(first.data(), 1000), 0);
    ASSERT_TRUE(reader.seekToFrame(0));
    EXPECT_EQ(reader.readFrames16(again.data(), 1000), 1000);
    // Fills first anew, so the comparison is between two passes that each began with a seek.
    reader.seekToFrame(0);
    reader.readFrames16(first.data(), 1000);
    EXPECT_EQ(first, again);
}

} // namespace
} // namespace tessel::test
