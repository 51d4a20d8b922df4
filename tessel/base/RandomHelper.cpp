#include "base/RandomHelper.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <thread>

#include "base/Log.h"

namespace tessel {

namespace {

// The splitmix64 finaliser: a bijection that spreads every input bit over the output.
uint64_t mix64(uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

uint32_t fallbackSeed() {
    static std::atomic<uint64_t> s_calls{0};
    const uint64_t calls = s_calls.fetch_add(1, std::memory_order_relaxed);
    const auto wall = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    const auto steady = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    const auto thread = static_cast<uint64_t>(std::hash<std::thread::id>{}(std::this_thread::get_id()));
    const auto stackAddress = reinterpret_cast<uintptr_t>(&calls);
    const uint64_t mixed =
        mix64(mix64(mix64(wall ^ (calls * 0xD6E8FEB86659FD93ULL)) ^ steady) ^ thread ^ stackAddress);
    return static_cast<uint32_t>(mixed ^ (mixed >> 32));
}

} // namespace

uint32_t RandomHelper::seedFrom(const std::string& token) {
    // std::random_device reports an unopenable or unreadable source only by throwing.
    try {
        std::random_device device(token);
        return device();
    } catch (const std::exception& error) {
        log("random: entropy source '%s' is not available (%s); seeding from the clock", token.c_str(),
            error.what());
    }
    return fallbackSeed();
}

std::mt19937& RandomHelper::getEngine() {
    // A function-local static: created once even when two threads make the first call together.
    static std::mt19937 s_engine(seedFrom(kEntropySource));
    return s_engine;
}

} // namespace tessel
