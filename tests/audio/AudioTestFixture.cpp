/*
 * Sets up and tears down the surroundings of an audio test, and makes and measures its sound.
 * SetUp points the resource root at the scratch folder, switches the sound engine to loopback
 * output and hands the music players a scheduler; TearDown takes these away again. A test writes a
 * tone or raw bytes, plays the file, renders frames on demand and checks the samples. Sound moves
 * on through render and the scheduler through runScheduler, so a test decides how much of each
 * happens.
 */
#include "AudioTestFixture.h"

#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "audio/RSAudioPlayer.h"
#include "audio/RSSoundEngine.h"
#include "base/Scheduler.h"
#include "platform/FileUtils.h"
#include "platform/linux/LinuxFileUtils.h"

namespace tessel::test {

void AudioTest::SetUp() {
    TesselTest::SetUp();
    ASSERT_FALSE(_scratch.path().empty());
    _dir = _scratch.path().string() + "/";
    LinuxFileUtils::setResourceRoot(_dir);
    // The old instance is dropped after the root is set, so the one made next is created under the
    // scratch folder.
    FileUtils::destroyInstance();
    ASSERT_NE(FileUtils::getInstance(), nullptr);
    Resonar::RSSoundEngine::setLoopbackOutput(true);
    _scheduler = new Scheduler();
    Resonar::RSAudioPlayer::setScheduler(_scheduler);
}

void AudioTest::TearDown() {
    // The players lose their scheduler before it is released, so none is left pointing at a freed
    // one.
    Resonar::RSAudioPlayer::setScheduler(nullptr);
    _scheduler->release();
    _scheduler = nullptr;
    Resonar::RSSoundEngine::setLoopbackOutput(false);
    Resonar::RSSoundEngine::setOutputDeviceName("");
    FileUtils::destroyInstance();
    LinuxFileUtils::setResourceRoot("");
    TesselTest::TearDown();
}

std::string AudioTest::writeTone(const std::string& name, const Tone& tone) {
    const std::string path = _dir + name;
    SF_INFO info{};
    info.samplerate = tone.rate;
    info.channels = tone.channels;
    info.format = tone.format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    EXPECT_NE(file, nullptr) << "libsndfile cannot write " << path << ": " << sf_strerror(nullptr);
    if (file == nullptr) {
        return path;
    }
    std::vector<float> samples(static_cast<size_t>(tone.frames * tone.channels));
    for (int i = 0; i < tone.frames; ++i) {
        // At 440 Hz and 44100 frames a second a period is about 100 frames, so the default 4410
        // frames hold 44 periods. The same value goes to every channel.
        const double value = tone.amplitude * std::sin(2.0 * M_PI * tone.frequency * i / tone.rate);
        for (int c = 0; c < tone.channels; ++c) {
            samples[static_cast<size_t>(i * tone.channels + c)] = static_cast<float>(value);
        }
    }
    EXPECT_EQ(sf_writef_float(file, samples.data(), tone.frames), tone.frames);
    sf_close(file);
    return path;
}

std::string AudioTest::writeBytes(const std::string& name, const std::string& bytes) {
    const std::string path = _dir + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    EXPECT_TRUE(out.good()) << "cannot write " << path;
    return path;
}

std::vector<float> AudioTest::render(Resonar::RSSoundEngine* engine, int frames) {
    std::vector<float> samples(static_cast<size_t>(frames * 2), 0.0f);
    EXPECT_TRUE(engine->renderLoopbackFrames(samples.data(), frames));
    return samples;
}

float AudioTest::peak(const std::vector<float>& samples) {
    float loudest = 0.0f;
    for (float sample : samples) {
        loudest = std::max(loudest, std::fabs(sample));
    }
    return loudest;
}

int AudioTest::zeroCrossings(const std::vector<float>& samples) {
    int crossings = 0;
    // Samples are interleaved stereo, so steps of 2 stay on the left channel. Zero counts as not
    // negative: left samples 0.1, -0.2, 0.0 give 2 crossings.
    for (size_t i = 2; i < samples.size(); i += 2) {
        if ((samples[i - 2] < 0.0f) != (samples[i] < 0.0f)) {
            ++crossings;
        }
    }
    return crossings;
}

void AudioTest::runScheduler() {
    _scheduler->update(1.0f / 60.0f);
}

} // namespace tessel::test
