// The client against our own service, run as its own program on 127.0.0.1: a nickname that arrives
// intact, accounts given and kept, places of two players across a change of week and the settle of
// the week before, gift codes taken once, and bodies the service refuses without falling over.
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

} // namespace
