// The game's start, each beside its floor, measured in pairs within one process (the two alternate in
// every round, so that a busy shared machine weighs on both alike):
//  - Process: the game program run headless for one frame (process start to the start scene's first
//    frame and exit) beside the same shell showing a plain scene (PlainShell.cpp).
//  - Loading: the loading scene's frames, unthrottled, from its first to the main menu, beside the same
//    loads in one plain loop on the main thread, over a save that a launch has granted its starter goods
//    (so its equipped skills' sheets are loaded, as in the game).
//  - A loading frame: one frame of the loading scene with its steps held, beside one frame of a plain
//    scene that draws a single 10 x 10 colour layer (the least a frame that draws anything costs on the
//    software renderer: the whole 640 x 960 surface is cleared and stored).
// Counters: the median round of each side in milliseconds and their ratio; for the loading, the frames,
// those that only waited for a texture, those whose texture came after the scene's step had passed, and
// the draw calls of a frame. Run pinned: taskset -c 7.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "2d/Layer.h"
#include "2d/Scene.h"
#include "2d/SpriteFrameCache.h"
#include "app/StarterGoods.h"
#include "audio/SimpleAudioEngine.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "base/TextJoin.h"
#include "base/ZipUtils.h"
#include "data/ParamMgr.h"
#include "data/PlistCache.h"
#include "data/SkillEquipMgr.h"
#include "data/UserData.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "figures/DisplayPool.h"
#include "ground/GameKeys.h"
#include "ground/GameSingleton.h"
#include "math/Rect.h"
#include "platform/FileUtils.h"
#include "platform/GLSurfaceHost.h"
#include "platform/Image.h"
#include "platform/ios/GLViewImpl.h"
#include "platform/ios/TSEAGLView.h"
#include "platform/linux/LinuxFileUtils.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "scenes/GameFlow.h"
#include "scenes/LoadingScene.h"
#include "storage/QxLocalStorage.h"
#include "widgets/SoundsMgr.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0.0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Medians of the rounds, which a busy shared machine disturbs less than means, and their ratio.
void report(benchmark::State& state, const char* name, const std::vector<double>& measured,
            const std::vector<double>& floors) {
    const double m = median(measured);
    const double f = median(floors);
    state.counters[name] = m;
    state.counters["floor_ms"] = f;
    state.counters["ratio"] = f > 0 ? m / f : 0.0;
}

std::string benchFolder(const char* name) {
    const std::string path = std::string(GAME_BENCH_DIR) + "/" + name + "/";
    std::filesystem::create_directories(path);
    return path;
}

// Runs the program to its end: its wall time in milliseconds, or a negative value when it failed.
double runProgram(const std::vector<std::string>& arguments, const std::string& writable) {
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv;
    for (std::string& argument : copies) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> environment = {tessel::joinText("TESSEL_WRITABLE_PATH=", writable),
                                            "SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null"};
    for (char** entry = environ; *entry; ++entry) {
        environment.emplace_back(*entry);
    }
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const double elapsed = millisecondsSince(start);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? elapsed : -1;
}

void BM_ProcessStartToTheStartScenesFirstFrame(benchmark::State& state) {
    const std::string writable = benchFolder("startup-writable");
    const std::vector<std::string> game = {GAME_PROGRAM, "--headless", "--frames", "1"};
    const std::vector<std::string> plain = {PLAIN_SHELL_PROGRAM};
    // The first launch grants the starter goods; the rounds measure the launches after it.
    if (runProgram(game, writable) < 0 || runProgram(plain, writable) < 0) {
        state.SkipWithError("a program failed");
        return;
    }
    std::vector<double> games;
    std::vector<double> floors;
    for (auto _ : state) {
        const double g = runProgram(game, writable);
        const double f = runProgram(plain, writable);
        if (g < 0 || f < 0) {
            state.SkipWithError("a program failed");
            return;
        }
        games.push_back(g);
        floors.push_back(f);
    }
    report(state, "game_ms", games, floors);
}
BENCHMARK(BM_ProcessStartToTheStartScenesFirstFrame)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The director over a headless 640 x 960 surface, made once.
void installView() {
    static bool s_done = false;
    if (s_done) {
        return;
    }
    s_done = true;
    std::unique_ptr<tessel::TSEAGLView> surface = tessel::TSEAGLView::viewWithFrame(
        tessel::createGLSurfaceHost("egl-headless"), tessel::Rect(0, 0, 640, 960),
        tessel::TSEAGLView::kEAGLColorFormatRGBA8, 0x88F0);
    tessel::GLViewImpl* view = tessel::GLViewImpl::createWithEAGLView(std::move(surface));
    tessel::Director* director = tessel::Director::getInstance();
    director->setOpenGLView(view);
    view->setDesignResolutionSize(640, 960, tessel::ResolutionPolicy::FIXED_WIDTH);
    for (int part = 0; part < 4; ++part) {
        tessel::ZipUtils::setArchiveKeyPart(part, game_keys::kArchiveKeyParts[part]);
    }
    // The launch's texture settings, so that the textures are made as the game makes them.
    tessel::Image::setPVRImagesHavePremultipliedAlpha(true);
    tessel::Texture2D::setDefaultAlphaPixelFormat(tessel::PixelFormat::AUTO);
    tessel::LinuxFileUtils::setResourceRoot(BUNDLE_DIR);
    tessel::FileUtils::destroyInstance();
    tessel::FileUtils::getInstance()->setWritablePath(benchFolder("loading-writable"));
    // The save of a launched game: its equipped skills decide the skill sheets the loading adds.
    StarterGoods::grantAtLaunch(*UserData::getInstance());
    director->replaceScene(tessel::Scene::create());
    director->mainLoop();
}

// Everything a run of the loading scene leaves in the caches and managers, so that each round loads
// from the files again.
void forgetLoads() {
    tessel::Director* director = tessel::Director::getInstance();
    director->replaceScene(tessel::Scene::create());
    director->mainLoop();
    tessel::SpriteFrameCache::getInstance()->removeSpriteFrames();
    director->getTextureCache()->removeAllTextures();
    mosaic::ArmatureDataManager* armatures = mosaic::ArmatureDataManager::getInstance();
    for (const char* file :
         {"monsters/fire/fire", "monsters/snake/snake", "monsters/black_luopo/black_luopo",
          "monsters/tree_01/tree_01", "monsters/dragon01/dragon01", "items/special_icon/special_icon",
          "items/crush_icon/crush_icon", "roles/zhuangbei/zhuangbei"}) {
        armatures->removeArmatureFileInfo(std::string(file) + ".ExportJson");
    }
    GameSingletons::resetAll();
    ParamMgr::destroyInstance();
    UserData::destroyInstance();
    qxLocalStorageFree();
    PlistCache::getInstance()->clear();
    SoundsMgr::destroyInstance();
    Resonar::SimpleAudioEngine::end();
}

// What one run of the loading scene took besides its time.
struct LoadingRun {
    int frames = 0;
    // Frames that began and ended with the same texture load outstanding: they only drew.
    int waitingFrames = 0;
    // Frames whose texture arrived after the scene's step had passed, so that no step began in them.
    int lateAnswerFrames = 0;
    int resources = 0;
    uint64_t drawCalls = 0;
};

LoadingScene* loadingLayerOf(tessel::Scene* scene) {
    for (tessel::Node* child : scene->getChildren()) {
        if (auto* layer = dynamic_cast<LoadingScene*>(child)) {
            return layer;
        }
    }
    return nullptr;
}

// The game's flow at the loading's end: an empty scene in place of the main menu, marking the run done.
class DoneFlow : public GameFlow {
public:
    tessel::Scene* createMainMenuScene() override {
        done = true;
        return tessel::Scene::create();
    }
    bool done = false;
};

double runLoadingScene(LoadingRun* outRun) {
    tessel::Director* director = tessel::Director::getInstance();
    DoneFlow flow;
    GameFlow::set(&flow);
    const bool& done = flow.done;
    tessel::Scene* scene = LoadingScene::createScene();
    LoadingScene* layer = scene ? loadingLayerOf(scene) : nullptr;
    if (!layer) {
        return -1;
    }
    // Held past the switch to the menu, which frees the scene, so that the counters stay readable.
    layer->retain();
    director->replaceScene(scene);
    director->mainLoop(); // the scene starts; its first frame is the next
    LoadingRun run;
    const Clock::time_point start = Clock::now();
    for (; !done && run.frames < 100000; ++run.frames) {
        const int step = layer->getStepCounter();
        const bool outstanding = layer->isBusy();
        director->mainLoop();
        if (outstanding && !done) {
            const bool answered = layer->getStepCounter() != step;
            run.waitingFrames += !answered ? 1 : 0;
            run.lateAnswerFrames +=
                answered && !layer->isBusy() && layer->getStepCounter() == step + 1 ? 1 : 0;
        }
        run.drawCalls += director->getRenderer()->getDrawnBatches();
    }
    const double elapsed = millisecondsSince(start);
    run.resources = int(layer->getResources().size());
    layer->release();
    *outRun = run;
    return done ? elapsed : -1;
}

double runPlainLoads() {
    const Clock::time_point start = Clock::now();
    UserData::getInstance();
    ParamMgr* params = ParamMgr::getInstance();
    for (const ParamMgr::Loader& loader : ParamMgr::loaders()) {
        (params->*loader.run)();
    }
    std::vector<_LoadResInfo> list = LoadingScene::preloadTable();
    tessel::FileUtils* files = tessel::FileUtils::getInstance();
    for (int role = 0; role < 4; ++role) {
        for (int group = 0; group < (role == 1 ? 3 : 2); ++group) {
            const int skill = SkillEquipMgr::getInstance()->getEquippedSkillOfGroup(role, group);
            const SkillParam* record = skill == -1 ? nullptr : params->findSkill(skill);
            for (int i = 0; record && !record->skillAct.empty(); ++i) {
                const std::string stem =
                    tessel::joinText("skills/", record->skillAct, "/", record->skillAct, i);
                if (!files->isFileExist(stem + ".plist")) {
                    break;
                }
                list.push_back({3, stem, ""});
            }
        }
    }
    for (const char* prefix :
         {"items/crush_effect/crush_effect", "items/create/create", "items/crush_icon/crush_icon"}) {
        for (int i = 0; files->isFileExist(prefix + std::to_string(i) + ".plist"); ++i) {
            list.push_back({3, prefix + std::to_string(i), ""});
        }
    }
    tessel::TextureCache* textures = tessel::Director::getInstance()->getTextureCache();
    for (const _LoadResInfo& entry : list) {
        const std::string path = entry.type == 2   ? entry.name + ".png"
                                 : entry.type == 3 ? entry.name + ".pvr.ccz"
                                                   : entry.name;
        if (textures->addImage(path) && entry.type >= 2) {
            tessel::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(entry.name + ".plist");
        }
    }
    DisplayPool::getInstance()->prefill(11, UserData::getInstance()->current().guide != 0 ? 4 : 56);
    DisplayPool::getInstance()->prefill(6, 62);
    PlistCache::getInstance()->load("items/crush_effect/xingxing_02/xingxing_02.plist", "crush_1");
    for (const std::string& sound : LoadingScene::soundTable()) {
        preloadEffectFile(sound.c_str());
    }
    mosaic::ArmatureDataManager::getInstance()->addArmatureFileInfo(LoadingScene::kEquipArmature);
    return millisecondsSince(start);
}

void BM_LoadingSceneToTheMainMenu(benchmark::State& state) {
    installView();
    std::vector<double> scenes;
    std::vector<double> floors;
    LoadingRun totals;
    for (auto _ : state) {
        forgetLoads();
        LoadingRun run;
        const double scene = runLoadingScene(&run);
        totals.frames += run.frames;
        totals.waitingFrames += run.waitingFrames;
        totals.lateAnswerFrames += run.lateAnswerFrames;
        totals.drawCalls += run.drawCalls;
        totals.resources = run.resources;
        forgetLoads();
        const double floor = runPlainLoads();
        tessel::PoolManager::getInstance()->getCurrentPool()->clear();
        if (scene < 0) {
            state.SkipWithError("the loading scene did not reach the main menu");
            return;
        }
        scenes.push_back(scene);
        floors.push_back(floor);
    }
    forgetLoads();
    const double rounds = double(state.iterations());
    state.counters["frames"] = totals.frames / rounds;
    state.counters["waiting_frames"] = totals.waitingFrames / rounds;
    state.counters["late_answer_frames"] = totals.lateAnswerFrames / rounds;
    state.counters["resources"] = totals.resources;
    state.counters["draws_per_frame"] = totals.frames > 0 ? double(totals.drawCalls) / totals.frames : 0.0;
    report(state, "scene_ms", scenes, floors);
}
BENCHMARK(BM_LoadingSceneToTheMainMenu)->Iterations(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// The mean of `count` frames of the running scene, each finished (glFinish) before the next, so that
// each frame's whole drawing is counted in it.
double finishedFrames(int count) {
    tessel::Director* director = tessel::Director::getInstance();
    director->mainLoop();
    glFinish();
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < count; ++i) {
        director->mainLoop();
        glFinish();
    }
    return millisecondsSince(start) / count;
}

void BM_ALoadingFrame(benchmark::State& state) {
    installView();
    tessel::Director* director = tessel::Director::getInstance();
    forgetLoads();
    tessel::Scene* loading = LoadingScene::createScene();
    LoadingScene* layer = loading ? loadingLayerOf(loading) : nullptr;
    if (!layer) {
        state.SkipWithError("no loading scene");
        return;
    }
    // Its label, monster and tip as they show; no loading step runs.
    layer->unscheduleUpdate();
    loading->retain();
    tessel::Scene* plain = tessel::Scene::create();
    plain->addChild(tessel::LayerColor::createWithColorSize(tessel::ColorRGBA(200, 40, 40, 255), 10, 10));
    plain->retain();
    constexpr int kFrames = 60;
    std::vector<double> scenes;
    std::vector<double> floors;
    uint64_t draws = 0;
    for (auto _ : state) {
        director->replaceScene(loading);
        scenes.push_back(finishedFrames(kFrames));
        draws = director->getRenderer()->getDrawnBatches();
        director->replaceScene(plain);
        floors.push_back(finishedFrames(kFrames));
    }
    director->replaceScene(tessel::Scene::create());
    director->mainLoop();
    loading->release();
    plain->release();
    forgetLoads();
    state.counters["draws_per_frame"] = double(draws);
    report(state, "frame_ms", scenes, floors);
}
BENCHMARK(BM_ALoadingFrame)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
