// A generated 2 MB ".ExportJson" armature file (30 bones, 50 movements, key frames on every bone, no
// sprite sheets) loaded through the data manager from disk and through the JSON reader from memory,
// beside the floor: rapidjson parsing the same text and a walk reading every value into locals without
// building data objects.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "base/Director.h"
#include "base/TextJoin.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "editor-support/armature/DataReaderHelper.h"

namespace {

// Times three ways of taking in one generated JSON text, so that the cost of building armature
// data can be set against that of bare parsing. The text is built once, on first use, and kept in
// a function static; the disk case loads a temporary copy of it, while the memory case and the
// floor read the string itself. Both manager cases remove what they added before the next
// iteration, with the clock stopped. The byte counts come from the same string in all three, which
// makes their rates comparable.
constexpr int kBoneCount = 30;
constexpr int kMovementCount = 50;
// Key frames sit seven frames apart, so the ninth is at 8 * 7 = 56, inside the 60 frames of a
// movement. The three counts together give 30 * 50 * 9 = 13500 key frames, the bulk of the text.
constexpr int kFramesPerTrack = 9;

// Streams the JSON straight into the buffer with no document in between, so keys come out in call
// order and a Start call needs its End at the matching depth. The three helpers write a key and
// its value as a pair.
std::string generateRig() {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    const auto number = [&w](const char* key, double value) {
        w.Key(key);
        w.Double(value);
    };
    const auto integer = [&w](const char* key, int value) {
        w.Key(key);
        w.Int(value);
    };
    const auto text = [&w](const char* key, const std::string& value) {
        w.Key(key);
        w.String(value.c_str());
    };
    w.StartObject();
    number("content_scale", 1.0);
    w.Key("armature_data");
    w.StartArray();
    w.StartObject();
    text("name", "bench");
    number("version", 2.0);
    w.Key("bone_data");
    w.StartArray();
    for (int b = 0; b < kBoneCount; ++b) {
        w.StartObject();
        text("name", tessel::joinText("bone", b));
        // The parents form a binary tree: bones 1 and 2 hang from bone 0, bone 29 from bone (29 -
        // 1) / 2 = 14. A parent has the lower number, so it is written before its children.
        text("parent", b == 0 ? "" : tessel::joinText("bone", (b - 1) / 2));
        number("x", b * 1.25);
        number("y", -b * 0.75);
        integer("z", b);
        number("kX", 0.01 * b);
        number("kY", -0.01 * b);
        number("cX", 1.0);
        number("cY", 1.0);
        w.Key("display_data");
        w.StartArray();
        w.StartObject();
        // The display name carries the .png ending while the matching texture_data entry is
        // written without it. Both take their number from the bone, so the two loops have to run
        // over the same range.
        text("name", tessel::joinText("bench_part", b, ".png"));
        integer("displayType", 0);
        w.Key("skin_data");
        w.StartArray();
        w.StartObject();
        for (const char* key : {"x", "y", "kX", "kY"}) {
            number(key, 0.5);
        }
        number("cX", 1.0);
        number("cY", 1.0);
        w.EndObject();
        w.EndArray();
        w.EndObject();
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    w.EndArray();

    w.Key("animation_data");
    w.StartArray();
    w.StartObject();
    text("name", "bench");
    w.Key("mov_data");
    w.StartArray();
    for (int m = 0; m < kMovementCount; ++m) {
        w.StartObject();
        text("name", tessel::joinText("move", m));
        integer("dr", 60);
        integer("to", 6);
        integer("drTW", 60);
        w.Key("lp");
        w.Bool(m % 2 == 0);
        integer("twE", 0);
        number("sc", 1.0);
        w.Key("mov_bone_data");
        w.StartArray();
        for (int b = 0; b < kBoneCount; ++b) {
            w.StartObject();
            text("name", tessel::joinText("bone", b));
            number("dl", 0.0);
            w.Key("frame_data");
            w.StartArray();
            for (int f = 0; f < kFramesPerTrack; ++f) {
                w.StartObject();
                integer("fi", f * 7);
                // Adding the bone to x and the movement to y makes the tracks differ: frame 2 of
                // bone 4 in movement 10 gets x 0.125 * 6 = 0.75 and y -0.25 * 12 = -3.
                number("x", 0.125 * (f + b));
                number("y", -0.25 * (f + m));
                number("kX", 0.0625 * f);
                number("kY", -0.0625 * f);
                number("cX", 1.0 + 0.01 * f);
                number("cY", 1.0 - 0.01 * f);
                integer("dI", 0);
                integer("twE", f % 3);
                w.Key("tweenFrame");
                w.Bool(true);
                w.Key("color");
                w.StartObject();
                integer("a", 255 - f);
                integer("r", 255);
                integer("g", 200);
                integer("b", 100);
                w.EndObject();
                // One event per track, at frame index 3 * 7 = 21. The other eight key frames have
                // no evt key, so a reader meets both a present and an absent one.
                if (f == 3) {
                    text("evt", "hit");
                }
                w.EndObject();
            }
            w.EndArray();
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    w.EndArray();
    w.Key("texture_data");
    w.StartArray();
    for (int b = 0; b < kBoneCount; ++b) {
        w.StartObject();
        text("name", tessel::joinText("bench_part", b));
        number("width", 32);
        number("height", 48);
        number("pX", 0.5);
        number("pY", 0.5);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

const std::string& rigText() {
    static const std::string s_text = generateRig();
    return s_text;
}

// The rig written to a temporary file for the run, removed at exit.
struct RigFile {
    // The process id in the name keeps two runs at the same time from writing over each other's
    // file.
    std::string path = (std::filesystem::temp_directory_path() /
                        (tessel::joinText("tessel-bench-rig-", ::getpid(), ".ExportJson")))
                           .string();
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a case can open the path.
    RigFile() { std::ofstream(path, std::ios::binary) << rigText(); }
    ~RigFile() { std::remove(path.c_str()); }
};

const std::string& rigPath() {
    static const RigFile s_file;
    return s_file.path;
}

// The machine is shared: the fastest of the repetitions is the figure least disturbed by other work.
double fastest(const std::vector<double>& values) {
    // The values must not be empty, since min_element would then return the end iterator. The
    // library passes one figure per repetition.
    return *std::min_element(values.begin(), values.end());
}

// Belongs after the timing loop, when iterations() holds the full count: 100 iterations over 2 MB
// count as 200 MB, which the library divides by the measured time.
void setBytes(benchmark::State& state) {
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rigText().size()));
    state.counters["file_MB"] = double(rigText().size()) / (1024.0 * 1024.0);
}

void BM_AddArmatureFileInfo(benchmark::State& state) {
    tessel::Director::getInstance();
    mosaic::ArmatureDataManager* manager = mosaic::ArmatureDataManager::getInstance();
    // Asking for the path here generates the text and writes the file before the clock starts.
    const std::string& path = rigPath();
    for (auto _ : state) {
        benchmark::DoNotOptimize(manager->addArmatureFileInfo(path));
        state.PauseTiming();
        // Needs the same path that was loaded; the pause keeps the removal out of the measured
        // time.
        manager->removeArmatureFileInfo(path);
        state.ResumeTiming();
    }
    setBytes(state);
}
BENCHMARK(BM_AddArmatureFileInfo)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

void BM_ReadJsonContent(benchmark::State& state) {
    mosaic::ArmatureDataManager* manager = mosaic::ArmatureDataManager::getInstance();
    for (auto _ : state) {
        mosaic::ArmatureLoadContext context;
        // No file is written under this name here: the content comes from memory, and the same
        // string tells the manager what to remove below.
        context.configFilePath = "bench.ExportJson";
        benchmark::DoNotOptimize(
            mosaic::DataReaderHelper::getInstance()->addDataFromJsonContent(rigText(), context));
        state.PauseTiming();
        manager->removeArmatureFileInfo(context.configFilePath);
        state.ResumeTiming();
    }
    setBytes(state);
}
BENCHMARK(BM_ReadJsonContent)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

// Every value of the document into locals: numbers summed, strings and keys measured.
double walk(const rapidjson::Value& value) {
    // Containers recurse, and the sum gives the reads a result that is used. An object with "a":
    // 255 and "evt": "hit" gives 1 + 255 for the first member and 3 + 3 for the second, 262 in
    // all.
    switch (value.GetType()) {
    case rapidjson::kObjectType: {
        double sum = 0;
        for (const auto& member : value.GetObject()) {
            sum += double(member.name.GetStringLength()) + walk(member.value);
        }
        return sum;
    }
    case rapidjson::kArrayType: {
        double sum = 0;
        for (const auto& element : value.GetArray()) {
            sum += walk(element);
        }
        return sum;
    }
    case rapidjson::kStringType:
        return double(value.GetStringLength());
    case rapidjson::kNumberType:
        // GetDouble also converts numbers the parser stored as integers, so those need no case of
        // their own.
        return value.GetDouble();
    case rapidjson::kTrueType:
        return 1;
    default:
        return 0;
    }
}

void BM_FloorParseAndWalk(benchmark::State& state) {
    for (auto _ : state) {
        // The document lives inside the loop, so allocating and freeing its tree count towards the
        // time. This Parse does not work in place, which leaves the shared text unchanged for the
        // next iteration.
        rapidjson::Document document;
        document.Parse(rigText().data(), rigText().size());
        benchmark::DoNotOptimize(walk(document));
    }
    setBytes(state);
}
BENCHMARK(BM_FloorParseAndWalk)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

} // namespace
