// Audio tests: a scratch resource folder for sound files the tests write with libsndfile, a sound engine
// on a loopback device (rendered on demand, so every check is exact in frames), a scheduler for the
// music streams, and the log captured.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/TesselTest.h"

namespace tessel {
class Scheduler;
}

namespace Resonar {
class RSSoundEngine;
}

namespace tessel::test {

class AudioTest : public TesselTest {
protected:
    static constexpr int kRate = 44100;

    struct Tone {
        int format; // SF_FORMAT_... major | subtype
        int channels = 1;
        int frames = kRate / 10;
        double frequency = 440.0;
        double amplitude = 0.5;
        int rate = kRate;
    };

    void SetUp() override;
    void TearDown() override;

    /// Writes a sine tone into the resource folder; the absolute path.
    std::string writeTone(const std::string& name, const Tone& tone);
    /// Writes raw bytes into the resource folder; the absolute path.
    std::string writeBytes(const std::string& name, const std::string& bytes);

    /// Renders frames of the loopback engine (interleaved stereo floats).
    static std::vector<float> render(Resonar::RSSoundEngine* engine, int frames);
    static float peak(const std::vector<float>& samples);
    /// Zero crossings of the left channel.
    static int zeroCrossings(const std::vector<float>& samples);

    /// One frame of the scheduler (1/60 s).
    void runScheduler();

    /// Renders in chunks, running the scheduler after each, until done() or maxFrames; frames rendered.
    template <class Done>
    int renderUntil(Resonar::RSSoundEngine* engine, int maxFrames, Done done, float* outPeak = nullptr);

    TempFolder _scratch{"tessel-audio"};
    std::string _dir; // the scratch resource folder, ending in "/"
    tessel::Scheduler* _scheduler = nullptr;
    LogCapture _log;
};

template <class Done>
int AudioTest::renderUntil(Resonar::RSSoundEngine* engine, int maxFrames, Done done, float* outPeak) {
    constexpr int kChunk = 1024;
    int frames = 0;
    float loudest = 0.0f;
    while (frames < maxFrames && !done()) {
        loudest = std::max(loudest, peak(render(engine, kChunk)));
        frames += kChunk;
        runScheduler();
    }
    if (outPeak != nullptr) {
        *outPeak = loudest;
    }
    return frames;
}

} // namespace tessel::test
