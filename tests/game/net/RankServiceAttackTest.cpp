// Our service under attack on 127.0.0.1: clients that trickle their requests in, a flood of idle
// connections past the cap, and a players table of 200,000 while both ports are asked at once. An
// honest request must be answered within a second through all of it.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "base/TextJoin.h"
#include "net/RankServiceProcess.h"
#include "support/TempFolder.h"

namespace {

using Clock = std::chrono::steady_clock;

// The bound on an honest answer while the service is attacked.
constexpr double kAnswerSeconds = 1.0;

// A connected, non-blocking TCP socket to 127.0.0.1; -1 when it does not connect.
int connectTo(int port) {
    // Close-on-exec keeps the socket out of the service program should one be started later. The
    // connect itself blocks; only afterwards is the socket made non-blocking.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0) {
            ::close(fd);
        }
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

// Whether the service closed the connection (reading what it sent first into `received`).
bool closedByService(int fd, std::string* received) {
    char bytes[512];
    while (true) {
        // Reads until nothing is left: 0 is an orderly close, EAGAIN means still open with nothing
        // to read, and another error, such as a reset, counts as closed.
        const ssize_t got = ::recv(fd, bytes, sizeof bytes, MSG_DONTWAIT);
        if (got > 0) {
            received->append(bytes, static_cast<size_t>(got));
            continue;
        }
        return got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
    }
}

// The outcome of one request; the status stays 0 when no reply came.
struct Probe {
    bool answered = false;
    int status = 0;
    double seconds = 0;
};

// One honest request on a connection of its own, with the answer bound as its timeouts.
Probe probe(int port, const std::string& path) {
    httplib::Client client("127.0.0.1", port);
    // Connecting and reading each get the full bound, so together they could exceed it. That is
    // why the tests also compare the measured seconds.
    client.set_connection_timeout(std::chrono::milliseconds(static_cast<int>(kAnswerSeconds * 1000)));
    client.set_read_timeout(std::chrono::milliseconds(static_cast<int>(kAnswerSeconds * 1000)));
    const Clock::time_point start = Clock::now();
    const httplib::Result result = client.Get(path);
    Probe outcome;
    outcome.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    outcome.answered = static_cast<bool>(result);
    outcome.status = result ? result->status : 0;
    return outcome;
}

class RankServiceAttackTest : public ::testing::Test {
protected:
    // Runs before the members are destroyed, so the connections are closed while the service may
    // still be up.
    void TearDown() override {
        for (const int fd : _sockets) {
            ::close(fd);
        }
    }

    // Opens that many connections to the port, kept in order in _sockets.
    void openConnections(int port, int count) {
        for (int i = 0; i < count; ++i) {
            const int fd = connectTo(port);
            ASSERT_GE(fd, 0) << "connection " << i;
            _sockets.push_back(fd);
        }
    }

    tessel::test::TempFolder _scratch{"rank-attack"};
    // Declared after _scratch, so its destructor stops the service before the folder with the
    // database goes.
    net_test::RankServiceProcess _service;
    std::vector<int> _sockets;
};

TEST_F(RankServiceAttackTest, TwoHundredClientsTricklingTheirRequestsLeaveHonestOnesAnsweredAndAreCutOff) {
    ASSERT_TRUE(_service.start(_scratch.file("ranks.db"), "2016-06-13 09:30:00"));
    openConnections(_service.rankPort(), 200);
    // One byte a second each: the head alone would take a minute to arrive.
    const std::string head =
        "POST /gamerank/updaterole HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 16\r\n\r\n";
    std::atomic<bool> stop{false};
    // The head is 75 bytes, so at one a second it would be whole after some 75 seconds.
    // MSG_NOSIGNAL matters because the service closes these sockets during the run: a send to a
    // closed one would otherwise raise SIGPIPE and end the test program. MSG_DONTWAIT keeps one
    // full socket from holding up the rest.
    std::thread dripper([&] {
        for (size_t at = 0; at < head.size() && !stop; ++at) {
            for (const int fd : _sockets) {
                ::send(fd, head.data() + at, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            }
            // The second is slept in tenths so that a stop is noticed soon.
            for (int tick = 0; tick < 10 && !stop; ++tick) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
    });
    // Ten probes with pauses spread over at least three seconds, while the bytes keep trickling
    // in.
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(tessel::joinText("probe ", i));
        const Probe answer = probe(_service.rankPort(), "/clock");
        EXPECT_TRUE(answer.answered);
        EXPECT_EQ(answer.status, 204);
        EXPECT_LT(answer.seconds, kAnswerSeconds);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    // Each trickling client is cut off long before its head could be whole, and told why.
    std::vector<std::string> received(_sockets.size());
    size_t closed = 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
    // Each pass counts afresh, since a closed socket reports closed again, while the replies
    // gather in received across passes. The probes and this wait together stay well under the 75
    // seconds, so a close seen here came before the head was complete.
    while (closed < _sockets.size() && Clock::now() < deadline) {
        closed = 0;
        for (size_t i = 0; i < _sockets.size(); ++i) {
            closed += closedByService(_sockets[i], &received[i]) ? 1 : 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // The thread must be joined before the test returns: it reads _sockets, and destroying a
    // joinable std::thread ends the program.
    stop = true;
    dripper.join();
    EXPECT_EQ(closed, _sockets.size());
    size_t toldTimeout = 0;
    for (const std::string& reply : received) {
        // Searching backwards from position 0 can only match at the start, so this counts replies
        // that begin with the 408 status line.
        toldTimeout += reply.rfind("HTTP/1.1 408 ", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(toldTimeout, _sockets.size());
    // True only when the service exits by itself with status 0 after the load.
    EXPECT_TRUE(_service.stop());
}

TEST_F(RankServiceAttackTest, PastTheCapTheConnectionsThatWaitedLongestAreClosedFirst) {
    ASSERT_TRUE(_service.start(_scratch.file("ranks.db"), "2016-06-13 09:30:00"));
    constexpr size_t kCap = 256;
    openConnections(_service.rankPort(), 300);
    // The service takes them in the order they came: the first 44 make room for the last.
    std::vector<bool> closed(_sockets.size(), false);
    size_t closedCount = 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(3);
    // Waits only until 300 - 256 = 44 connections are closed. Which ones they are is checked
    // below.
    while (closedCount < _sockets.size() - kCap && Clock::now() < deadline) {
        closedCount = 0;
        for (size_t i = 0; i < _sockets.size(); ++i) {
            std::string ignored;
            // Once seen closed, a connection stays marked and is not read again.
            closed[i] = closed[i] || closedByService(_sockets[i], &ignored);
            closedCount += closed[i] ? 1 : 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(closedCount, _sockets.size() - kCap);
    for (size_t i = 0; i < _sockets.size(); ++i) {
        SCOPED_TRACE(tessel::joinText("connection ", i));
        // Connections 0 to 43 must be closed and 44 to 299 open, so closing the right number in
        // another order fails.
        EXPECT_EQ(closed[i], i < _sockets.size() - kCap);
    }
    // Comes after the order check because it is a connection more and may push out one of those
    // held.
    const Probe answer = probe(_service.rankPort(), "/clock");
    EXPECT_TRUE(answer.answered);
    EXPECT_LT(answer.seconds, kAnswerSeconds);
}

// A table of that many players, written as the service keeps them, each with a run in the week of
// 2016-06-13 (week 0). The accounts are the players' numbers in 32 hex digits.
void seedPlayers(const std::string& path, int count) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const char* schema = R"(
CREATE TABLE players (account TEXT PRIMARY KEY, nick TEXT NOT NULL, roleid INTEGER NOT NULL,
  level INTEGER NOT NULL, date TEXT NOT NULL);
CREATE TABLE weekly (account TEXT NOT NULL, week INTEGER NOT NULL, run INTEGER NOT NULL,
  level INTEGER NOT NULL, PRIMARY KEY (account, week));
BEGIN;)";
    ASSERT_EQ(sqlite3_exec(db, schema, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_stmt* player = nullptr;
    sqlite3_stmt* weekly = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO players VALUES (?1, ?2, 0, ?3, '2016-06-13 09:00:00')", -1, &player,
                       nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO weekly VALUES (?1, 0, ?2, ?3)", -1, &weekly, nullptr);
    // A fixed seed gives the same table on every run. The unsigned arithmetic wraps by design, and
    // the upper 16 bits modulo 3000 give levels 0 to 2999: player 0 gets 54236 % 3000 = 236 and a
    // weekly run of 236 x 50 = 11800.
    uint32_t random = 12345;
    for (int i = 0; i < count; ++i) {
        // 32 digits and the closing zero.
        char account[33];
        std::snprintf(account, sizeof account, "%032x", i);
        random = random * 1103515245u + 12345u;
        const int level = static_cast<int>(random >> 16) % 3000;
        sqlite3_bind_text(player, 1, account, 32, SQLITE_TRANSIENT);
        // SQLITE_TRANSIENT makes SQLite copy the text at once, which is needed here as the joined
        // string is gone after this statement.
        sqlite3_bind_text(player, 2, tessel::joinText("p", i).c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(player, 3, level);
        sqlite3_step(player);
        // A statement must be reset before it can be bound and stepped for the next row.
        sqlite3_reset(player);
        sqlite3_bind_text(weekly, 1, account, 32, SQLITE_TRANSIENT);
        sqlite3_bind_int(weekly, 2, level * 50);
        sqlite3_bind_int(weekly, 3, level);
        sqlite3_step(weekly);
        sqlite3_reset(weekly);
    }
    // Statements are finalized before the close, which SQLite refuses while any remain.
    sqlite3_finalize(player);
    sqlite3_finalize(weekly);
    ASSERT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// Must format the number as seedPlayers does, or the service will not know the account. Player
// 1000 gives 29 zeros and then 3e8.
std::string seededAccount(int player) {
    char account[33];
    std::snprintf(account, sizeof account, "%032x", player);
    return account;
}

TEST_F(RankServiceAttackTest, WithTwoHundredThousandPlayersBothPortsAnswerWithinASecondAtOnce) {
    const std::string database = _scratch.file("ranks.db");
    seedPlayers(database, 200000);
    ASSERT_TRUE(_service.start(database, "2016-06-13 09:30:00"));
    // The last colon stands before the port, and atoi stops at the slash after it.
    const int giftPort = std::atoi(_service.giftUrl().c_str() + _service.giftUrl().rfind(':') + 1);

    // Each vector is filled by one thread and read only after both are joined, so no lock is
    // needed.
    std::vector<double> updates, settles, codeChecks;
    std::thread ranking([&] {
        httplib::Client client("127.0.0.1", _service.rankPort());
        // Longer than the bound, so that a slow answer is measured rather than cut off.
        client.set_read_timeout(std::chrono::seconds(10));
        for (int i = 0; i < 8; ++i) {
            // Each round takes another account, 1000 to 1007, and the gift thread uses 2000 to
            // 2015, so no player is asked for twice by the same route.
            const std::string account = seededAccount(1000 + i);
            const Clock::time_point start = Clock::now();
            const httplib::Result update = client.Post(
                "/gamerank/updaterole",
                tessel::joinText(R"({"account":")", account, R"(","nick":"n","level":3000,"run":1000})"),
                "application/json");
            // A failed request is recorded as 99 seconds, which fails the comparison with the
            // bound below.
            updates.push_back(update && update->status == 200
                                  ? std::chrono::duration<double>(Clock::now() - start).count()
                                  : 99.0);
            const Clock::time_point settleStart = Clock::now();
            const httplib::Result settle =
                client.Get(tessel::joinText("/gamerank/settle?gameid=2&version=3&account=", account));
            settles.push_back(settle && settle->status == 200
                                  ? std::chrono::duration<double>(Clock::now() - settleStart).count()
                                  : 99.0);
        }
    });
    std::thread gift([&] {
        httplib::Client client("127.0.0.1", giftPort);
        client.set_read_timeout(std::chrono::seconds(10));
        // Sixteen checks stay under the twenty that RankServiceTest expects an address to be
        // allowed at once. An unknown code is still answered with status 200.
        for (int i = 0; i < 16; ++i) {
            const Clock::time_point start = Clock::now();
            const httplib::Result check = client.Get(tessel::joinText(
                "/gamecode/checkCode?appId=2&channel=1&code=NONE&account=", seededAccount(2000 + i)));
            codeChecks.push_back(check && check->status == 200
                                     ? std::chrono::duration<double>(Clock::now() - start).count()
                                     : 99.0);
            // The pauses spread the checks over at least 0.8 seconds, so that they overlap with
            // the ranking requests.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    ranking.join();
    gift.join();
    for (const std::vector<double>* times : {&updates, &settles, &codeChecks}) {
        for (const double seconds : *times) {
            EXPECT_LT(seconds, kAnswerSeconds);
        }
    }
    // The loop above passes on empty vectors, so the counts show that the requests were made.
    EXPECT_EQ(updates.size(), 8u);
    EXPECT_EQ(codeChecks.size(), 16u);
}

} // namespace
