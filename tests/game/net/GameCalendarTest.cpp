// The calendar the game counts days and weeks by.
#include "net/GameCalendar.h"

#include <gtest/gtest.h>

namespace {

TEST(GameCalendar, CountsDaysOfTheYearBetweenDatesAndWeekdays) {
    struct DayRow {
        int year, month, day, expected;
    };
    // March 1 is day 31+29+1=61 in leap years 2016 and 2000, and 60 in 2015 and 1900. Month 13
    // counts past a full year (365+2=367), and month 0 adds nothing to the day.
    const DayRow days[] = {
        {2016, 3, 1, 61}, {2015, 3, 1, 60}, {2016, 12, 31, 366}, {2015, 1, 5, 5},
        {2000, 3, 1, 61}, {1900, 3, 1, 60}, {2015, 13, 2, 367},  {2015, 0, 9, 9},
    };
    for (const DayRow& row : days) {
        SCOPED_TRACE(std::to_string(row.year) + "-" + std::to_string(row.month) + "-" +
                     std::to_string(row.day));
        EXPECT_EQ(getDayOfYear(row.year, row.month, row.day), row.expected);
    }
    // Crossing the year end: 365-360 days left in 2015, plus 5, make 10.
    EXPECT_EQ(getDaysBetween(2015, 360, 2016, 5), 10);
    EXPECT_EQ(getDaysBetween(2016, 5, 2015, 360), -10);
    EXPECT_EQ(getDaysBetween(2016, 5, 2016, 5), 0);
    EXPECT_EQ(getDaysBetween(2016, 1, 2018, 1), 366 + 365);

    struct WeekdayRow {
        int year, day, expected;
    };
    // Monday is 1 and Sunday 7, yet day 124 of 2014, the Sunday before the first row's Monday,
    // gives 0.
    const WeekdayRow weekdays[] = {
        {2014, 125, 1}, {2014, 131, 7}, {2014, 132, 1}, {2016, 164, 7}, {2014, 124, 0}};
    for (const WeekdayRow& row : weekdays) {
        SCOPED_TRACE(std::to_string(row.year) + " day " + std::to_string(row.day));
        EXPECT_EQ(getWeekday(row.year, row.day), row.expected);
    }

    struct WeekRow {
        int a, b;
        bool same;
    };
    // Weeks are blocks of seven rounded downwards: 0..6, 7..13, -7..-1. Division rounding towards
    // zero would wrongly join 3 with -3 and -7 with -8.
    const WeekRow weeks[] = {{7, 13, true},  {6, 7, false},   {3, -3, false},
                             {-1, -7, true}, {-7, -8, false}, {0, 6, true}};
    for (const WeekRow& row : weeks) {
        SCOPED_TRACE(std::to_string(row.a) + " and " + std::to_string(row.b));
        EXPECT_EQ(isSameWeek(row.a, row.b), row.same);
    }

    int32_t year = 0, month = 0, day = 0;
    parseDateString("2016-06-12 08:49:37", year, month, day);
    EXPECT_EQ(year * 10000 + month * 100 + day, 20160612);
    // The variables still hold the date parsed above, so 0 proves that unreadable text overwrites
    // all three.
    parseDateString("garbage", year, month, day);
    EXPECT_EQ(year * 10000 + month * 100 + day, 0);
}

} // namespace
