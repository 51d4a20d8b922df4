/*
 * Reads the device's local clock and does date arithmetic on pairs of a year and a 1-based day of
 * the year. Month lengths build the day of the year, and differences between such days give the
 * server day and the weekday. The functions share no state.
 */
#include "net/GameCalendar.h"

#include <ctime>
#include <vector>

#include "data/SaveKeys.h"
#include "data/TextUtils.h"

namespace {

std::tm localNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

int32_t yearLength(int32_t year) {
    return isLeapYear(year) ? 366 : 365;
}

} // namespace

int32_t getCurYear() {
    return localNow().tm_year + 1900;
}

int32_t getCurMonth() {
    return localNow().tm_mon + 1;
}

int32_t getDeviceServerDay() {
    // tm_yday counts from 0, hence the added 1. 12 June 2016 is day 164 of its year, so 13 June
    // 2016 gives 1.
    const std::tm local = localNow();
    return getDaysBetween(2016, getDayOfYear(2016, 6, 12), local.tm_year + 1900, local.tm_yday + 1);
}

bool isLeapYear(int32_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int32_t getDaysInMonth(int32_t year, int32_t month) {
    static const int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) {
        return 0;
    }
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// The full months before the given one are summed: 1 March 2016 is 31 + 29 + 1 = 61.
int32_t getDayOfYear(int32_t year, int32_t month, int32_t day) {
    if (month < 2 || month > 13) {
        return day;
    }
    int32_t before = 0;
    for (int32_t m = 1; m < month; ++m) {
        before += m <= 12 ? getDaysInMonth(year, m) : 0;
    }
    return before + day;
}

// From day 365 of 2015 to day 1 of 2016 the difference is -364, and the 365 days of 2015 make it
// 1.
int32_t getDaysBetween(int32_t year1, int32_t day1, int32_t year2, int32_t day2) {
    int32_t days = day2 - day1;
    if (year1 < year2) {
        for (int32_t y = year1; y < year2; ++y) {
            days += yearLength(y);
        }
    } else {
        for (int32_t y = year2; y < year1; ++y) {
            days -= yearLength(y);
        }
    }
    return days;
}

// The product is taken in 64 bits so that large counts cannot overflow it. For negative counts -7
// becomes 6 and -8 becomes 7, so they fall into different weeks.
bool isSameWeek(int32_t a, int32_t b) {
    if (int64_t(a) * int64_t(b) < 0) {
        return false;
    }
    if (a < 0) {
        // Both negative: -1..-7 is one week, as 0..6 is.
        a = -(a + 1);
        b = -(b + 1);
    }
    return a / 7 == b / 7;
}

int32_t getWeekday(int32_t year, int32_t day) {
    return getDaysBetween(2014, 125, year, day) % 7 + 1;
}

void parseDateString(const std::string& text, int32_t& outYear, int32_t& outMonth, int32_t& outDay) {
    std::vector<std::string> parts;
    splitString(text, "-", parts);
    outYear = parts.size() > 0 ? parseSaveInt(parts[0]) : 0;
    outMonth = parts.size() > 1 ? parseSaveInt(parts[1]) : 0;
    std::string dayText = parts.size() > 2 ? parts[2] : std::string();
    // Without a blank, find returns npos and substr keeps the whole text.
    dayText = dayText.substr(0, dayText.find(' '));
    outDay = parseSaveInt(dayText);
}
