/*
 * Each key's bucket is refilled only when that key asks again, so no timer runs. A request first
 * earns tokens for the time since the last one, then either spends one or learns its wait. The
 * table is swept only when a new key finds it full, under the lock that take already holds.
 */
#include "RateLimiter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

int RateLimiter::take(const std::string& key, double nowSeconds) {
    std::lock_guard<std::mutex> lock(_mutex);
    auto found = _buckets.find(key);
    if (found == _buckets.end()) {
        if (_buckets.size() >= _maxKeys) {
            forgetFullBuckets(nowSeconds);
        }
        found = _buckets.emplace(key, Bucket{_rule.burst, nowSeconds}).first;
    }
    Bucket& bucket = found->second;
    bucket.tokens = std::min(_rule.burst, bucket.tokens + (nowSeconds - bucket.at) / _rule.secondsPerOne);
    bucket.at = nowSeconds;
    if (bucket.tokens >= 1.0) {
        bucket.tokens -= 1.0;
        return 0;
    }
    // A refusal spends nothing. With 20.0 seconds per request and 0.25 tokens left, (1 - 0.25) x
    // 20 gives 15 seconds.
    return std::max(1, static_cast<int>(std::ceil((1.0 - bucket.tokens) * _rule.secondsPerOne)));
}

void RateLimiter::forgetFullBuckets(double nowSeconds) {
    for (auto at = _buckets.begin(); at != _buckets.end();) {
        const bool full =
            at->second.tokens + (nowSeconds - at->second.at) / _rule.secondsPerOne >= _rule.burst;
        at = full ? _buckets.erase(at) : std::next(at);
    }
    // Every key busy at once: more keys than the table keeps are asking. Starting over lets each go on.
    if (_buckets.size() >= _maxKeys) {
        std::fprintf(stderr, "rankservice: %zu keys asked within a refill; the rate table starts over\n",
                     _buckets.size());
        _buckets.clear();
    }
}
