/*
 * Converts between HTTP Date text and time_t. Parsing relies on the header's fixed width: length
 * and separators are checked first, then the fields are read by position, checked for range and
 * combined as UTC. Formatting goes the other way but in the device's time zone. The weekday name
 * is skipped without a check.
 */
#include "net/HttpDate.h"

#include <cctype>
#include <cstdio>

#include "net/GameCalendar.h"

namespace {

// Reads exactly `width` digits at `at`; false when any is not a digit.
bool readDigits(const std::string& text, size_t at, size_t width, int* outValue) {
    // The bounds are checked before any character is read, and outValue is written only when every
    // digit was good.
    if (at + width > text.size()) {
        return false;
    }
    int value = 0;
    for (size_t i = at; i < at + width; ++i) {
        // The cast matters because isdigit is undefined for the negative values a plain char can
        // hold.
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
            return false;
        }
        value = value * 10 + (text[i] - '0');
    }
    *outValue = value;
    return true;
}

// The match is case-sensitive, and 0 stands for an unknown name.
int monthOf(const std::string& name) {
    static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int m = 0; m < 12; ++m) {
        if (name == kMonths[m]) {
            return m + 1;
        }
    }
    return 0;
}

} // namespace

std::optional<std::time_t> parseHttpDate(const std::string& header) {
    // "Sun, 06 Nov 2016 08:49:37 GMT": the weekday, comma and blank, and the blank and zone go.
    if (header.size() != 29 || header.compare(25, 4, " GMT") != 0 || header.compare(3, 2, ", ") != 0) {
        return std::nullopt;
    }
    const std::string text = header.substr(5, header.size() - 9); // "06 Nov 2016 08:49:37"
    int day = 0, year = 0, hour = 0, minute = 0, second = 0;
    if (text.size() != 20 || !readDigits(text, 0, 2, &day) || text[2] != ' ' || text[6] != ' ' ||
        !readDigits(text, 7, 4, &year) || text[11] != ' ' || !readDigits(text, 12, 2, &hour) ||
        text[14] != ':' || !readDigits(text, 15, 2, &minute) || text[17] != ':' ||
        !readDigits(text, 18, 2, &second)) {
        return std::nullopt;
    }
    const int month = monthOf(text.substr(3, 3));
    // The day is checked against the month's real length: 29 February passes for 2016 and fails
    // for 2015. Second 60 is let through for a leap second, and timegm carries it into the next
    // minute.
    if (month == 0 || day < 1 || day > getDaysInMonth(year, month) || hour > 23 || minute > 59 ||
        second > 60) {
        return std::nullopt;
    }
    std::tm utc{};
    utc.tm_year = year - 1900;
    utc.tm_mon = month - 1;
    utc.tm_mday = day;
    utc.tm_hour = hour;
    utc.tm_min = minute;
    utc.tm_sec = second;
    // timegm takes the fields as UTC, where mktime would shift the instant by the device's time
    // zone.
    return timegm(&utc);
}

std::string formatLocalDateTime(std::time_t instant) {
    std::tm local{};
    // localtime_r returns null when the year does not fit its field, and the text is then empty.
    if (!localtime_r(&instant, &local)) {
        return std::string();
    }
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d-%02d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}
