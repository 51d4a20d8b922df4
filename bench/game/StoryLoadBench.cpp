// The three parts of the bundle's longest story read into command objects the way the story manager
// reads them (every member checked, each command a counted object with its done hook); beside the floor:
// the same file read and parsed by the same JSON parser and each command's fields copied into a plain
// record, trusting the file's shape.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "base/AutoreleasePool.h"
#include "level/CommandMgr.h"
#include "platform/FileUtils.h"
#include "platform/linux/LinuxFileUtils.h"

namespace {

constexpr int kStory = 30;

void pointAtBundle() {
    static bool done = false;
    if (!done) {
        tessel::LinuxFileUtils::setResourceRoot(TESSEL_BUNDLE_DIR);
        tessel::FileUtils::destroyInstance();
        tessel::FileUtils::getInstance()->setSearchPaths({TESSEL_BUNDLE_DIR});
        done = true;
    }
}

void BM_StoryLoad_ThreeParts(benchmark::State& state) {
    pointAtBundle();
    tessel::AutoreleasePool pool("story bench");
    CommandMgr parts[CommandMgr::kPartCount];
    size_t commands = 0;
    for (auto _ : state) {
        commands = 0;
        for (int kind = 0; kind < CommandMgr::kPartCount; ++kind) {
            parts[kind].loadStory(kStory, kind);
            commands += parts[kind].getCommands().size();
        }
        pool.clear();
        benchmark::DoNotOptimize(commands);
    }
    if (commands == 0) {
        state.SkipWithError("the story has no commands");
    }
    state.counters["commands"] = double(commands);
}
BENCHMARK(BM_StoryLoad_ThreeParts);

struct PlainCommand {
    std::string action;
    int id = 0;
    int next = 0;
    int target = 0;
    std::vector<std::string> texts;
    std::vector<int> numbers;
};

// The floor: the same reads and parses, the fields copied by hand with no checks and no objects.
void BM_StoryLoadFloor_ThreeParts(benchmark::State& state) {
    pointAtBundle();
    const std::string file = CommandMgr::storyFile(kStory);
    std::vector<PlainCommand> commands;
    for (auto _ : state) {
        commands.clear();
        for (int kind = 0; kind < CommandMgr::kPartCount; ++kind) {
            const std::string text = tessel::FileUtils::getInstance()->getStringFromFile(file);
            rapidjson::Document script;
            script.Parse(text.c_str(), text.size());
            const rapidjson::Value& part = script[CommandMgr::partName(kind)];
            for (auto member = part.MemberBegin(); member != part.MemberEnd(); ++member) {
                const rapidjson::Value& c = member->value;
                PlainCommand plain;
                plain.action = c["action"].GetString();
                plain.id = c["id"].GetInt();
                plain.next = c.HasMember("next") ? c["next"].GetInt() : -1;
                plain.target = c.HasMember("target") ? c["target"].GetInt() : 0;
                if (c["config"].IsString()) {
                    plain.texts.emplace_back(c["config"].GetString());
                } else {
                    for (const rapidjson::Value& e : c["config"].GetArray()) {
                        plain.texts.emplace_back(e.IsString() ? e.GetString() : e["config"].GetString());
                    }
                }
                for (const char* key : {"selectnext", "rewardnum", "rewarditem"}) {
                    if (c.HasMember(key)) {
                        for (const rapidjson::Value& n : c[key].GetArray()) {
                            plain.numbers.push_back(n.GetInt());
                        }
                    }
                }
                commands.push_back(std::move(plain));
            }
        }
        benchmark::DoNotOptimize(commands.data());
    }
    state.counters["commands"] = double(commands.size());
}
BENCHMARK(BM_StoryLoadFloor_ThreeParts);

} // namespace
