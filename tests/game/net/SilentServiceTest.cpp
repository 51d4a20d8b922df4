// A ranking service that takes the connection and never answers: the request gives up within its
// bound of 15 s, with the client's timeouts as the game runs them, and says so in one line. The wait is
// the bound itself, so the test lives in the suite of the slow ones.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "LocalServers.h"
#include "data/UserData.h"
#include "net/NetDataMgr.h"
#include "net/NetRequests.h"
#include "net/NetTestSupport.h"
#include "network/HttpClient.h"
#include "network/HttpResponse.h"
#include "support/LogCapture.h"

using tessel::network::HttpClient;
using tessel::network::HttpResponse;

namespace {

class SilentServiceTest : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        _connectTimeout = HttpClient::getInstance()->getTimeoutForConnect();
        HttpClient::getInstance()->setTimeoutForConnect(30); // the client's own default
    }
    void TearDown() override {
        HttpClient::getInstance()->setTimeoutForConnect(_connectTimeout);
        NetDataMgr::destroyInstance();
        NetTest::TearDown();
    }
    int _connectTimeout = 30;
};

TEST_F(SilentServiceTest, ARankingRequestToAServiceThatNeverAnswersGivesUpWithinItsBoundWithALine) {
    tessel::test::RawTcpServer silent(""); // accepts, reads nothing, answers nothing
    ASSERT_TRUE(silent.start());
    NetSettings settings;
    settings.rankServiceUrl = silent.url("/gamerank");
    NetSettings::set(settings);
    UserData::getInstance()->current().account = "0123456789abcdef0123456789abcdef";
    tessel::test::LogCapture log;

    bool answered = false;
    bool succeeded = true;
    const auto start = std::chrono::steady_clock::now();
    NetDataMgr::getInstance()->requestUpdateRole([&](HttpClient*, HttpResponse* response) {
        answered = true;
        succeeded = response && response->isSucceeded();
    });
    ASSERT_TRUE(net_test::runFramesUntil([&] { return answered; }, 40.0));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_FALSE(succeeded);
    // The bound (kServiceRequestSeconds), and the frame that delivers the answer.
    EXPECT_LE(seconds, 15.0 + 1.0);

    std::vector<std::string> lines;
    for (const std::string& line : log.takeLines()) {
        if (line.find("updaterole") != std::string::npos) {
            lines.push_back(line);
        }
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("'updaterole'"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("failed"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find("0123456789abcdef0123456789abcdef"), std::string::npos) << lines[0];
}

} // namespace
