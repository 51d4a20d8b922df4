// The main thread's cost of loading textures: 100 PNG files of 256 x 256 requested asynchronously and
// answered frame by frame (scheduler update, the pump's uploads and callbacks, then glFinish so the GL
// work is paid inside the frame), beside the same files loaded synchronously (decode and upload on the
// main thread) and the floor of uploading one already decoded image. The files are written to a
// scratch folder at start-up. Between frames the main thread sleeps 1 ms, standing in for the rest of
// the frame, while the loader thread decodes; only the frames' own work is timed.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "TextureTestSupport.h"
#include "base/AutoreleasePool.h"
#include "base/Configuration.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "base/Scheduler.h"
#include "platform/Image.h"
#include "platform/linux/EglContext.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace {

using namespace tessel;
using Clock = std::chrono::steady_clock;

constexpr int kSide = 256;
constexpr int kMaxFiles = 100;

struct Fixture {
    test::ScratchFolder folder{"texture-bench"};
    std::vector<std::string> paths;
};

// The context, the programs and the image files, made once for the whole run.
Fixture* setUp() {
    static Fixture* fixture = []() -> Fixture* {
        static EglContext context;
        if (!context.initHeadless(64, 64)) {
            return nullptr;
        }
        Director::getInstance();
        Configuration::getInstance()->gatherGPUInfo();
        GLProgramCache::getInstance();
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::AUTO);
        auto* made = new Fixture();
        for (int i = 0; i < kMaxFiles; ++i) {
            // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on the inlined operator+ chain.
            std::string name = "t";
            name += std::to_string(i);
            name += ".png";
            made->paths.push_back(made->folder.file(name));
            if (!test::writePngFile(made->paths.back(), kSide, kSide, test::makeGradientRgba(kSide, kSide, i),
                                    true)) {
                return nullptr;
            }
        }
        return made;
    }();
    return fixture;
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_TextureCache_AsyncLoadFrames(benchmark::State& state) {
    Fixture* fixture = setUp();
    if (fixture == nullptr) {
        state.SkipWithError("no headless GL context or no scratch files");
        return;
    }
    const int files = static_cast<int>(state.range(0));
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    auto* cache = new TextureCache();
    double frames = 0;
    double worstFrameSeconds = 0;
    double mainSeconds = 0;
    for (auto _ : state) {
        int answered = 0;
        double batchSeconds = 0;
        const Clock::time_point requestStart = Clock::now();
        for (int i = 0; i < files; ++i) {
            cache->addImageAsync(fixture->paths[size_t(i)], [&answered](Texture2D* texture) {
                benchmark::DoNotOptimize(texture);
                ++answered;
            });
        }
        batchSeconds += secondsSince(requestStart);
        while (answered < files) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const Clock::time_point frameStart = Clock::now();
            scheduler->update(1.0f / 60.0f);
            glFinish();
            const double frameSeconds = secondsSince(frameStart);
            batchSeconds += frameSeconds;
            worstFrameSeconds = std::max(worstFrameSeconds, frameSeconds);
            ++frames;
        }
        state.SetIterationTime(batchSeconds);
        mainSeconds += batchSeconds;
        state.PauseTiming();
        cache->removeAllTextures();
        PoolManager::getInstance()->getCurrentPool()->clear();
        state.ResumeTiming();
    }
    cache->release();
    state.SetItemsProcessed(state.iterations() * files);
    state.counters["frames_per_batch"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    state.counters["main_ms_per_frame"] = frames > 0 ? mainSeconds * 1000.0 / frames : 0.0;
    state.counters["worst_frame_ms"] = worstFrameSeconds * 1000.0;
}
BENCHMARK(BM_TextureCache_AsyncLoadFrames)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same files decoded and uploaded on the main thread: what the asynchronous path takes off it.
void BM_TextureCache_SyncLoad(benchmark::State& state) {
    Fixture* fixture = setUp();
    if (fixture == nullptr) {
        state.SkipWithError("no headless GL context or no scratch files");
        return;
    }
    const int files = static_cast<int>(state.range(0));
    auto* cache = new TextureCache();
    for (auto _ : state) {
        for (int i = 0; i < files; ++i) {
            benchmark::DoNotOptimize(cache->addImage(fixture->paths[size_t(i)]));
        }
        glFinish();
        state.PauseTiming();
        cache->removeAllTextures();
        state.ResumeTiming();
    }
    cache->release();
    state.SetItemsProcessed(state.iterations() * files);
}
BENCHMARK(BM_TextureCache_SyncLoad)->Arg(100)->Unit(benchmark::kMillisecond);

// The floor of one frame's work per texture: uploading an image that is already decoded.
void BM_Texture2D_UploadDecodedFloor(benchmark::State& state) {
    Fixture* fixture = setUp();
    if (fixture == nullptr) {
        state.SkipWithError("no headless GL context or no scratch files");
        return;
    }
    auto* image = new Image();
    if (!image->initWithImageFile(fixture->paths[0])) {
        image->release();
        state.SkipWithError("the first file did not decode");
        return;
    }
    for (auto _ : state) {
        Texture2D texture;
        benchmark::DoNotOptimize(texture.initWithImage(image));
        glFinish();
    }
    image->release();
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * int64_t(kSide) * kSide * 4);
}
BENCHMARK(BM_Texture2D_UploadDecodedFloor)->Unit(benchmark::kMicrosecond);

} // namespace
