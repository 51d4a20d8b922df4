// A generated particle script of 2,000 lines: its first compile (read, lex, parse, convert), the lexer
// alone, and the compile that finds the tree kept, against the floor: the same text tokenised by hand, at
// its simplest, into a reused vector of (type, text, line).
//
// BM_ScriptFrontEndAgainstFloor runs the four side by side in one process, round after round, and reports
// the ratios to the floor itself (medians over the rounds, each ratio taken within one round, since on a
// shared machine the host's speed drifts between runs by more than the aims' margins):
//   first_ratio, first_ratio_min, first_ratio_max: the first compile over the floor;
//   lexer_ratio: the lexer alone over the floor;
//   cached_ratio: the compile that finds the tree kept over the floor;
//   floor_us, lexer_us, first_us, cached_ns: each side's median CPU time per run.
// The four single benchmarks after it time each side on its own, for profiling one at a time.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "HeadlessScene.h"
#include "base/TextJoin.h"
#include "nimbus/script/NBScriptCompiler.h"
#include "nimbus/script/NBScriptLexer.h"
#include "support/TempFolder.h"

namespace {

constexpr int kLines = 2000;

// Systems of a technique with a renderer, an emitter with a dynamic attribute and an affector, with
// comments and quoted names, repeated up to kLines lines.
std::string generateScript() {
    std::string text;
    int lines = 0;
    for (int k = 0; lines < kLines; ++k) {
        const std::string n = std::to_string(k);
        const std::string block = tessel::joinText("// generated effect ", n,
                                                   "\n"
                                                   "system Effect_",
                                                   n,
                                                   "\n"
                                                   "{\n"
                                                   "    keep_local true\n"
                                                   "    scale 1 1 1\n"
                                                   "    technique Tech_",
                                                   n,
                                                   "\n"
                                                   "    {\n"
                                                   "        visual_particle_quota 500\n"
                                                   "        material \"Mat_",
                                                   n,
                                                   "\"\n"
                                                   "        default_particle_width 0.25\n"
                                                   "        renderer Billboard\n"
                                                   "        {\n"
                                                   "            billboard_type oriented_self\n"
                                                   "        }\n"
                                                   "        emitter Box Emit_",
                                                   n,
                                                   "\n"
                                                   "        {\n"
                                                   "            emission_rate 25.5\n"
                                                   "            time_to_live dyn_random\n"
                                                   "            {\n"
                                                   "                min 1\n"
                                                   "                max 2\n"
                                                   "            }\n"
                                                   "            direction 0 1 0 /* up */\n"
                                                   "            box_em_width 2\n"
                                                   "        }\n"
                                                   "        affector Colour : Fade\n"
                                                   "        {\n"
                                                   "            time_colour 0 1 1 1 1\n"
                                                   "            time_colour 1 0 0 0 0\n"
                                                   "        }\n"
                                                   "    }\n"
                                                   "}\n");
        text += block;
        for (const char c : block) {
            lines += c == '\n' ? 1 : 0;
        }
    }
    return text;
}

struct Script {
    std::string text;
    std::string path;
};

// Written once, outside the timed loops, into a folder removed at exit.
const Script& script() {
    static const tessel::test::TempFolder s_folder("tessel-nimbus-bench");
    static const Script s_script = [] {
        Script made;
        made.text = generateScript();
        made.path = s_folder.file("generated.nimbus");
        FILE* file = std::fopen(made.path.c_str(), "wb");
        if (file == nullptr || std::fwrite(made.text.data(), 1, made.text.size(), file) != made.text.size()) {
            std::fprintf(stderr, "nimbus bench: cannot write %s\n", made.path.c_str());
            std::exit(1);
        }
        std::fclose(file);
        return made;
    }();
    return s_script;
}

struct FloorToken {
    int type = 0;
    std::string text;
    int line = 0;
};

// The plainest tokeniser of the same language: words, quoted strings, braces and colons, one token for
// a run of line breaks, comments dropped. Tokens go into a vector reused from run to run.
size_t floorTokenise(const std::string& text, std::vector<FloorToken>* tokens) {
    size_t count = 0;
    auto push = [&](int type, const char* begin, size_t length, int line) {
        if (count == tokens->size()) {
            tokens->emplace_back();
        }
        FloorToken& token = (*tokens)[count++];
        token.type = type;
        token.text.assign(begin, length);
        token.line = line;
    };
    const char* p = text.data();
    const char* const end = p + text.size();
    int line = 1;
    bool lastWasBreak = true; // as the lexer, which lets the first comment swallow its line break
    while (p < end) {
        const char c = *p;
        if (c == '\n') {
            if (!lastWasBreak) {
                push(6, p, 1, line);
            }
            lastWasBreak = true;
            ++line;
            ++p;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r') {
            ++p;
            continue;
        }
        if (c == '/' && p + 1 < end && p[1] == '/') {
            while (p < end && *p != '\n') {
                ++p;
            }
            continue;
        }
        if (c == '/' && p + 1 < end && p[1] == '*') {
            p += 2;
            while (p + 1 < end && !(p[0] == '*' && p[1] == '/')) {
                line += *p == '\n' ? 1 : 0;
                ++p;
            }
            p += 2;
            continue;
        }
        lastWasBreak = false;
        const char* begin = p;
        if (c == '"') {
            ++p;
            while (p < end && *p != '"') {
                ++p;
            }
            ++p;
            push(5, begin, size_t(p - begin), line);
        } else if (c == '{' || c == '}' || c == ':') {
            ++p;
            push(c == '{' ? 0 : c == '}' ? 1 : 2, begin, 1, line);
        } else {
            while (p < end && *p != ' ' && *p != '\n' && *p != '\t' && *p != '\r' && *p != '{' && *p != '}' &&
                   *p != ':') {
                ++p;
            }
            push(4, begin, size_t(p - begin), line);
        }
    }
    return count;
}

// CPU time of this thread, in microseconds: other processes on a shared machine do not count.
double threadCpuUs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

template <class Run> double cpuUsOf(Run run) {
    const double start = threadCpuUs();
    run();
    return threadCpuUs() - start;
}

// Runs of each side per round: a few untimed first (they follow the other sides, whose work has just
// replaced this side's in the caches), then the timed ones; the cached compile is timed in batches, as
// one call is shorter than the clock's step.
constexpr int kSettleRuns = 2;
constexpr int kTimedRuns = 15;
constexpr int kCachedBatch = 2000;
constexpr int kRounds = 40;

void BM_ScriptFrontEndAgainstFloor(benchmark::State& state) {
    const Script& s = script();
    tessel::NBScriptCompiler* compiler = tessel::NBScriptCompiler::Instance();
    const tessel::NBScriptLexer lexer;
    std::vector<FloorToken> floorTokens;
    tessel::NBScriptTokenList lexerTokens;
    bool compiledNow = false;
    bool failed = false;

    auto floorRun = [&] {
        return cpuUsOf([&] {
            floorTokenise(s.text, &floorTokens);
            benchmark::DoNotOptimize(floorTokens.data());
        });
    };
    auto lexerRun = [&] {
        return cpuUsOf([&] {
            lexerTokens.clear();
            lexer.openLexer(s.text, s.path, &lexerTokens);
            benchmark::DoNotOptimize(lexerTokens.data());
        });
    };
    // The kept tree is dropped, untimed, after each run.
    auto firstRun = [&] {
        const double us = cpuUsOf([&] {
            tessel::NBAbstractNodeList* nodes = compiler->compile(s.path, &compiledNow);
            failed = failed || nodes == nullptr || !compiledNow;
            benchmark::DoNotOptimize(nodes);
        });
        compiler->dropCachedFile(s.path);
        return us;
    };
    auto cachedRun = [&] {
        compiler->compile(s.path, &compiledNow);
        const double us = cpuUsOf([&] {
            for (int i = 0; i < kCachedBatch; ++i) {
                benchmark::DoNotOptimize(compiler->compile(s.path, &compiledNow));
            }
        });
        failed = failed || compiledNow;
        compiler->dropCachedFile(s.path);
        return us / kCachedBatch;
    };
    auto blockMedian = [](auto run) {
        return tessel::bench::median(tessel::bench::blockOfFrames(kSettleRuns, kTimedRuns, run));
    };

    std::vector<double> floorUs, lexerUs, firstUs, cachedUs, first, lexed, cached;
    for (auto _ : state) {
        const double floorMedian = blockMedian(floorRun);
        const double lexerMedian = blockMedian(lexerRun);
        const double firstMedian = blockMedian(firstRun);
        const double cachedMedian = blockMedian(cachedRun);
        if (failed) {
            state.SkipWithError("the script did not compile");
            return;
        }
        floorUs.push_back(floorMedian);
        lexerUs.push_back(lexerMedian);
        firstUs.push_back(firstMedian);
        cachedUs.push_back(cachedMedian);
        first.push_back(firstMedian / floorMedian);
        lexed.push_back(lexerMedian / floorMedian);
        cached.push_back(cachedMedian / floorMedian);
        state.SetIterationTime((floorMedian + lexerMedian + firstMedian) * kTimedRuns / 1e6);
    }
    state.counters["first_ratio"] = tessel::bench::median(first);
    state.counters["first_ratio_min"] = *std::min_element(first.begin(), first.end());
    state.counters["first_ratio_max"] = *std::max_element(first.begin(), first.end());
    state.counters["lexer_ratio"] = tessel::bench::median(lexed);
    state.counters["cached_ratio"] = tessel::bench::median(cached);
    state.counters["floor_us"] = tessel::bench::median(floorUs);
    state.counters["lexer_us"] = tessel::bench::median(lexerUs);
    state.counters["first_us"] = tessel::bench::median(firstUs);
    state.counters["cached_ns"] = tessel::bench::median(cachedUs) * 1e3;
}
BENCHMARK(BM_ScriptFrontEndAgainstFloor)->UseManualTime()->Iterations(kRounds)->Unit(benchmark::kMillisecond);

void BM_ScriptTokenFloor(benchmark::State& state) {
    const Script& s = script();
    std::vector<FloorToken> tokens;
    floorTokenise(s.text, &tokens);
    size_t count = 0;
    for (auto _ : state) {
        count = floorTokenise(s.text, &tokens);
        benchmark::DoNotOptimize(tokens.data());
    }
    state.counters["tokens"] = double(count);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.text.size()));
}
BENCHMARK(BM_ScriptTokenFloor)->Unit(benchmark::kMicrosecond);

void BM_ScriptLexer(benchmark::State& state) {
    const Script& s = script();
    const tessel::NBScriptLexer lexer;
    tessel::NBScriptTokenList tokens;
    lexer.openLexer(s.text, s.path, &tokens);
    for (auto _ : state) {
        tokens.clear();
        lexer.openLexer(s.text, s.path, &tokens);
        benchmark::DoNotOptimize(tokens.data());
    }
    state.counters["tokens"] = double(tokens.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.text.size()));
}
BENCHMARK(BM_ScriptLexer)->Unit(benchmark::kMicrosecond);

// The first compile of the file: the kept tree is dropped, untimed, after each run.
void BM_ScriptCompile_First(benchmark::State& state) {
    const Script& s = script();
    tessel::NBScriptCompiler* compiler = tessel::NBScriptCompiler::Instance();
    bool compiledNow = false;
    for (auto _ : state) {
        tessel::NBAbstractNodeList* nodes = compiler->compile(s.path, &compiledNow);
        if (nodes == nullptr || !compiledNow) {
            state.SkipWithError("the script did not compile");
            return;
        }
        benchmark::DoNotOptimize(nodes->data());
        state.PauseTiming();
        compiler->dropCachedFile(s.path);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.text.size()));
}
BENCHMARK(BM_ScriptCompile_First)->Unit(benchmark::kMicrosecond);

void BM_ScriptCompile_Cached(benchmark::State& state) {
    const Script& s = script();
    tessel::NBScriptCompiler* compiler = tessel::NBScriptCompiler::Instance();
    bool compiledNow = false;
    compiler->compile(s.path, &compiledNow);
    for (auto _ : state) {
        benchmark::DoNotOptimize(compiler->compile(s.path, &compiledNow));
    }
    compiler->dropCachedFile(s.path);
}
BENCHMARK(BM_ScriptCompile_Cached)->Unit(benchmark::kNanosecond);

} // namespace
