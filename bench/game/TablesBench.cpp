// Every table loader over a generated set of the bundle's size (81 stages, 100 monsters, 60 skills, 50
// weapons and 50 parts, 5 x 50 levels, 20 shop items), deciphered, checked and turned into records,
// beside the floor: the same files read, deciphered and parsed into rapidjson documents, nothing else.
// Also the same loaders run again on a live manager, each loader alone (the loading scene runs one per
// frame) and a copy of a cached particle list.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <filesystem>
#include <map>
#include <string>

#include "base/Data.h"
#include "base/TextJoin.h"
#include "data/DataFileCipher.h"
#include "data/ParamMgr.h"
#include "data/PlistCache.h"
#include "data/TableSet.h"
#include "data/UserData.h"
#include "platform/FileUtils.h"
#include "platform/linux/LinuxFileUtils.h"

namespace {

const std::map<std::string, std::string>& tables() {
    static const std::map<std::string, std::string> t = table_test::makeTables({81, 100, 60, 50, 50, 50, 20});
    return t;
}

void setUpBundle() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    const std::string root = std::string(GAME_BENCH_DIR) + "/tables/";
    std::filesystem::create_directories(root + "writable");
    table_test::writeTables(root, tables());
    std::string particle = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>";
    for (int i = 0; i < 40; ++i) {
        particle += tessel::joinText("<key>key", i, "</key><real>", i * 0.5, "</real>");
    }
    table_test::writeFile(root + "particle.plist", particle + "</dict></plist>");
    tessel::LinuxFileUtils::setResourceRoot(root);
    tessel::FileUtils::destroyInstance();
    tessel::FileUtils::getInstance()->setWritablePath(root + "writable/");
    UserData::getInstance();
}

void BM_Tables_LoadAll(benchmark::State& state) {
    setUpBundle();
    for (auto _ : state) {
        ParamMgr::destroyInstance();
        const bool ok = ParamMgr::getInstance()->loadAll();
        benchmark::DoNotOptimize(ok);
        if (!ok) {
            state.SkipWithError("a table was refused");
            break;
        }
    }
}
BENCHMARK(BM_Tables_LoadAll)->Unit(benchmark::kMillisecond);

// The same loaders run again on the live manager, as the game does (it never destroys it): its reused
// buffers are already grown, and each table's new records replace the old.
void BM_Tables_ReloadAll(benchmark::State& state) {
    setUpBundle();
    ParamMgr::destroyInstance();
    ParamMgr* params = ParamMgr::getInstance();
    params->loadAll();
    for (auto _ : state) {
        const bool ok = params->loadAll();
        benchmark::DoNotOptimize(ok);
        if (!ok) {
            state.SkipWithError("a table was refused");
            break;
        }
    }
}
BENCHMARK(BM_Tables_ReloadAll)->Unit(benchmark::kMillisecond);

// The floor: the same bytes read, deciphered where enciphered and parsed, with no checks or records.
void BM_TablesFloor_ParseOnly(benchmark::State& state) {
    setUpBundle();
    for (auto _ : state) {
        for (const auto& entry : tables()) {
            // The store box pages are read by the store screen, not while loading.
            if (entry.first.rfind("json/storebox_config_", 0) == 0) {
                continue;
            }
            tessel::Data data = tessel::FileUtils::getInstance()->getDataFromFile(entry.first);
            if (entry.first.rfind("jsonb/", 0) == 0) {
                decipherDataFile(data);
            }
            rapidjson::Document document;
            document.Parse(reinterpret_cast<const char*>(data.getBytes()),
                           static_cast<size_t>(data.getSize()));
            benchmark::DoNotOptimize(document.IsObject());
        }
    }
}
BENCHMARK(BM_TablesFloor_ParseOnly)->Unit(benchmark::kMillisecond);

void BM_Tables_OneLoader(benchmark::State& state) {
    setUpBundle();
    ParamMgr::destroyInstance();
    ParamMgr* params = ParamMgr::getInstance();
    params->loadAll();
    const ParamMgr::Loader& loader = ParamMgr::loaders()[static_cast<size_t>(state.range(0))];
    state.SetLabel(loader.name);
    for (auto _ : state) {
        benchmark::DoNotOptimize((params->*loader.run)());
    }
}
BENCHMARK(BM_Tables_OneLoader)->DenseRange(0, 18)->Unit(benchmark::kMicrosecond);

void BM_PlistCache_GetParticle(benchmark::State& state) {
    setUpBundle();
    PlistCache::getInstance()->load("particle.plist", "crush_1");
    for (auto _ : state) {
        tessel::ValueMap copy = PlistCache::getInstance()->get("crush_1");
        benchmark::DoNotOptimize(copy.size());
    }
}
BENCHMARK(BM_PlistCache_GetParticle);

} // namespace
