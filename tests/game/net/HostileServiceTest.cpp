// The ranking and gift-code client against services that misbehave, started on 127.0.0.1: redirects
// elsewhere, replies larger than their kind (announced, streamed, or compressed small), a clock page
// with a body it never needs, failures that must be logged without a body or an account, and a
// service that asks the player to wait.
#include <gtest/gtest.h>
#include <httplib.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "LocalServers.h"
#include "base/TextJoin.h"
#include "data/UserData.h"
#include "net/NetDataMgr.h"
#include "net/NetRequests.h"
#include "net/NetTestSupport.h"
#include "net/OnlineTime.h"
#include "network/HttpClient.h"
#include "network/HttpResponse.h"
#include "support/LogCapture.h"

using tessel::network::HttpClient;
using tessel::network::HttpResponse;

namespace {

// SetUp puts this account into the current save, so the requests carry it. The logging test later
// searches every captured line for it.
const char* const kAccount = "0123456789abcdef0123456789abcdef";
// Sent as the body of the failing replies. It is distinctive enough that finding it in a log line
// can only mean the body was logged.
const char* const kSecretBody = "SECRET-BODY-TEXT";

// What a handler was given.
struct Answer {
    // Turns true once the handler has run. Until then the other two fields hold their defaults, so
    // a code of 0 means either no answer or no response object.
    bool answered = false;
    bool succeeded = false;
    int64_t code = 0;
};

// The text gzip makes of the bytes.
std::string gzipped(const std::string& text) {
    // The braces zero the allocator fields, which zlib reads during deflateInit2 to choose its
    // default allocator.
    z_stream stream{};
    // 15 is the largest window, and adding 16 makes zlib write a gzip header and trailer instead
    // of its own wrapper, to match the Content-Encoding the test announces.
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound has to come after the init, since it depends on the chosen settings. With that
    // much room a single deflate call with Z_FINISH can take all the input and end the stream, so
    // no loop is needed.
    std::string out(deflateBound(&stream, text.size()), '\0');
    // zlib declares its input pointer without const but does not write through it, so the cast
    // leaves the caller's text unchanged.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    // The buffer was sized for the worst case. Without this cut the reply would carry zero bytes
    // after the gzip trailer.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Streams 64 MiB of blanks in chunks without announcing a length (sent as they are: no packing),
// counting the bytes the client's side of the socket took; the caller's counter outlives the server.
void streamBlanks(httplib::Response& res, std::atomic<size_t>& written) {
    res.set_chunked_content_provider("application/octet-stream", [&written](size_t, httplib::DataSink& sink) {
        // Built once and shared by all calls, as the provider is called again for each 64 KiB
        // piece.
        static const std::string chunk(64 * 1024, ' ');
        // Checked before writing, so a client that takes everything gets exactly 1024 chunks of 64
        // KiB and then a proper end of the stream.
        if (written >= (64u << 20)) {
            sink.done();
            return true;
        }
        // A failed write means the client has closed its side. Returning false ends the stream
        // there, and the refused chunk is not counted.
        if (!sink.write(chunk.data(), chunk.size())) {
            return false;
        }
        // Counts what the socket accepted, which can run ahead of what the client has read by
        // whatever the socket buffers hold. The tests therefore compare it with a generous bound.
        written += chunk.size();
        return true;
    });
}

// Lines of the log holding the text.
std::vector<std::string> linesWith(const std::vector<std::string>& lines, const std::string& text) {
    // Matches keep the order of the log, so a test can check both how many lines name a request
    // and which came first.
    std::vector<std::string> found;
    for (const std::string& line : lines) {
        if (line.find(text) != std::string::npos) {
            found.push_back(line);
        }
    }
    return found;
}

class HostileServiceTest : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        // The client's own bound on connecting, as the game runs it.
        _connectTimeout = HttpClient::getInstance()->getTimeoutForConnect();
        HttpClient::getInstance()->setTimeoutForConnect(30);
        UserData::getInstance()->current().account = kAccount;
    }
    // The HTTP client is a shared instance, so the changed timeout must be put back for later
    // tests. The manager is destroyed so that its records do not carry over.
    void TearDown() override {
        HttpClient::getInstance()->setTimeoutForConnect(_connectTimeout);
        NetDataMgr::destroyInstance();
        NetTest::TearDown();
    }

    // Both services live on one local server and differ only by path. The settings are replaced as
    // a whole, so fields not set here return to their defaults.
    void useService(const tessel::test::LocalHttpServer& service) {
        NetSettings settings;
        settings.rankServiceUrl = service.url("/gamerank");
        settings.giftServiceUrl = service.url("/gamecode");
        NetSettings::set(settings);
    }

    // Each request as the main menu and the gift-code dialog send it: a reply that is not a 200 is
    // not parsed.
    template <class Send> Answer ask(Send send, double maxSeconds = 8.0) {
        Answer answer;
        // Records only the outcome of the transfer and parses nothing. A null response counts as a
        // failure with code 0.
        send([&answer](HttpClient*, HttpResponse* response) {
            answer.answered = true;
            answer.succeeded = response && response->isSucceeded();
            answer.code = response ? response->getResponseCode() : 0;
        });
        // The handler runs while frames are being run, so waiting without them would never see an
        // answer. When the time runs out, answered stays false, which is why callers assert it
        // before trusting the rest.
        net_test::runFramesUntil([&] { return answer.answered; }, maxSeconds);
        return answer;
    }
    // The wait can be lengthened for a reply that streams for a while; the other two requests keep
    // the 8 seconds.
    Answer update(double maxSeconds = 8.0) {
        return ask([](const NetDataMgr::Handler& h) { NetDataMgr::getInstance()->requestUpdateRole(h); },
                   maxSeconds);
    }
    Answer settle() {
        return ask([](const NetDataMgr::Handler& h) { NetDataMgr::getInstance()->requestSettle(h); });
    }
    // The code itself does not matter here: the tests look at the status and the size of the
    // reply, not at the verdict.
    Answer checkCode() {
        return ask(
            [](const NetDataMgr::Handler& h) { NetDataMgr::getInstance()->requestCheckCode("ABCD", h); });
    }

    // Holds the shared client's timeout from before the test, for TearDown to restore.
    int _connectTimeout = 30;
};

TEST_F(HostileServiceTest, RedirectsFromTheServicesAddressesTakeNoRequestAnywhere) {
    // Atomic because the server's handlers run on other threads than the test. Declared before the
    // servers, so it is destroyed after them.
    std::atomic<int> reached{0};
    tessel::test::LocalHttpServer elsewhere;
    // Runs ahead of routing, so a request of whatever method or path is counted. The answer is a
    // well-formed ranking reply with status 200, so a client that followed the redirect would
    // report 200 instead of 307 or 302.
    elsewhere.server().set_pre_routing_handler([&reached](const httplib::Request&, httplib::Response& res) {
        ++reached;
        res.set_content(R"({"rank":[{"node":1001,"index":1}],"srvDate":"2016-07-01 00:00:00"})",
                        "application/json");
        // Handled stops httplib from looking for a route, which would otherwise turn the reply
        // into a 404.
        return httplib::Server::HandlerResponse::Handled;
    });
    ASSERT_TRUE(elsewhere.start());
    tessel::test::LocalHttpServer service;
    // The handlers below hold this string by reference, so it has to live until the last request
    // has been answered.
    const std::string target = elsewhere.url("");
    // A 307 would send the POST with the account in its body again; a 302 the account's query as a GET.
    service.server().Post("/gamerank/updaterole", [&target](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(target + "/gamerank/updaterole", 307);
    });
    service.server().Get("/gamerank/settle", [&target](const httplib::Request& req, httplib::Response& res) {
        res.set_redirect(target + "/gamerank/settle?account=" + req.get_param_value("account"), 302);
    });
    service.server().Get("/gamecode/checkCode", [&target](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(target + "/gamecode/checkCode", 302);
    });
    ASSERT_TRUE(service.start());
    useService(service);
    // Opened before the first request, so one capture covers all three.
    tessel::test::LogCapture log;

    const Answer updated = update();
    ASSERT_TRUE(updated.answered);
    // The redirect's own status reaches the handler, which shows that the client passed the reply
    // on instead of following it.
    EXPECT_EQ(updated.code, 307);
    const Answer settled = settle();
    ASSERT_TRUE(settled.answered);
    EXPECT_EQ(settled.code, 302);
    const Answer checked = checkCode();
    ASSERT_TRUE(checked.answered);
    EXPECT_EQ(checked.code, 302);

    EXPECT_EQ(reached.load(), 0) << "a redirect took a request to the second host";
    EXPECT_FALSE(NetDataMgr::getInstance()->isRankLoaded());
    // Taken once and then filtered three times. A size of exactly 1 rules out a silent failure as
    // well as a repeated line.
    const std::vector<std::string> lines = log.takeLines();
    EXPECT_EQ(linesWith(lines, "'updaterole' answered status 307").size(), 1u);
    EXPECT_EQ(linesWith(lines, "'settle' answered status 302").size(), 1u);
    EXPECT_EQ(linesWith(lines, "'checkCode' answered status 302").size(), 1u);
}

TEST_F(HostileServiceTest, ARankingReplyAnnouncedAboveItsLimitFailsBeforeItsBodyIsSent) {
    // Both flags are shared with the server's thread and are declared before the server, so they
    // outlive its handlers.
    std::atomic<bool> release{false};
    std::atomic<bool> bodySent{false};
    tessel::test::LocalHttpServer service;
    service.server().Post("/gamerank/updaterole", [&](const httplib::Request&, httplib::Response& res) {
        // Giving a length makes httplib announce Content-Length: 300*1024=307200, above the limit
        // of 262144 (256*1024). The head alone is thus enough for the client to refuse.
        res.set_content_provider(300 * 1024, "application/octet-stream",
                                 [&](size_t, size_t length, httplib::DataSink& sink) {
                                     // The head is out; the body waits for the test (10 s at most).
                                     for (int i = 0; i < 1000 && !release; ++i) {
                                         std::this_thread::sleep_for(std::chrono::milliseconds(10));
                                     }
                                     // Set after the wait and before the first write, so it tells
                                     // whether any of the body could have gone out yet.
                                     bodySent = true;
                                     // The last piece must not exceed what was announced: 307200
                                     // bytes go as four chunks of 65536 and one of 45056.
                                     const std::string chunk(std::min<size_t>(length, 64 * 1024), ' ');
                                     return sink.write(chunk.data(), chunk.size());
                                 });
    });
    ASSERT_TRUE(service.start());
    useService(service);
    tessel::test::LogCapture log;

    // The body is held back for up to 10 s while this waits 8 s, so a client that needed the body
    // before failing would leave the request unanswered.
    const Answer answer = update();
    // Read before the release below; afterwards the handler may set the flag at any moment and the
    // check would mean nothing.
    const bool sentBeforeTheAnswer = bodySent;
    // Lets the handler's thread go on at once. It comes before the assertion, which can leave the
    // test early and would otherwise have the server sit out the rest of the 10 s.
    release = true;
    ASSERT_TRUE(answer.answered);
    EXPECT_FALSE(answer.succeeded);
    EXPECT_FALSE(sentBeforeTheAnswer);
    EXPECT_TRUE(log.sawLineContaining("reply body of 307200 bytes announced, above 262144"));
    EXPECT_FALSE(NetDataMgr::getInstance()->isRankLoaded());
}

TEST_F(HostileServiceTest, ARankingReplyStreamingPastItsLimitIsCutOffWhileItStreams) {
    // The provider keeps a reference to this counter, so it is declared before the server and
    // outlives it.
    std::atomic<size_t> written{0};
    tessel::test::LocalHttpServer service;
    service.server().Post("/gamerank/updaterole", [&](const httplib::Request&, httplib::Response& res) {
        streamBlanks(res, written);
    });
    ASSERT_TRUE(service.start());
    useService(service);
    tessel::test::LogCapture log;

    // More time than usual, because the answer comes only after more than 256 KiB have passed
    // through the socket.
    const Answer answer = update(20.0);
    ASSERT_TRUE(answer.answered);
    EXPECT_FALSE(answer.succeeded);
    // No length was announced, so this wording, unlike the one for an announced length, shows that
    // the limit was applied to the bytes as they arrived.
    EXPECT_TRUE(log.sawLineContaining("reply body above 262144 bytes"));
    // What the sockets between hold aside, the rest of the 64 MiB was never taken.
    EXPECT_LT(written.load(), 16u << 20);
}

TEST_F(HostileServiceTest, CompressedRepliesCountAtTheSizeTheyUnpackTo) {
    // 16 MiB of blanks pack into some kilobytes: far below any limit as announced.
    const std::string rankBomb = gzipped(std::string(16u << 20, ' '));
    // 1 MiB is enough here, being 256 times the gift-code limit of 4096 bytes.
    const std::string codeBomb = gzipped(std::string(1u << 20, ' '));
    // These two guard the test itself: packed, the replies are below 262144 and 4096 bytes, so
    // their announced lengths pass and only the unpacked size can make them fail.
    ASSERT_LT(rankBomb.size(), 64u * 1024);
    ASSERT_LT(codeBomb.size(), 4u * 1024);
    tessel::test::LocalHttpServer service;
    service.server().Post("/gamerank/updaterole", [&](const httplib::Request&, httplib::Response& res) {
        // The body is already packed, so the header is set by hand. The octet-stream type keeps
        // httplib from packing it a second time.
        res.set_header("Content-Encoding", "gzip");
        res.set_content(rankBomb, "application/octet-stream");
    });
    service.server().Get("/gamecode/checkCode", [&](const httplib::Request&, httplib::Response& res) {
        res.set_header("Content-Encoding", "gzip");
        res.set_content(codeBomb, "application/octet-stream");
    });
    ASSERT_TRUE(service.start());
    useService(service);
    tessel::test::LogCapture log;

    const Answer updated = update();
    ASSERT_TRUE(updated.answered);
    EXPECT_FALSE(updated.succeeded);
    // The limit reported is the one for streamed bytes: the announced length was small, and the
    // count went over while unpacking.
    EXPECT_TRUE(log.sawLineContaining("reply body above 262144 bytes"));
    // A gift code's verdict is a few members: its limit is its own.
    const Answer checked = checkCode();
    ASSERT_TRUE(checked.answered);
    EXPECT_FALSE(checked.succeeded);
    EXPECT_TRUE(log.sawLineContaining("reply body above 4096 bytes"));
}

TEST_F(HostileServiceTest, TheClockPageIsReadForItsDateAloneWhateverItsBody) {
    std::atomic<size_t> written{0};
    tessel::test::LocalHttpServer page;
    page.server().Get("/date", [&](const httplib::Request&, httplib::Response& res) {
        // November 6 of the leap year 2016 is day 305+6=311, the number expected in the result
        // below.
        res.set_header("Date", "Sun, 06 Nov 2016 08:49:37 GMT");
        streamBlanks(res, written);
    });
    ASSERT_TRUE(page.start());
    NetSettings settings;
    settings.clockUrl = page.url("/date");
    NetSettings::set(settings);

    // This call returns its result directly, so no frames are run for it, unlike the requests sent
    // through ask().
    const std::string time = getOnlineTimeString();
    EXPECT_NE(time, "error");
    // rfind with position 0 tests for a prefix. Only year and day of the year are compared; the
    // time after them is left open.
    EXPECT_EQ(time.rfind("2016-311-", 0), 0u) << time;
    // The body would run to 64 MiB. Staying below 16 shows that the client stopped reading early,
    // though the page never announced a length.
    EXPECT_LT(written.load(), 16u << 20);
}

TEST_F(HostileServiceTest, EachFailedRequestLogsOneLineWithItsKindAndStatusAndNeitherBodyNorAccount) {
    tessel::test::LocalHttpServer service;
    service.server().Post("/gamerank/updaterole", [](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        res.set_content(kSecretBody, "text/plain");
    });
    service.server().Get("/gamerank/settle", [](const httplib::Request&, httplib::Response& res) {
        res.status = 503;
        res.set_content(kSecretBody, "text/plain");
    });
    service.server().Get("/gamecode/checkCode", [](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        res.set_content(kSecretBody, "text/plain");
    });
    ASSERT_TRUE(service.start());
    useService(service);
    tessel::test::LogCapture log;

    // No separate check for an answer is needed: an unanswered request leaves the code at 0, which
    // fails the comparison.
    EXPECT_EQ(update().code, 500);
    EXPECT_EQ(settle().code, 503);
    EXPECT_EQ(checkCode().code, 500);
    // A refused connection: the error instead of a status.
    std::string refused;
    {
        tessel::test::LocalHttpServer closed;
        ASSERT_TRUE(closed.start());
        // Only the address is kept. The server is destroyed at the end of this block, so nothing
        // listens there when the next request goes out.
        refused = closed.url("/gamerank");
    }
    // Starts from the current settings so that the gift-code address stays and only the ranking
    // address changes.
    NetSettings settings = NetSettings::get();
    settings.rankServiceUrl = refused;
    NetSettings::set(settings);
    const Answer failed = update();
    ASSERT_TRUE(failed.answered);
    EXPECT_FALSE(failed.succeeded);

    const std::vector<std::string> lines = log.takeLines();
    // Searched without quotes to catch any mention of the request, so a stray second line about
    // the same failure would raise the count.
    const std::vector<std::string> updates = linesWith(lines, "updaterole");
    // Must stop the test on a mismatch, since the two entries are indexed below: first the status
    // 500, then the refused connection.
    ASSERT_EQ(updates.size(), 2u) << ::testing::PrintToString(lines);
    EXPECT_NE(updates[0].find("'updaterole' answered status 500"), std::string::npos) << updates[0];
    EXPECT_NE(updates[1].find("'updaterole'"), std::string::npos) << updates[1];
    EXPECT_NE(updates[1].find("failed"), std::string::npos) << updates[1];
    // Together the two checks say that one line mentions the request at all and that this line is
    // the one giving its status.
    ASSERT_EQ(linesWith(lines, "settle").size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_EQ(linesWith(lines, "'settle' answered status 503").size(), 1u);
    ASSERT_EQ(linesWith(lines, "checkCode").size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_EQ(linesWith(lines, "'checkCode' answered status 500").size(), 1u);
    // The account was part of the requests, and the body came with all three error replies, so
    // both had the chance to end up in a line.
    EXPECT_TRUE(linesWith(lines, kAccount).empty()) << ::testing::PrintToString(lines);
    EXPECT_TRUE(linesWith(lines, kSecretBody).empty()) << ::testing::PrintToString(lines);
}

TEST_F(HostileServiceTest, AServiceThatAsksToWaitIsNotAskedAgainBeforeThen) {
    std::atomic<int> updates{0};
    std::atomic<int> settles{0};
    std::atomic<int> codes{0};
    tessel::test::LocalHttpServer service;
    service.server().Post("/gamerank/updaterole", [&](const httplib::Request&, httplib::Response& res) {
        ++updates;
        res.status = 429;
        // 120 seconds is far longer than the test runs, so the requests that follow fall within
        // the wait.
        res.set_header("Retry-After", "120");
        res.set_content(R"({"status":429})", "application/json");
    });
    service.server().Get("/gamerank/settle", [&](const httplib::Request&, httplib::Response& res) {
        ++settles;
        // Were settle sent after all, its counter would rise and the code would be 500; the test
        // expects neither a hit nor a success.
        res.status = 500;
    });
    service.server().Get("/gamecode/checkCode", [&](const httplib::Request&, httplib::Response& res) {
        ++codes;
        res.set_content(R"({"status":0})", "application/json");
    });
    ASSERT_TRUE(service.start());
    useService(service);

    EXPECT_EQ(update().code, 429);
    ASSERT_EQ(updates.load(), 1);
    // Opened after the first request, so the line looked for below can only come from the ones
    // made during the wait.
    tessel::test::LogCapture log;
    // A request held back still calls its handler, with a failure, so a caller waiting for the
    // answer is not left hanging.
    const Answer again = update();
    ASSERT_TRUE(again.answered);
    EXPECT_FALSE(again.succeeded);
    EXPECT_TRUE(log.sawLineContaining("'updaterole' not sent: the service asked to wait"));
    // settle never asked for a wait itself. It is held back because it shares the ranking service
    // with updaterole, which shows that the wait belongs to the service and not to the single
    // request.
    const Answer settled = settle();
    ASSERT_TRUE(settled.answered);
    EXPECT_FALSE(settled.succeeded);
    EXPECT_EQ(updates.load(), 1);
    EXPECT_EQ(settles.load(), 0);
    // The gift-code service asked for nothing: its requests go on.
    EXPECT_EQ(checkCode().code, 200);
    // Proves that the 200 came from the server and was not made up locally.
    EXPECT_EQ(codes.load(), 1);
}

} // namespace
