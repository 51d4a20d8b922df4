/*
 * Every text and day number starts from now(), so pinning that one value fixes them all together.
 * Calendar conversion goes through gmtime_r and timegm, which ignore the machine's time zone. Days
 * and weeks are counted from kDayZero with division that rounds down.
 */
#include "ServiceClock.h"

#include <cstdio>

namespace {

// 2016-06-12 00:00:00 UTC.
constexpr std::time_t kDayZero = 1465689600;

std::string format(std::time_t instant, const char* pattern) {
    std::tm utc{};
    gmtime_r(&instant, &utc);
    char text[64];
    std::strftime(text, sizeof text, pattern, &utc);
    return text;
}

} // namespace

std::optional<ServiceClock> ServiceClock::pinnedAt(const std::string& text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char end = 0;
    // The last %c catches trailing text: exactly six conversions means the input ended after the
    // seconds, while "2016-06-12 00:00:00x" gives seven and is refused.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &year, &month, &day, &hour, &minute, &second,
                    &end) != 6 ||
        year < 1970 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 ||
        second > 59) {
        return std::nullopt;
    }
    std::tm utc{};
    utc.tm_year = year - 1900;
    utc.tm_mon = month - 1;
    utc.tm_mday = day;
    utc.tm_hour = hour;
    utc.tm_min = minute;
    utc.tm_sec = second;
    ServiceClock clock;
    clock._pinned = timegm(&utc);
    return clock;
}

std::time_t ServiceClock::now() const {
    return _pinned ? *_pinned : std::time(nullptr);
}

std::string ServiceClock::dateTimeText() const {
    return format(now(), "%Y-%m-%d %H:%M:%S");
}

std::string ServiceClock::httpDate() const {
    // The C locale's names are the English ones HTTP wants; the service never sets another locale.
    return format(now(), "%a, %d %b %Y %H:%M:%S GMT");
}

int64_t ServiceClock::serverDay() const {
    // Rounding down keeps days whole before day zero: one second earlier is -1 / 86400, which
    // gives day -1 and not 0.
    return floorDiv(static_cast<int64_t>(now()) - kDayZero, 86400);
}

std::string ServiceClock::weekStartText(int64_t week) {
    // Week 1 starts 604800 seconds after day zero, giving "2016-06-19".
    return format(static_cast<std::time_t>(kDayZero + week * 7 * 86400), "%Y-%m-%d");
}
