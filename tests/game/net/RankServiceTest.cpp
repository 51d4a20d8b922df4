// The client against our own service, run as its own program on 127.0.0.1: a nickname that arrives
// intact, accounts given and kept, places of two players across a change of week and the settle of
// the week before, gift codes taken once, and bodies the service refuses without falling over; and the
// service checking who is who: accounts it never gave, runs no floors can score, the week's best, the
// pace of a player, and nicknames that would hide or turn text.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <string>

#include "base/TextJoin.h"
#include "data/GameUtils.h"
#include "data/ParamMgr.h"
#include "data/UserData.h"
#include "net/NetDataMgr.h"
#include "net/NetRequests.h"
#include "net/NetTestSupport.h"
#include "net/RankServiceProcess.h"
#include "network/HttpClient.h"
#include "network/HttpResponse.h"
#include "rewards/BoxRules.h"
#include "rewards/Rewards.h"
#include "support/LogCapture.h"

using tessel::network::HttpClient;
using tessel::network::HttpResponse;

namespace {

class RankServiceTest : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        _database = _scratch.file("ranks.db");
    }
    void TearDown() override {
        releaseRandomSeed();
        NetTest::TearDown();
    }

    bool startService(const char* date) {
        _service.stop();
        if (!_service.start(_database, date)) {
            return false;
        }
        NetSettings settings;
        settings.rankServiceUrl = _service.rankUrl();
        settings.giftServiceUrl = _service.giftUrl();
        NetSettings::set(settings);
        return true;
    }

    // Plays one "updaterole" as the player of the save data, and keeps the account it was given.
    bool updateRole(const std::string& nick, int run, int floors) {
        SaveRecord& record = UserData::getInstance()->current();
        record.nick = nick;
        record.weeklyScore = run;
        record.totalFloor = floors;
        bool parsed = false, answered = false;
        NetDataMgr::getInstance()->requestUpdateRole([&](HttpClient* client, HttpResponse* response) {
            parsed = NetDataMgr::getInstance()->parseRankReply(client, response);
            answered = true;
        });
        if (!net_test::runFramesUntil([&] { return answered; })) {
            return false;
        }
        record.account = NetDataMgr::getInstance()->getRankReply().account;
        return parsed;
    }
    bool settle() {
        bool parsed = false, answered = false;
        NetDataMgr::getInstance()->requestSettle([&](HttpClient* client, HttpResponse* response) {
            parsed = NetDataMgr::getInstance()->parseSettleReply(client, response);
            answered = true;
        });
        return net_test::runFramesUntil([&] { return answered; }) && parsed;
    }
    // The status and type the service gave for the code, "failed" for no reply.
    std::string checkCode(const std::string& code) {
        std::string verdict;
        NetDataMgr::getInstance()->requestCheckCode(code, [&](HttpClient*, HttpResponse* response) {
            const std::vector<char>& body = response->getResponseData();
            verdict = response->isSucceeded() ? std::string(body.begin(), body.end()) : "failed";
            const std::optional<NetDataMgr::CodeVerdict> parsed = NetDataMgr::parseCheckCodeReply(response);
            verdict += parsed ? tessel::joinText(" ", parsed->status, "/", parsed->type) : " none";
        });
        net_test::runFramesUntil([&] { return !verdict.empty(); });
        return verdict;
    }
    // Switches to another player of the same device (a second save).
    void becomePlayer(const std::string& account) {
        UserData::getInstance()->current().account = account;
        NetDataMgr::destroyInstance();
    }

    // A request of our own, outside the game's client.
    httplib::Result post(const std::string& body) {
        httplib::Client client("127.0.0.1", _service.rankPort());
        return client.Post("/gamerank/updaterole", body, "application/json");
    }
    httplib::Result checkCodeDirectly(const std::string& code, const std::string& account) {
        const std::string gift = _service.giftUrl();
        httplib::Client client("127.0.0.1", std::atoi(gift.c_str() + gift.rfind(':') + 1));
        return client.Get(
            tessel::joinText("/gamecode/checkCode?appId=2&channel=1&code=", code, "&account=", account));
    }
    // An update of the account (empty: a new player); the account the service answered with.
    std::string update(const std::string& account, int level, int run, int* outStatus = nullptr) {
        const httplib::Result result = post(tessel::joinText(
            R"({"account":")", account, R"(","nick":"n","level":)", level, R"(,"run":)", run, "}"));
        if (outStatus) {
            *outStatus = result ? result->status : 0;
        }
        if (!result || result->status != 200) {
            return std::string();
        }
        const size_t at = result->body.find(R"("account":")");
        return at == std::string::npos ? std::string() : result->body.substr(at + 11, 32);
    }
    // The week's run the service keeps for the account at that level (its own entry of node 1001), -1
    // for none: asked with a run of 0, which never replaces the week's best.
    int weekRun(const std::string& account, int level) {
        becomePlayer(account);
        if (!updateRole("n", 0, level)) {
            return -1;
        }
        for (const RankEntry& entry : NetDataMgr::getInstance()->getRankReply().own) {
            if (entry.node == kPlayerRankNode) {
                return entry.value;
            }
        }
        return -1;
    }

    std::string _database;
    net_test::RankServiceProcess _service;
};

TEST_F(RankServiceTest, ANewPlayerGetsAnAccountAndItsNicknameArrivesIntact) {
    ASSERT_TRUE(startService("2016-06-13 09:30:00"));
    ASSERT_TRUE(updateRole("Q\"\\\xe4\xb8\xad\n", 70, 12));
    NetDataMgr* net = NetDataMgr::getInstance();
    EXPECT_TRUE(isServiceAccount(net->getRankReply().account)) << net->getRankReply().account;
    EXPECT_EQ(net->getRankReply().nick, "Q\"\\\xe4\xb8\xad");
    EXPECT_EQ(net->getOwnRank(), 1);
    EXPECT_EQ(net->getServerDay(), 1);
    EXPECT_EQ(net->getServerWeekday(), 1);
    const RankGroup* group = net->getRankGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ((*group)[0].nick, "Q\"\\\xe4\xb8\xad");
    EXPECT_EQ((*group)[0].value, 70);

    // The same account is kept on the next update.
    const std::string account = net->getRankReply().account;
    ASSERT_TRUE(updateRole("Rook", 90, 12));
    EXPECT_EQ(net->getRankReply().account, account);
    EXPECT_EQ((*group)[0].nick, "Rook");
    EXPECT_EQ((*group)[1].node, 0);
}

TEST_F(RankServiceTest, TwoPlayersAcrossAChangeOfWeekGetTheirPlacesAndLastWeeksSettle) {
    ASSERT_TRUE(startService("2016-06-14 10:00:00")); // server day 2, week 0
    ASSERT_TRUE(updateRole("Ann", 50, 30));
    const std::string ann = UserData::getInstance()->current().account;
    becomePlayer("");
    ASSERT_TRUE(updateRole("Bob", 80, 10));
    const std::string bob = UserData::getInstance()->current().account;
    EXPECT_NE(ann, bob);
    EXPECT_EQ(NetDataMgr::getInstance()->getOwnRank(), 1);
    const RankGroup* group = NetDataMgr::getInstance()->getRankGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ((*group)[0].nick, "Bob");
    EXPECT_EQ((*group)[1].nick, "Ann");
    // Other players' accounts are never shown: an account is a player's only key.
    EXPECT_EQ((*group)[1].account, "");
    EXPECT_EQ((*group)[0].account, bob);
    // The all-time level ranking puts Ann first.
    EXPECT_EQ(NetDataMgr::getInstance()->getRankReply().own[1].node, 1002);
    EXPECT_EQ(NetDataMgr::getInstance()->getRankReply().own[1].index, 2);

    // A week later (day 9, week 1), from the same database: Ann alone has run this week.
    ASSERT_TRUE(startService("2016-06-21 10:00:00"));
    becomePlayer(ann);
    ASSERT_TRUE(updateRole("Ann", 5, 31));
    EXPECT_EQ(NetDataMgr::getInstance()->getOwnRank(), 1);
    EXPECT_EQ(NetDataMgr::getInstance()->getServerDay(), 9);
    ASSERT_TRUE(settle());
    EXPECT_EQ(NetDataMgr::getInstance()->getSettleOwnRank(), 2);
    EXPECT_EQ(NetDataMgr::getInstance()->getSettleReply().date, "2016-06-12");
    becomePlayer(bob);
    ASSERT_TRUE(settle());
    EXPECT_EQ(NetDataMgr::getInstance()->getSettleOwnRank(), 1);

    // The first place's box is of type 6: the same draws give what the box rules roll for it.
    ASSERT_TRUE(ParamMgr::getInstance()->loadBoxConfig());
    RewardList rewards;
    fixRandomSeed(6);
    rollRankRewards(NetDataMgr::getInstance()->getSettleOwnRank(), rewards);
    RewardList rolled;
    fixRandomSeed(6);
    BoxRules::rollRewards(6, 0, rolled);
    ASSERT_FALSE(rolled.empty());
    ASSERT_EQ(rewards.size(), rolled.size());
    for (size_t k = 0; k < rolled.size(); ++k) {
        EXPECT_EQ(rewards[k].itemId, rolled[k].itemId);
        EXPECT_EQ(rewards[k].count, rolled[k].count);
    }
}

TEST_F(RankServiceTest, AGiftCodeIsTakenOncePerAccount) {
    ASSERT_EQ(net_test::RankServiceProcess::addCode(_database, "SPRING16", 3, 5), 0);
    EXPECT_NE(net_test::RankServiceProcess::addCode(_database, "BAD", 9, 5), 0);
    ASSERT_TRUE(startService("2016-06-13 09:30:00"));
    ASSERT_TRUE(updateRole("Ann", 1, 1));
    EXPECT_EQ(checkCode(" SPRING 16 "), R"({"status":200,"type":3} 200/3)");
    EXPECT_EQ(checkCode("SPRING16"), R"({"status":409} 409/0)");
    EXPECT_EQ(checkCode("WINTER16"), R"({"status":404} 404/0)");
    becomePlayer("");
    ASSERT_TRUE(updateRole("Bob", 1, 1));
    EXPECT_EQ(checkCode("SPRING16"), R"({"status":200,"type":3} 200/3)");
    ASSERT_EQ(net_test::RankServiceProcess::addCode(_database, "EIGHT", 8, 1), 0);
    EXPECT_EQ(checkCode("EIGHT"), R"({"status":200,"type":8} 200/8)");
    NetDataMgr::getInstance()->destroyInstance();
    NetSettings::set(NetSettings{});
    EXPECT_EQ(checkCode("EIGHT"), "failed none"); // offline: nothing sent

    RewardList rewards;
    fillGiftCodeRewards(3, rewards);
    ASSERT_EQ(rewards.size(), 5u);
    EXPECT_EQ(rewards[4].itemId, 1536);
}

TEST_F(RankServiceTest, OverHttpsOnlyTheCertificateOfTheCaFileSettingIsTrusted) {
    const std::string certificate = _scratch.file("service.pem");
    const std::string key = _scratch.file("service.key");
    const std::string make =
        tessel::joinText("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
                         "-addext subjectAltName=IP:127.0.0.1 -keyout '",
                         key, "' -out '", certificate, "' >/dev/null 2>&1");
    ASSERT_EQ(std::system(make.c_str()), 0) << "openssl makes the test's certificate";
    ASSERT_TRUE(_service.startSecure(_database, "2016-06-13 09:30:00", certificate, key));
    ASSERT_EQ(_service.rankUrl().rfind("https://127.0.0.1:", 0), 0u) << _service.rankUrl();
    NetSettings settings;
    settings.rankServiceUrl = _service.rankUrl();
    NetSettings::set(settings);
    EXPECT_FALSE(updateRole("Ann", 1, 1)); // the system's authorities do not know it
    EXPECT_FALSE(NetDataMgr::getInstance()->isRankLoaded());
    settings.caFile = certificate;
    NetSettings::set(settings);
    ASSERT_TRUE(updateRole("Ann", 1, 1));
    EXPECT_EQ(NetDataMgr::getInstance()->getServerDay(), 1);
    // Plain http to a host other than a loopback one is not sent at all: the game plays offline.
    settings.rankServiceUrl = "http://192.0.2.1:9810/gamerank";
    NetSettings::set(settings);
    NetDataMgr::destroyInstance();
    EXPECT_TRUE(updateRole("Ann", 1, 1));
    EXPECT_FALSE(NetDataMgr::getInstance()->isRankLoaded());
    EXPECT_TRUE(loggedLineWith({"net:", "plain http", "192.0.2.1"}));
}

TEST_F(RankServiceTest, BadRequestsAreRefusedWithDateAndTheServiceGoesOn) {
    ASSERT_TRUE(startService("2016-11-06 08:49:37"));
    httplib::Client client("127.0.0.1", _service.rankPort());
    struct Row {
        const char* name;
        std::string body;
        int status;
    };
    std::string deep(100000, '[');
    const Row rows[] = {
        {"not JSON", "hello", 400},
        {"an array", "[1,2]", 400},
        {"truncated", R"({"account":"","nick":"a)", 400},
        {"a text for a number", R"({"account":"","run":"7"})", 400},
        {"a negative run", R"({"account":"","run":-7})", 400},
        {"a huge run", R"({"account":"","run":1e30})", 400},
        {"a foreign account", R"({"account":"' OR 1=1 --","run":7})", 400},
        {"invalid UTF-8", "{\"account\":\"\",\"nick\":\"\xff\"}", 400},
        {"an overlong nick", R"({"account":"","nick":")" + std::string(200, 'n') + "\"}", 400},
        {"too large", deep, 413},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const httplib::Result result = client.Post("/gamerank/updaterole", row.body, "application/json");
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, row.status);
        EXPECT_EQ(result->get_header_value("Date"), "Sun, 06 Nov 2016 08:49:37 GMT");
    }
    const httplib::Result settle = client.Get("/gamerank/settle?gameid=2&version=3&account=nobody");
    ASSERT_TRUE(settle);
    EXPECT_EQ(settle->status, 400);
    // The clock page answers with its Date and nothing else.
    const httplib::Result clock = client.Get("/clock");
    ASSERT_TRUE(clock);
    EXPECT_EQ(clock->status, 204);
    EXPECT_EQ(clock->get_header_value("Date"), "Sun, 06 Nov 2016 08:49:37 GMT");
    const httplib::Result missing = client.Get("/gamerank/nothing");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    EXPECT_TRUE(missing->has_header("Date"));
    ASSERT_TRUE(updateRole("Ann", 3, 3));
    EXPECT_EQ(NetDataMgr::getInstance()->getOwnRank(), 1);
    EXPECT_TRUE(_service.stop());
}

TEST_F(RankServiceTest, AnAccountTheServiceNeverGaveIsUnknownToEveryRoute) {
    ASSERT_TRUE(startService("2016-06-13 09:30:00"));
    const std::string forged = "0123456789abcdef0123456789abcdef";
    const httplib::Result updated =
        post(tessel::joinText(R"({"account":")", forged, R"(","nick":"x","run":5})"));
    ASSERT_TRUE(updated);
    EXPECT_EQ(updated->status, 403);
    EXPECT_EQ(updated->body, R"({"status":403,"error":"unknown account"})");
    httplib::Client client("127.0.0.1", _service.rankPort());
    const httplib::Result settled =
        client.Get(tessel::joinText("/gamerank/settle?gameid=2&version=3&account=", forged));
    ASSERT_TRUE(settled);
    EXPECT_EQ(settled->status, 403);
    const httplib::Result checked = checkCodeDirectly("ANY", forged);
    ASSERT_TRUE(checked);
    EXPECT_EQ(checked->status, 403);
    // Nothing of it was kept: the forged account is still unknown, and a real one stands alone.
    const std::string real = update("", 1, 10);
    ASSERT_TRUE(isServiceAccount(real));
    const httplib::Result again =
        post(tessel::joinText(R"({"account":")", forged, R"(","nick":"x","run":5})"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 403);
    ASSERT_TRUE(updateRole("n", 10, 1)); // the game's player, a new account
    const RankGroup* group = NetDataMgr::getInstance()->getRankGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ((*group)[2].node, 0) << "two players, no forged third";
}

TEST_F(RankServiceTest, ASavedAccountTheServiceNeverGaveIsReplacedAsOnAFirstRun) {
    ASSERT_TRUE(startService("2016-06-13 09:30:00"));
    const std::string forged = "0123456789abcdef0123456789abcdef";
    becomePlayer(forged);
    tessel::test::LogCapture log;
    ASSERT_TRUE(updateRole("Ann", 10, 3));
    const std::string given = NetDataMgr::getInstance()->getRankReply().account;
    EXPECT_TRUE(isServiceAccount(given)) << given;
    EXPECT_NE(given, forged);
    EXPECT_TRUE(
        log.sawLineContaining("net: the service does not know the saved account; asking for a new one"));
    // The new account is the player's from now on: the next update keeps it.
    ASSERT_TRUE(updateRole("Ann", 10, 3));
    EXPECT_EQ(NetDataMgr::getInstance()->getRankReply().account, given);
    EXPECT_EQ(UserData::getInstance()->current().account, given);
}

TEST_F(RankServiceTest, OnlyAccountsItGaveTakeACodeAndEachOnlyOnce) {
    ASSERT_EQ(net_test::RankServiceProcess::addCode(_database, "TWICE", 2, 2), 0);
    ASSERT_TRUE(startService("2016-06-13 09:30:00"));
    // Made-up accounts cannot use the shared code up.
    for (int i = 0; i < 4; ++i) {
        const httplib::Result result =
            checkCodeDirectly("TWICE", tessel::joinText("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", i));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 403);
    }
    const std::string ann = update("", 1, 1);
    const std::string bob = update("", 1, 1);
    const std::string cid = update("", 1, 1);
    struct Row {
        const std::string* account;
        const char* body;
    };
    const Row rows[] = {
        {&ann, R"({"status":200,"type":2})"},
        {&ann, R"({"status":409})"},
        {&bob, R"({"status":200,"type":2})"},
        {&cid, R"({"status":410})"},
    };
    for (const Row& row : rows) {
        const httplib::Result result = checkCodeDirectly("TWICE", *row.account);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200);
        EXPECT_EQ(result->body, row.body);
    }
}

TEST_F(RankServiceTest, ARunBeyondWhatItsFloorsCanScoreIsRefusedAndTheWeekKeepsItsBest) {
    ASSERT_TRUE(startService("2016-06-13 09:30:00")); // week 0
    // A floor scores at most 2 x 49 + 10 = 108 (the character table's top level is 49).
    struct Row {
        const char* name;
        int level;
        int run;
        int status;
    };
    const Row rows[] = {
        {"every floor at the top score", 10, 1080, 200},
        {"one point more than ten floors give", 10, 1081, 400},
        {"the largest number", 10, 2147483647, 400},
        {"points without a floor", 0, 1, 400},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int status = 0;
        update("", row.level, row.run, &status);
        EXPECT_EQ(status, row.status);
    }
    const std::string ann = update("", 100, 500);
    ASSERT_TRUE(isServiceAccount(ann));
    update(ann, 100, 300);
    EXPECT_EQ(weekRun(ann, 100), 500) << "a worse run does not replace the week's best";
    update(ann, 100, 5000);
    EXPECT_EQ(weekRun(ann, 100), 5000);

    // The first update of the next week still carries last week's score: only what two new floors can
    // score counts for the new week.
    ASSERT_TRUE(startService("2016-06-20 09:30:00")); // week 1
    update(ann, 102, 5000);
    EXPECT_EQ(weekRun(ann, 102), 216);
    update(ann, 103, 108);
    EXPECT_EQ(weekRun(ann, 103), 216);
    update(ann, 105, 500);
    EXPECT_EQ(weekRun(ann, 105), 500);
}

TEST_F(RankServiceTest, FloorsClimbedFasterThanTheyCanBeFoughtAreRefusedAndANewPlayersWeekIsBounded) {
    ASSERT_TRUE(startService("2016-06-13 09:30:00"));
    // An honest player of the week.
    const std::string ann = update("", 40, 4000);
    ASSERT_TRUE(isServiceAccount(ann));
    // A new account claiming the largest run its claimed floors allow: its week counts the 100 floors a
    // player may report at once, 100 x 108.
    const std::string forged = update("", 20000000, 2147483647);
    ASSERT_TRUE(isServiceAccount(forged));
    EXPECT_EQ(weekRun(forged, 20000000), 10800);

    // Right after an update: 100 floors more at once and one a second, not a thousand.
    int status = 0;
    update(ann, 40 + 1000, 4000, &status);
    EXPECT_EQ(status, 400);
    update(ann, 40 + 100, 4000, &status);
    EXPECT_EQ(status, 200);
    update(forged, 20000000 + 5000, 2147483647, &status);
    EXPECT_EQ(status, 400);
    EXPECT_EQ(weekRun(forged, 20000000), 10800) << "a refused update changes nothing";
}

TEST_F(RankServiceTest, UpdatesAndCodeChecksPastAPlayersPaceAreAskedToWait) {
    ASSERT_TRUE(startService("2016-06-13 09:30:00"));
    const std::string ann = update("", 1, 1);
    ASSERT_TRUE(isServiceAccount(ann));
    // The update that made the account is the address's; twenty of the account's own pass.
    int status = 0;
    for (int i = 0; i < 20; ++i) {
        update(ann, 1, 1, &status);
        ASSERT_EQ(status, 200) << "update " << i;
    }
    const httplib::Result tooMany = post(tessel::joinText(R"({"account":")", ann, R"(","level":1,"run":1})"));
    ASSERT_TRUE(tooMany);
    EXPECT_EQ(tooMany->status, 429);
    EXPECT_GE(std::atoi(tooMany->get_header_value("Retry-After").c_str()), 1);
    // Another player of the same address goes on.
    const std::string bob = update("", 1, 1);
    EXPECT_TRUE(isServiceAccount(bob));

    // Five code checks of an account at once, then it waits; twenty of an address.
    for (int i = 0; i < 5; ++i) {
        const httplib::Result check = checkCodeDirectly("NONE", bob);
        ASSERT_TRUE(check);
        EXPECT_EQ(check->status, 200) << "check " << i;
    }
    const httplib::Result sixth = checkCodeDirectly("NONE", bob);
    ASSERT_TRUE(sixth);
    EXPECT_EQ(sixth->status, 429);
    std::vector<std::string> players;
    for (int i = 0; i < 3; ++i) {
        players.push_back(update("", 1, 1));
    }
    int answered = 0;
    for (const std::string& player : players) {
        for (int i = 0; i < 5; ++i) {
            const httplib::Result check = checkCodeDirectly("NONE", player);
            answered += check && check->status == 200 ? 1 : 0;
        }
    }
    EXPECT_EQ(answered, 14) << "the address's twenty checks: six of bob's, fourteen more";
}

TEST_F(RankServiceTest, NicknamesThatHideOrTurnTextAreRefusedAndNothingIsKept) {
    ASSERT_TRUE(startService("2016-06-13 09:30:00"));
    struct Row {
        const char* name;
        const char* escaped;
    };
    const Row rows[] = {
        {"escape", "\\u001b[2J"},
        {"carriage return", "a\\rb"},
        {"line feed", "a\\nb"},
        {"bell", "a\\u0007"},
        {"nul", "a\\u0000b"},
        {"right-to-left override", "a\\u202eb"},
        {"line separator", "a\\u2028b"},
        {"right-to-left mark", "a\\u200fb"},
        {"isolate", "a\\u2066b"},
        {"a C1 control", "a\\u0085b"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const httplib::Result result =
            post(tessel::joinText(R"({"account":"","nick":")", row.escaped, R"(","level":1,"run":1})"));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 400);
    }
    ASSERT_TRUE(updateRole("Zo\xc3\xab \xe4\xb8\xad", 1, 1));
    const RankGroup* group = NetDataMgr::getInstance()->getRankGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ((*group)[0].nick, "Zo\xc3\xab \xe4\xb8\xad");
    EXPECT_EQ((*group)[1].node, 0) << "no refused player was kept";
}

} // namespace
