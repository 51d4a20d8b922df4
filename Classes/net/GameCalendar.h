// The small calendar the game counts days and weeks with: days of the year, days between two dates,
// weekdays and the date text of the ranking service. All on 32-bit ints, as the save data keeps them.
#pragma once

#include <cstdint>
#include <string>

/// The device's local year and month (1..12).
int32_t getCurYear();
int32_t getCurMonth();

/// Today's local date on the device as a day of the ranking service (days from 2016-06-12).
int32_t getDeviceServerDay();

/// Whether the year has a 29 February.
bool isLeapYear(int32_t year);

/// The 1-based day of the year. Month 1, and any month outside 2..13, gives the day itself; month 13
/// counts as a thirteenth month after December.
int32_t getDayOfYear(int32_t year, int32_t month, int32_t day);

/// Days from day1 of year1 to day2 of year2 (days of the year); negative when the second is earlier.
/// Years are walked one by one: callers keep them within a few centuries.
int32_t getDaysBetween(int32_t year1, int32_t day1, int32_t year2, int32_t day2);

/// Whether two day counts fall into the same week of seven (days 0..6, 7..13, ...); false when one is
/// negative and the other positive.
bool isSameWeek(int32_t a, int32_t b);

/// 1 for Monday .. 7 for Sunday, counted from day 125 of 2014 (a Monday); earlier days give 0 or less.
int32_t getWeekday(int32_t year, int32_t day);

/// Reads "Y-M-D ..." (the number before the first "-", between the first and the second, and after the
/// second up to the first blank) by the atoi rule; missing parts read 0.
void parseDateString(const std::string& text, int32_t& outYear, int32_t& outMonth, int32_t& outDay);

/// Days in the month 1..12 of the year; 0 for another month.
int32_t getDaysInMonth(int32_t year, int32_t month);
