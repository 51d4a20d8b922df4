// The service's clock and calendar: UTC, optionally pinned to one instant, and the server day the game
// counts by (days since 2016-06-12; a week is server day / 7).
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

class ServiceClock {
public:
    /// The real clock.
    ServiceClock() = default;
    /// Pinned to "YYYY-MM-DD HH:MM:SS" (UTC); nothing for another text.
    static std::optional<ServiceClock> pinnedAt(const std::string& text);

    std::time_t now() const;
    /// "YYYY-MM-DD HH:MM:SS" of now.
    std::string dateTimeText() const;
    /// The HTTP Date header of now ("Sun, 06 Nov 2016 08:49:37 GMT").
    std::string httpDate() const;
    /// Days since 2016-06-12 (negative before it).
    int64_t serverDay() const;
    int64_t week() const { return floorDiv(serverDay(), 7); }
    /// "YYYY-MM-DD" of the first day of a week.
    static std::string weekStartText(int64_t week);

    static int64_t floorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

private:
    std::optional<std::time_t> _pinned;
};
