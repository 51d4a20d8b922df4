// Mat4 products and point transforms over many matrices, beside the portable kernels as the floor.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "math/Mat4.h"
#include "math/MatrixMath.h"

namespace {

using tessel::Mat4;
using tessel::Vec3;

// The seed fixes the sequence, so two benchmarks that pass the same seed and count work on equal
// matrices. Each element is drawn on its own, so these are general matrices, not rotations or
// affine transforms.
std::vector<Mat4> randomMatrices(size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> values(-10.0f, 10.0f);
    std::vector<Mat4> matrices(count);
    for (Mat4& m : matrices) {
        for (float& v : m.m) {
            v = values(random);
        }
    }
    return matrices;
}

// The order in which the three draws are evaluated is left to the compiler, so points match
// between benchmarks of one build but may differ between builds.
std::vector<Vec3> randomPoints(size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> values(-100.0f, 100.0f);
    std::vector<Vec3> points(count);
    for (Vec3& p : points) {
        p.set(values(random), values(random), values(random));
    }
    return points;
}

// Calls step with each index below the benchmark's argument, so the caller's arrays must hold at
// least that many elements.
template <typename Step> void runOverMatrices(benchmark::State& state, Step step) {
    const size_t count = static_cast<size_t>(state.range(0));
    // One untimed pass first so the arrays are paged in and the caches warm.
    for (size_t i = 0; i < count; ++i) {
        step(i);
    }
    for (auto _ : state) {
        for (size_t i = 0; i < count; ++i) {
            step(i);
        }
        // Makes the compiler treat memory as read here, so one pass's stores aren't dropped
        // because the next pass overwrites them.
        benchmark::ClobberMemory();
    }
    // The warming pass isn't counted: 500 iterations over 1000 matrices give 500,000 items.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(count));
    // Set for the portable runs too, where it tells what the library uses, not which kernel was
    // timed.
    state.counters["simd"] = tessel::MatrixMath::usesSimd() ? 1 : 0;
}

void BM_Mat4_Multiply(benchmark::State& state) {
    const size_t count = static_cast<size_t>(state.range(0));
    const std::vector<Mat4> a = randomMatrices(count, 1);
    const std::vector<Mat4> b = randomMatrices(count, 2);
    std::vector<Mat4> out(count);
    runOverMatrices(state, [&](size_t i) { a[i].multiply(b[i], &out[i]); });
    benchmark::DoNotOptimize(out.data());
}

// Seeds 1 and 2 again, so the operands equal those of BM_Mat4_Multiply.
void BM_Mat4Floor_MultiplyPortable(benchmark::State& state) {
    const size_t count = static_cast<size_t>(state.range(0));
    const std::vector<Mat4> a = randomMatrices(count, 1);
    const std::vector<Mat4> b = randomMatrices(count, 2);
    std::vector<Mat4> out(count);
    runOverMatrices(state, [&](size_t i) { tessel::MatrixMath::multiplyPortable(a[i].m, b[i].m, out[i].m); });
    benchmark::DoNotOptimize(out.data());
}

void BM_Mat4_TransformPoint(benchmark::State& state) {
    const size_t count = static_cast<size_t>(state.range(0));
    const std::vector<Mat4> matrices = randomMatrices(count, 3);
    const std::vector<Vec3> points = randomPoints(count, 4);
    std::vector<Vec3> out(count);
    runOverMatrices(state, [&](size_t i) { matrices[i].transformPoint(points[i], &out[i]); });
    benchmark::DoNotOptimize(out.data());
}

void BM_Mat4Floor_TransformPointPortable(benchmark::State& state) {
    const size_t count = static_cast<size_t>(state.range(0));
    const std::vector<Mat4> matrices = randomMatrices(count, 3);
    const std::vector<Vec3> points = randomPoints(count, 4);
    std::vector<Vec3> out(count);
    runOverMatrices(state, [&](size_t i) {
        float r[3];
        // The fourth component is 1, so the matrix's translation counts, as it must for a point.
        tessel::MatrixMath::transformVec4To3Portable(matrices[i].m, points[i].x, points[i].y, points[i].z,
                                                     1.0f, r);
        out[i].set(r[0], r[1], r[2]);
    });
    benchmark::DoNotOptimize(out.data());
}

} // namespace

// At 64 bytes a matrix, the three arrays take about 192 KB for 1000 and 19 MB for 100000.
BENCHMARK(BM_Mat4_Multiply)->Arg(1000)->Arg(100000);
BENCHMARK(BM_Mat4Floor_MultiplyPortable)->Arg(1000)->Arg(100000);
BENCHMARK(BM_Mat4_TransformPoint)->Arg(1000)->Arg(100000);
BENCHMARK(BM_Mat4Floor_TransformPointPortable)->Arg(1000)->Arg(100000);
