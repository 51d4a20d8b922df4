// The server clock read from a page's Date header, served by a local server on 127.0.0.1: the time in
// the device's zone, its seconds, and every way a reply can fail to give a time.
#include "net/OnlineTime.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <string>

#include "LocalServers.h"
#include "net/NetSettings.h"
#include "net/TimeMgr.h"

namespace {

// The device's zone for the test, restored afterwards.
class ZoneOverride {
public:
    explicit ZoneOverride(const char* zone) {
        // getenv points into the environment, which setenv may change, so the old value is copied.
        // _had tells a TZ that was set but empty from one that was not set.
        if (const char* old = std::getenv("TZ")) {
            _old = old;
            _had = true;
        }
        setenv("TZ", zone, 1);
        // The C library keeps the zone it last read; tzset makes it take the new TZ.
        tzset();
    }
    ~ZoneOverride() {
        if (_had) {
            setenv("TZ", _old.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    std::string _old;
    bool _had = false;
};

// Serves one page whose Date header is whatever _date holds, and points clockUrl at it. The zone
// is GMT unless a test nests a second ZoneOverride, which on leaving its scope puts back the
// fixture's GMT.
class OnlineTimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The handler reads _date at each request, so a test sets it after the server has started.
        // An empty _date leaves the header out.
        _server.server().Get("/date", [this](const httplib::Request&, httplib::Response& res) {
            if (!_date.empty()) {
                res.set_header("Date", _date);
            }
            res.set_content("ok", "text/plain");
        });
        ASSERT_TRUE(_server.start());
        NetSettings settings;
        settings.clockUrl = _server.url("/date");
        NetSettings::set(settings);
    }
    void TearDown() override { NetSettings::set(NetSettings{}); }

    // The time string, or "(no answer)" when the fetch outlasts its bound.
    static std::string fetchWithin(std::chrono::seconds bound) {
        // The fetch runs on a thread of its own so that the wait can be bounded. A late fetch is
        // still waited for, so none runs on into the next step, but its result is dropped for a
        // text no expectation matches.
        std::future<std::string> answer = std::async(std::launch::async, getOnlineTimeString);
        if (answer.wait_for(bound) != std::future_status::ready) {
            answer.wait();
            return "(no answer)";
        }
        return answer.get();
    }

    ZoneOverride _zone{"GMT"};
    std::string _date;
    // Declared after _date and so destroyed before it, because the handler reads _date.
    tessel::test::LocalHttpServer _server;
};

TEST_F(OnlineTimeTest, TheDateHeaderGivesTheTimeStringAndItsSeconds) {
    _date = "Sun, 06 Nov 2016 08:49:37 GMT";
    const std::string text = fetchWithin(std::chrono::seconds(3));
    EXPECT_EQ(text, "2016-311-8-49-37");
    // 311 x 86400 + 8 x 3600 + 49 x 60 + 37 = 26902177; November 6 is day 311 of a leap year.
    EXPECT_EQ(TimeMgr::secondsOf(text), 26902177);
}

TEST_F(OnlineTimeTest, TheTimeIsGivenInTheDevicesZone) {
    // POSIX offsets count westward, so -9 lies nine hours ahead of GMT: 20:00 on December 31
    // becomes 5:00 on day 1 of 2017.
    ZoneOverride tokyo("JST-9"); // a POSIX zone: no time-zone database needed
    _date = "Sat, 31 Dec 2016 20:00:00 GMT";
    EXPECT_EQ(fetchWithin(std::chrono::seconds(3)), "2017-1-5-0-0");
}

TEST_F(OnlineTimeTest, AMissingOrUnusableDateGivesError) {
    // In turn: no header, no date at all, a zone other than GMT, a day February lacks, a misspelt
    // month, hour 25, and a day of one digit.
    for (const char* date :
         {"", "yesterday", "Sun, 06 Nov 2016 08:49:37 CET", "Sun, 31 Feb 2016 08:49:37 GMT",
          "Sun, 06 Noe 2016 08:49:37 GMT", "Sun, 06 Nov 2016 25:49:37 GMT", "Sun, 6 Nov 2016 08:49:37 GMT"}) {
        SCOPED_TRACE(date);
        _date = date;
        EXPECT_EQ(fetchWithin(std::chrono::seconds(3)), "error");
    }
}

TEST_F(OnlineTimeTest, AStalledPageOrARefusedAddressGivesErrorWithinThreeSeconds) {
    tessel::test::RawTcpServer silent("");
    ASSERT_TRUE(silent.start());
    NetSettings settings;
    settings.clockUrl = silent.url("/date");
    NetSettings::set(settings);
    EXPECT_EQ(fetchWithin(std::chrono::seconds(3)), "error");

    // Plain http leaves a loopback host only over https: nothing is sent to another host.
    settings.clockUrl = "http://192.0.2.1/date";
    NetSettings::set(settings);
    EXPECT_EQ(fetchWithin(std::chrono::seconds(1)), "error");
}

// The host must be a loopback one as a whole. A name that only begins like one is refused, and so
// is a URL with loopback text before an @, since the host is what follows the @. The scheme's case
// does not matter.
TEST(OnlineTime, OnlyHttpsOrALoopbackHostIsReached) {
    struct Row {
        const char* url;
        bool permitted;
    };
    const Row rows[] = {
        {"http://127.0.0.1:9810/gamerank", true},
        {"http://127.1.2.3/x", true},
        {"http://localhost:80/x", true},
        {"http://[::1]:9810/x", true},
        {"https://ranks.example.org/gamerank", true},
        {"HTTPS://ranks.example.org", true},
        {"http://ranks.example.org/gamerank", false},
        {"http://127.0.0.1.example.org/", false},
        {"http://127.0.0.1@ranks.example.org/", false},
        {"http://1270.0.0.1/", false},
        {"ftp://127.0.0.1/", false},
        {"127.0.0.1:9810", false},
        {"", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        EXPECT_EQ(isPermittedUrl(row.url), row.permitted);
    }
}

// The day of the year is counted as it stands, so day 1 of 2016 gives 86400 and the last day of
// 2015 gives 0. Day 366 passes in leap years only, and hour 24 is refused.
TEST(OnlineTime, SecondsCountFromTheStartOfTwentySixteen) {
    struct Row {
        const char* text;
        std::optional<int32_t> seconds;
    };
    const Row rows[] = {
        {"2016-1-0-0-0", 86400},
        {"2016-366-23-59-59", 366 * 86400 + 86399},
        {"2017-1-0-0-10", 367 * 86400 + 10}, // runs on across New Year
        {"2015-365-0-0-0", 0},
        {"error", std::nullopt},
        {"2016-0-1-1-1", std::nullopt},
        {"2015-366-1-1-1", std::nullopt},
        {"2016-12-24-0-0", std::nullopt},
        {"2016-12-1-1", std::nullopt},
        {"2016-12-1-1-x", std::nullopt},
        {"2099-1-0-0-0", std::nullopt}, // past 32 bits
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(TimeMgr::secondsOf(row.text), row.seconds);
    }
}

} // namespace
