// The ranking and gift-code client without a service: the request texts byte for byte, the parsing of
// replies into the manager's records (with every kind of bad reply refused whole), the server day, and
// playing offline.
#include "net/NetDataMgr.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <string>
#include <vector>

#include "LocalServers.h"
#include "base/TextJoin.h"
#include "data/UserData.h"
#include "net/NetRequests.h"
#include "net/NetTestSupport.h"
#include "net/RankReplyParser.h"
#include "network/HttpClient.h"
#include "network/HttpRequest.h"
#include "network/HttpResponse.h"

using tessel::network::HttpClient;
using tessel::network::HttpRequest;
using tessel::network::HttpResponse;

namespace {

// Feeds hand-made responses straight into the manager's parsers, so most tests need no server. The
// state() text then serves as a before-and-after comparison.
class NetDataMgrTest : public NetTest {
protected:
    NetDataMgr* net() { return NetDataMgr::getInstance(); }

    // Parses a reply as the HTTP client would hand it over.
    bool parseRank(const std::string& body, int64_t status = 200, bool succeeded = true) {
        // The parsers are given no client, just as the offline reply in a later test arrives with
        // a null one.
        return withResponse(body, status, succeeded, [this](HttpResponse* response) {
            return net()->parseRankReply(nullptr, response);
        });
    }
    bool parseSettle(const std::string& body) {
        return withResponse(body, 200, true, [this](HttpResponse* response) {
            return net()->parseSettleReply(nullptr, response);
        });
    }
    // Builds a response, lends it to the given parse step and returns that step's result. The
    // response is released before this returns, so the step must copy whatever it wants to keep.
    template <class F> bool withResponse(const std::string& body, int64_t status, bool succeeded, F parse) {
        auto* request = new HttpRequest();
        auto* response = new HttpResponse(request);
        // The test gives up its own reference once the response has been built over the request.
        request->release();
        response->setSucceeded(succeeded);
        response->setResponseCode(status);
        // The body goes in as bare bytes without a terminating zero, so a parser has to go by the
        // length of the data.
        response->setResponseData(std::vector<char>(body.begin(), body.end()));
        const bool parsed = parse(response);
        response->release();
        return parsed;
    }

    // Everything the manager shows, as one text, to see that a refused reply changed nothing.
    std::string state() {
        std::string text = std::to_string(net()->isRankLoaded()) + std::to_string(net()->isRankListLoaded()) +
                           std::to_string(net()->isSettleLoaded()) + " day " +
                           std::to_string(net()->getServerDay()) + " " + net()->getRankReply().account + "/" +
                           net()->getRankReply().nick;
        const auto entries = [&text](const RankEntry& e) {
            text += tessel::joinText(" ", e.node, ":", e.index, ":", e.value, ":", e.nick);
        };
        for (const RankEntry& e : net()->getRankReply().own) {
            entries(e);
        }
        // Each slot is written out, the empty ones included, so a reply that was applied in part
        // before being refused would still show as a difference.
        for (int g = 0; g < 2; ++g) {
            text += tessel::joinText(" group ", net()->getRankList().nodes[g]);
            for (const RankEntry& e : net()->getRankList().groups[g]) {
                entries(e);
            }
        }
        return text;
    }
};

// A well-formed account: the ranking test shows that it is accepted while the short "ABC" is not.
const char* const kAccount = "0123456789abcdef0123456789abcdef";

TEST_F(NetDataMgrTest, TheRequestsAreTheServicesTextsByteForByte) {
    SaveRecord& record = UserData::getInstance()->current();
    record.account = kAccount;
    // A quote, a backslash, one three-byte character and a newline. In the expected body the first
    // two are escaped, the character stays as raw bytes and the newline is gone.
    record.nick = "Q\"\\\xe4\xb8\xad\n";
    record.headId = 3;
    record.totalFloor = 41;
    record.weeklyScore = 1200;
    // The whole text is compared, so the order of the members counts as well as their values.
    // headId goes out as roleid, weeklyScore as run, and the 41 set as totalFloor appears both as
    // level and as diamond.
    EXPECT_EQ(
        buildUpdateRoleBody(record),
        tessel::joinText(
            "{\"gameid\":2,\"chnlid\":\"1\",\"version\":3,\"account\":\"", kAccount,
            "\",\"nick\":\"Q\\\"\\\\\xe4\xb8\xad\",\"roleid\":3,\"level\":41,\"run\":1200,\"diamond\":41}"));
    EXPECT_EQ(buildSettleQuery(kAccount), tessel::joinText("gameid=2&version=3&account=", kAccount));
    // Blanks are removed from the code wherever they stand, while in the account they are kept as
    // %20. Escaping & and = keeps a typed code from starting a parameter of its own.
    EXPECT_EQ(buildCheckCodeQuery(" AB 12 &x=y ", "a b"),
              "appId=2&channel=1&code=AB12%26x%3Dy&account=a%20b");
    // Bytes outside ASCII are escaped one by one in upper-case hex, and the marks -._~ stay as
    // they are. An empty account still sends its key.
    EXPECT_EQ(buildCheckCodeQuery("\xe4\xb8\xad-._~", ""), "appId=2&channel=1&code=%E4%B8%AD-._~&account=");
}

TEST_F(NetDataMgrTest, TheNicknameLosesControlsDirectionMarksAndInvalidBytesAndIsCutAtACharacterBoundary) {
    const std::string chinese = "\xe4\xb8\xad"; // three bytes
    // Eleven of these make 33 bytes, one above the limit of 32. Cutting at 32 would split the last
    // character, so the expected name ends after ten of them, at 30 bytes.
    std::string elevenChinese;
    for (int i = 0; i < 11; ++i) {
        elevenChinese += chinese;
    }
    struct Row {
        const char* name;
        std::string nick, sent;
    };
    // Some literals are split because a hex escape takes in all the hex digits that follow it:
    // "\x7fd" would be read as a single escape, swallowing the letter d. Unwanted bytes are
    // dropped one sequence at a time and the rest of the name survives, as in the row that leaves
    // "az".
    const Row rows[] = {
        {"plain", "Rook", "Rook"},
        {"controls",
         "a\tb\nc\x7f"
         "d\xc2\x85",
         "abcd"},
        {"invalid bytes", "a\xff\xc0\xafz\xed\xa0\x80", "az"},
        {"marks, overrides and isolates that turn the text",
         "\xe2\x80\xae"
         "a\xe2\x80\x8f"
         "b\xe2\x81\xa6"
         "c\xe2\x81\xa9\xd8\x9c"
         "d\xe2\x80\xaa",
         "abcd"},
        {"a truncated sequence at the end", "ab\xe4\xb8", "ab"},
        {"33 bytes are cut to 30, never mid-character", elevenChinese, elevenChinese.substr(0, 30)},
        {"exactly 32", std::string(32, 'x'), std::string(32, 'x')},
        {"33 ASCII", std::string(33, 'x'), std::string(32, 'x')},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(sanitizeNick(row.nick), row.sent);
    }
}

TEST_F(NetDataMgrTest, ARankReplyFillsTheOwnSlotsTheListAndTheServerDay) {
    // The values before any reply: rank 0, day -1, weekday 1 and no group at all. Callers see
    // these until a reply has been accepted.
    EXPECT_EQ(net()->getOwnRank(), 0);
    EXPECT_EQ(net()->getServerDay(), -1);
    EXPECT_EQ(net()->getServerWeekday(), 1);
    EXPECT_EQ(net()->getRankGroup(), nullptr);
    // The ranks come with node 1002 first, and the own rank must still be the 57 of node 1001.
    // Places 1 to 30 fill the list's slots, and the entries with index 31 and 0 are there to be
    // ignored without spoiling the reply.
    ASSERT_TRUE(parseRank(std::string(R"({"Account":")") + kAccount + R"(","nick":"me",
        "rank":[{"node":1002,"index":4,"value":9},{"node":1001,"index":57,"value":300,"nick":"me"}],
        "rank_2":[[{"node":1001,"index":1,"nick":"top"},{"node":1001,"index":30,"nick":"last"},
                   {"node":1001,"index":31,"nick":"past"},{"node":1001,"index":0,"nick":"zero"}],
                  [{"node":1002,"index":2,"nick":"lv"}]],
        "srvDate":"2016-06-13 08:00:00"})"));
    EXPECT_TRUE(net()->isRankLoaded());
    EXPECT_TRUE(net()->isRankListLoaded());
    EXPECT_FALSE(net()->isSettleLoaded());
    EXPECT_EQ(net()->getRankReply().account, kAccount);
    EXPECT_EQ(net()->getOwnRank(), 57);
    // June 12, 2016 is day 0, so the 13th is day 1, a Monday.
    EXPECT_EQ(net()->getServerDay(), 1);
    EXPECT_EQ(net()->getServerWeekday(), 1);
    // The same pointer is used again after the next reply, so the manager must update its list in
    // place.
    const RankGroup* group = net()->getRankGroup();
    ASSERT_NE(group, nullptr);
    // A place goes to the slot one below it: index 1 to slot 0 and index 30 to slot 29.
    EXPECT_EQ((*group)[0].nick, "top");
    EXPECT_EQ((*group)[29].nick, "last");
    // An empty slot has node 0. This also shows that the entries with index 31 and 0 were not
    // moved into some other slot.
    for (int k = 1; k < 29; ++k) {
        EXPECT_EQ((*group)[k].node, 0) << "slot " << k;
    }

    // A shorter reply keeps what it does not mention; a bad account and a bad date keep the old ones.
    ASSERT_TRUE(parseRank(R"({"account":"ABC","rank":[{"node":1001,"index":12}],
        "rank_2":[[{"node":1001,"index":2,"nick":"second"}]],"srvDate":"2016-06-01 00:00:00"})"));
    // The new reply replaces 57 with 12, while the entry for node 1002, which it does not mention,
    // is kept.
    EXPECT_EQ(net()->getOwnRank(), 12);
    EXPECT_EQ(net()->getRankReply().own[0].index, 4); // node 1002 kept
    EXPECT_EQ(net()->getRankReply().account, kAccount);
    EXPECT_EQ((*group)[0].nick, "top");
    EXPECT_EQ((*group)[1].nick, "second");
    EXPECT_EQ((*group)[29].nick, "last");
    // June 1 lies before day 0, so that date is passed over while the rest of the same reply is
    // applied.
    EXPECT_EQ(net()->getServerDay(), 1);
    ASSERT_TRUE(parseRank(R"({"srvDate":"2017-06-12 00:00:00"})"));
    EXPECT_EQ(net()->getServerDay(), 365);
    // With no date in the reply the day stays at 365 instead of going back to -1.
    ASSERT_TRUE(parseRank(R"({"nick":"x"})"));
    EXPECT_EQ(net()->getServerDay(), 365);
}

TEST_F(NetDataMgrTest, ABadReplyOrAFailedTransferChangesNothing) {
    // Gives the manager something to lose: own rank 5 and day 8 (June 20 less June 12). A refused
    // reply that cleared the records would show as clearly as one that was adopted.
    ASSERT_TRUE(
        parseRank(R"({"nick":"me","rank":[{"node":1001,"index":5}],"srvDate":"2016-06-20 00:00:00"})"));
    const std::string before = state();

    // Nested far deeper than a real reply, which needs only a few levels.
    std::string deep(300, '[');
    // Each of the thousand entries is valid on its own, so it is their number that gets the reply
    // refused.
    std::string thousand = R"({"rank_2":[[)";
    for (int i = 0; i < 1000; ++i) {
        thousand += std::string(i ? "," : "") + R"({"node":1001,"index":1})";
    }
    thousand += "]]}";
    struct Row {
        const char* name;
        std::string body;
        int64_t status;
        bool succeeded;
    };
    // Bodies with a usable rank carry index 1, unlike the 5 already held, so adopting one would
    // change the state text. 2147483648 is one above the largest 32-bit signed number. The nick of
    // 300 letters is refused with its whole reply, whereas the player's own long nickname is
    // merely cut before sending.
    const Row rows[] = {
        {"status 500", R"({"rank":[{"node":1001,"index":1}]})", 500, true},
        {"a failed transfer", R"({"rank":[{"node":1001,"index":1}]})", -1, false},
        {"not JSON", "<html>busy</html>", 200, true},
        {"empty", "", 200, true},
        {"truncated", R"({"rank":[{"node":1001,"index":1)", 200, true},
        {"not an object", R"([{"node":1001,"index":1}])", 200, true},
        {"deeply nested", deep, 200, true},
        {"a huge number", R"({"rank":[{"node":1001,"index":1e20}]})", 200, true},
        {"a number past 32 bits", R"({"rank":[{"node":1001,"index":2147483648}]})", 200, true},
        {"a fraction", R"({"rank":[{"node":1001,"index":1.5}]})", 200, true},
        {"a text for a number", R"({"rank":[{"node":1001,"index":"1"}]})", 200, true},
        {"a number for a text", R"({"nick":5})", 200, true},
        {"rank not an array", R"({"rank":{"node":1001}})", 200, true},
        {"an entry not an object", R"({"rank":[1001]})", 200, true},
        {"rank_2 not of arrays", R"({"rank_2":[{"node":1001,"index":1}]})", 200, true},
        {"a thousand entries", thousand, 200, true},
        {"an overlong nick", R"({"nick":")" + std::string(300, 'n') + "\"}", 200, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(parseRank(row.body, row.status, row.succeeded));
        // Compared after each row, so a change is pinned to the reply that caused it.
        EXPECT_EQ(state(), before);
    }
}

TEST_F(NetDataMgrTest, ASettleReplyFillsItsOwnRecordAndLeavesTheDay) {
    // Carries a srvDate that would be valid in a ranking reply, to show that settling does not
    // read it.
    ASSERT_TRUE(parseSettle(R"({"date":"2016-06-12","rank":[{"node":1001,"index":3}],
        "rank_2":[[{"node":1001,"index":1,"nick":"best"}]],"srvDate":"2017-01-01 00:00:00"})"));
    EXPECT_TRUE(net()->isSettleLoaded());
    EXPECT_FALSE(net()->isRankLoaded());
    // The two own ranks are kept apart: settling sets this one to 3, while getOwnRank() still
    // gives 0.
    EXPECT_EQ(net()->getSettleOwnRank(), 3);
    EXPECT_EQ(net()->getOwnRank(), 0);
    EXPECT_EQ(net()->getSettleReply().date, "2016-06-12");
    EXPECT_EQ(net()->getSettleReply().list.groups[0][0].nick, "best");
    EXPECT_EQ(net()->getServerDay(), -1);
}

TEST_F(NetDataMgrTest, AGiftCodeVerdictNamesOnlyTheSetsThatExist) {
    struct Row {
        const char* body;
        int64_t status;
        const char* verdict;
    };
    // The first number is the status inside the body, the second column the HTTP status. Types 1
    // and 8 pass, while 0, 9 and an absent type all become 0 with the status kept. An HTTP 500
    // gives no verdict, however good its body.
    const Row rows[] = {
        {R"({"status":200,"type":8})", 200, "200/8"},
        {R"({"status":200,"type":1})", 200, "200/1"},
        {R"({"status":200,"type":9})", 200, "200/0"},
        {R"({"status":200,"type":0})", 200, "200/0"},
        {R"({"status":409})", 200, "409/0"},
        {R"({"status":200,"type":3})", 500, "none"},
        {"<html>", 200, "none"},
        {"[200,3]", 200, "none"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.body);
        std::string verdict;
        withResponse(row.body, row.status, true, [&verdict](HttpResponse* response) {
            // The parser is static and hands back a value, so a verdict leaves nothing behind in
            // the manager. An empty result stands for a reply that could not be used.
            const std::optional<NetDataMgr::CodeVerdict> parsed = NetDataMgr::parseCheckCodeReply(response);
            verdict = parsed ? std::to_string(parsed->status) + "/" + std::to_string(parsed->type) : "none";
            // withResponse() wants a bool from its step; the result that matters here is left in
            // verdict.
            return true;
        });
        EXPECT_EQ(verdict, row.verdict);
    }
}

TEST_F(NetDataMgrTest, OfflineNothingIsSentAndTheLocalReplyTurnsTheDayNextFrame) {
    tessel::test::LocalHttpServer server;
    int hits = 0;
    server.server().Post("/gamerank/updaterole", [&hits](const httplib::Request&, httplib::Response& res) {
        ++hits;
        res.set_content("{}", "application/json");
    });
    ASSERT_TRUE(server.start());

    // Handlers add their names as they run, so the list checks the order of the answers as well as
    // their results.
    std::vector<std::string> answers;
    net()->requestUpdateRole([&](HttpClient* client, HttpResponse* response) {
        EXPECT_EQ(client, nullptr);
        answers.push_back(tessel::joinText("updaterole ", net()->parseRankReply(client, response) ? 1 : 0));
    });
    net()->requestSettle([&](HttpClient* client, HttpResponse* response) {
        answers.push_back(tessel::joinText("settle ", net()->parseSettleReply(client, response) ? 1 : 0));
    });
    net()->requestCheckCode("CODE", [&](HttpClient*, HttpResponse* response) {
        answers.push_back(tessel::joinText("checkCode ", response->isSucceeded() ? 1 : 0));
    });
    EXPECT_TRUE(answers.empty()); // answered next frame, as a real reply would be
    ASSERT_TRUE(net_test::runFramesUntil([&] { return answers.size() == 3; }));
    // Offline, updaterole gets a local reply that the usual parser accepts, while settle and
    // checkCode are answered as failures.
    EXPECT_EQ(answers, (std::vector<std::string>{"updaterole 1", "settle 0", "checkCode 0"}));
    EXPECT_EQ(hits, 0);

    // The expected day is made from the local date and sent through the same serverDayOf(), so the
    // test holds on whatever day it runs. The time of day is fixed because only the date counts.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char today[32];
    std::strftime(today, sizeof today, "%Y-%m-%d 00:00:00", &local);
    const std::optional<ServerDay> expected = serverDayOf(today);
    ASSERT_TRUE(expected.has_value());
    EXPECT_EQ(net()->getServerDay(), expected->day);
    // The local reply moves the day but must not pass for ranking data, so the three loaded flags
    // stay false.
    EXPECT_FALSE(net()->isRankLoaded());
    EXPECT_FALSE(net()->isRankListLoaded());
    EXPECT_FALSE(net()->isSettleLoaded());
}

TEST_F(NetDataMgrTest, AStatus500OrARefusedConnectionChangesNothing) {
    tessel::test::LocalHttpServer server;
    server.server().Post("/gamerank/updaterole", [](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        // The body would be perfectly good with status 200, setting the rank to 1 and the day to
        // 19, so only the status can be what stops it.
        res.set_content(R"({"rank":[{"node":1001,"index":1}],"srvDate":"2016-07-01 00:00:00"})",
                        "application/json");
    });
    ASSERT_TRUE(server.start());
    HttpClient::getInstance()->setTimeoutForConnect(2);
    // A port that was just free and has no listener: the connection is refused.
    std::string refused;
    {
        tessel::test::LocalHttpServer closed;
        ASSERT_TRUE(closed.start());
        refused = closed.url("/gamerank");
    }
    // Both kinds of failure take the same path: one reaches a server and gets an error, the other
    // never connects. In either case the handler is called and the parser has to refuse.
    for (const std::string& base : {server.url("/gamerank"), refused}) {
        SCOPED_TRACE(base);
        NetSettings settings;
        settings.rankServiceUrl = base;
        NetSettings::set(settings);
        int answered = 0;
        // Starts as true so that the check below passes only if the parser really returned false.
        bool parsed = true;
        net()->requestUpdateRole([&](HttpClient* client, HttpResponse* response) {
            parsed = net()->parseRankReply(client, response);
            ++answered;
        });
        ASSERT_TRUE(net_test::runFramesUntil([&] { return answered == 1; }));
        EXPECT_FALSE(parsed);
        EXPECT_FALSE(net()->isRankLoaded());
        EXPECT_EQ(net()->getServerDay(), -1);
        EXPECT_EQ(net()->getOwnRank(), 0);
    }
}

TEST(NetDataMgr, TheServerDayCountsFromTheTwelfthOfJuneTwentySixteen) {
    struct Row {
        const char* srvDate;
        bool valid;
        int day, weekday;
    };
    // Day 0 is a Sunday, weekday 7. Day 365 is 52 weeks and one day later, hence Monday, 1, and
    // day 8 is a Monday as well. The row "2016-6-20 x" shows that one-digit months and an
    // unreadable time are accepted, since only the date matters.
    const Row rows[] = {
        {"2016-06-12 10:00:00", true, 0, 7},
        {"2016-06-13 00:00:00", true, 1, 1},
        {"2017-06-12 23:59:59", true, 365, 1},
        {"2016-6-20 x", true, 8, 1},
        {"2016-06-11 10:00:00", false, 0, 0}, // before day 0
        {"2016-02-30 10:00:00", false, 0, 0}, // no such date
        {"2016-13-01 10:00:00", false, 0, 0},
        {"", false, 0, 0},
        {"yesterday", false, 0, 0},
        {"99999999-01-01 00:00:00", false, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.srvDate);
        const std::optional<ServerDay> day = serverDayOf(row.srvDate);
        ASSERT_EQ(day.has_value(), row.valid);
        // The rows marked invalid have zeros for day and weekday merely to fill the columns; there
        // is no value to compare them with.
        if (day) {
            EXPECT_EQ(day->day, row.day);
            EXPECT_EQ(day->weekday, row.weekday);
        }
    }
}

} // namespace
