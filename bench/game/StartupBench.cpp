// The game's start, each beside its floor, measured in pairs within one process (the two alternate in
// every round, so that a busy shared machine weighs on both alike):
//  - Process: the game program run headless for one frame (process start to the start scene's first
//    frame and exit) beside the same shell showing a plain scene (PlainShell.cpp).
//  - Loading: the loading scene's frames, unthrottled, from its first to the main menu, beside the same
//    loads in one plain loop on the main thread.
// Counters: the median round of each side in milliseconds and their ratio. Run pinned: taskset -c 7.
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

#include "2d/Scene.h"
#include "2d/SpriteFrameCache.h"
#include "audio/SimpleAudioEngine.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "base/ZipUtils.h"
#include "data/ParamMgr.h"
#include "data/PlistCache.h"
#include "data/SkillEquipMgr.h"
#include "data/UserData.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "fight/DisplayPool.h"
#include "ground/GameKeys.h"
#include "ground/GameSingleton.h"
#include "math/Rect.h"
#include "platform/FileUtils.h"
#include "platform/GLSurfaceHost.h"
#include "platform/ios/GLViewImpl.h"
#include "platform/ios/TSEAGLView.h"
#include "platform/linux/LinuxFileUtils.h"
#include "renderer/TextureCache.h"
#include "scenes/GameHooks.h"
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
    std::vector<std::string> environment = {"TESSEL_WRITABLE_PATH=" + writable, "SDL_VIDEODRIVER=offscreen",
                                            "ALSOFT_DRIVERS=null"};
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
    tessel::LinuxFileUtils::setResourceRoot(BUNDLE_DIR);
    tessel::FileUtils::destroyInstance();
    tessel::FileUtils::getInstance()->setWritablePath(benchFolder("loading-writable"));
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

double runLoadingScene(int* outFrames) {
    tessel::Director* director = tessel::Director::getInstance();
    bool done = false;
    GameHooks::get().createMainMenuScene = [&done] {
        done = true;
        return tessel::Scene::create();
    };
    director->replaceScene(LoadingScene::createScene());
    director->mainLoop(); // the scene starts; its first frame is the next
    const Clock::time_point start = Clock::now();
    int frames = 0;
    for (; !done && frames < 100000; ++frames) {
        director->mainLoop();
    }
    *outFrames = frames;
    return done ? millisecondsSince(start) : -1;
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
                    "skills/" + record->skillAct + "/" + record->skillAct + std::to_string(i);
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
    double framesTotal = 0;
    for (auto _ : state) {
        forgetLoads();
        int frames = 0;
        const double scene = runLoadingScene(&frames);
        framesTotal += frames;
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
    state.counters["frames"] = framesTotal / double(state.iterations());
    report(state, "scene_ms", scenes, floors);
}
BENCHMARK(BM_LoadingSceneToTheMainMenu)->Iterations(8)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
