// How often one address or one account may ask for a kind of work: a bucket of requests per key that
// fills at a steady rate up to a burst, so a player's pace always passes and a script's does not. Keys
// that have been quiet long enough to be full again are forgotten, so the table stays bounded. Any
// thread.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

class RateLimiter {
public:
    struct Rule {
        double burst;         ///< requests taken at once after a quiet spell
        double secondsPerOne; ///< then one more each this many seconds
    };

    explicit RateLimiter(Rule rule, size_t maxKeys = 100000) : _rule(rule), _maxKeys(maxKeys) {}

    /// Takes one request for the key at the time (seconds of a steady clock); 0 when it may go ahead,
    /// else the whole seconds (at least 1) until it may.
    int take(const std::string& key, double nowSeconds);

private:
    struct Bucket {
        double tokens;
        double at;
    };

    void forgetFullBuckets(double nowSeconds);

    Rule _rule;
    size_t _maxKeys;
    std::mutex _mutex;
    std::unordered_map<std::string, Bucket> _buckets;
};
