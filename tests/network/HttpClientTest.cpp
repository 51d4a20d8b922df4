/*
 * Drives the shared HTTP client against servers running inside the test process and checks what is
 * delivered. A test adds routes, sends requests whose callback appends a copy of the response to
 * one list, and runs scheduler frames until enough entries have arrived. Deliveries are expected
 * in send order, so the tests find a result by its index. The client outlives a single test, which
 * is why changed timeouts, certificates and cookies are put back. The last test shuts the client
 * down and has to fetch a new one.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "LocalServers.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "base/TextJoin.h"
#include "network/HttpClient.h"
#include "network/HttpRequest.h"
#include "network/HttpResponse.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/TesselTest.h"

namespace tessel::network {
namespace {

using Type = HttpRequest::Type;

// What one callback saw, copied out of the response so that the checks made later do not depend on
// how long the response lives.
struct Delivery {
    std::string tag;
    bool succeeded = false;
    int64_t code = 0;
    std::string body;
    std::string head;
    std::string error;
    // The thread the callback ran on, to be compared with the test's own.
    std::thread::id thread;
};

class HttpClientTest : public tessel::test::TesselTest {
protected:
    void SetUp() override {
        // The director and the client (with its stop request) live across tests: made before the leak
        // check counts live objects.
        Director::getInstance();
        _client = HttpClient::getInstance();
        ASSERT_NE(_client, nullptr);
        // The client is shared, so a timeout left by an earlier test is overwritten here. The
        // default transfer deadline checked further down also builds on this 2.
        _client->setTimeoutForConnect(2);
        tessel::test::TesselTest::SetUp();
        _server.server().Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("X-Reply", "yes");
            res.set_content("hi", "text/plain");
        });
        ASSERT_TRUE(_server.start());
    }

    void TearDown() override {
        _client->enableCookies("");
        tessel::test::TesselTest::TearDown();
    }

    // Returns a request that the caller owns and must release. Its callback captures the fixture,
    // so a test should wait for its deliveries before it ends.
    HttpRequest* makeRequest(Type type, const std::string& url, const std::string& tag) {
        auto* request = new HttpRequest();
        request->setRequestType(type);
        request->setUrl(url);
        request->setTag(tag);
        request->setResponseCallback([this](HttpClient* client, HttpResponse* response) {
            EXPECT_EQ(client, _client);
            Delivery delivery;
            delivery.tag = response->getHttpRequest()->getTag();
            delivery.succeeded = response->isSucceeded();
            delivery.code = response->getResponseCode();
            delivery.body.assign(response->getResponseData().begin(), response->getResponseData().end());
            delivery.head.assign(response->getResponseHeader().begin(), response->getResponseHeader().end());
            delivery.error = response->getErrorBuffer();
            delivery.thread = std::this_thread::get_id();
            // The list has no lock: callbacks run inside the scheduler update that the test itself
            // calls, so the list is touched by one thread.
            _deliveries.push_back(delivery);
        });
        return request;
    }

    // Sends and drops the caller's reference at once, as the game does.
    void send(Type type, const std::string& url, const std::string& tag, const std::string& body = "",
              const std::vector<std::string>& headers = {}) {
        HttpRequest* request = makeRequest(type, url, tag);
        request->setRequestData(body.data(), body.size());
        request->setHeaders(headers);
        _client->send(request);
        // The release has to come after the send. The request starts with this one reference, and
        // from here on the client's own keeps it alive until delivery.
        request->release();
    }

    // Runs frames, as the main loop does, until that many callbacks have run; bounded.
    bool runFramesUntilDelivered(size_t count, int maxSeconds = 8) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(maxSeconds);
        while (_deliveries.size() < count && std::chrono::steady_clock::now() < deadline) {
            // Callbacks are delivered through the scheduler, so waiting without updating it would
            // end at the deadline with nothing received.
            Director::getInstance()->getScheduler()->update(1.0f / 60.0f);
            // Gives the client's worker and the server time to run instead of spinning through
            // frames.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // True also when more than count have arrived; a test that needs the exact number compares
        // the size itself.
        return _deliveries.size() >= count;
    }

    HttpClient* _client = nullptr;
    tessel::test::LocalHttpServer _server;
    std::vector<Delivery> _deliveries;
};

TEST_F(HttpClientTest, TransfersEachMethodAndDeliversOnTheMainThreadInSendOrder) {
    // Replies with method, content type and body joined by bars, so that one string comparison
    // shows everything the server received.
    auto echo = [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.method + "|" + req.get_header_value("Content-Type") + "|" + req.body,
                        "text/plain");
    };
    _server.server().Get("/echo", echo).Post("/echo", echo).Put("/echo", echo).Delete("/echo", echo);

    struct Row {
        const char* tag;
        Type type;
        const char* data;
        std::vector<std::string> headers;
        const char* expectedBody;
    };
    // An expected body of "GET||" means that neither a content type nor a body reached the server,
    // although the row set the data "ignored". The empty PUT shows a header being replaced:
    // text/plain is given and the form type arrives.
    const Row rows[] = {
        {"get sends no body", Type::GET, "ignored", {}, "GET||"},
        {"post body, no content type", Type::POST, "a=1&b=2", {}, "POST||a=1&b=2"},
        {"post with the caller's type",
         Type::POST,
         "{}",
         {"Content-Type: application/json"},
         "POST|application/json|{}"},
        {"empty put gets the form type",
         Type::PUT,
         "",
         {"Content-Type: text/plain"},
         "PUT|application/x-www-form-urlencoded|"},
        {"delete sends no body", Type::DELETE, "ignored", {}, "DELETE||"},
        {"no method is a get", Type::UNKNOWN, "", {}, "GET||"},
    };
    for (const Row& row : rows) {
        // All requests are queued before a frame runs, so the order of the deliveries is the
        // client's doing and not a result of waiting for each one.
        send(row.type, _server.url("/echo"), row.tag, row.data, row.headers);
    }
    send(Type::GET, _server.url("/hello"), "hello");
    ASSERT_TRUE(runFramesUntilDelivered(std::size(rows) + 1));

    ASSERT_EQ(_deliveries.size(), std::size(rows) + 1);
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].tag);
        // Entry i belongs to row i only if the order of sending was kept; the tag comparison
        // checks that first.
        const Delivery& delivery = _deliveries[i];
        EXPECT_EQ(delivery.tag, rows[i].tag);
        EXPECT_TRUE(delivery.succeeded);
        EXPECT_EQ(delivery.code, 200);
        EXPECT_EQ(delivery.body, rows[i].expectedBody);
        EXPECT_EQ(delivery.error, "");
        EXPECT_EQ(delivery.thread, std::this_thread::get_id());
    }
    const Delivery& hello = _deliveries.back();
    EXPECT_EQ(hello.body, "hi");
    // rfind with position 0 can match only at the start, so this is a prefix test. The expected
    // text ends in a plain \n: the head is delivered without the carriage returns of the wire
    // format.
    EXPECT_EQ(hello.head.rfind("HTTP/1.1 200 OK\n", 0), 0u) << hello.head;
    // The newline in front ties the match to the start of a header line. The check after it
    // requires that the last line has no newline behind it.
    EXPECT_NE(hello.head.find("\nX-Reply: yes"), std::string::npos) << hello.head;
    EXPECT_NE(hello.head.back(), '\n');
}

TEST_F(HttpClientTest, SendsHeaderLinesSplitAtTheFirstColon) {
    _server.server().Get("/headers", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.get_header_value("X-Flag") + "|" + req.get_header_value("A") + "|" +
                            req.get_header_value("B") + "|" + std::to_string(req.get_header_value_count("B")),
                        "text/plain");
    });
    // "X-Flag" has no colon, and its text arrives as both name and value. "A:b:c" is cut at the
    // first colon and leaves "b:c". Names are compared without regard to case, so "b: second"
    // replaces "B: first" and the server counts one header.
    send(Type::GET, _server.url("/headers"), "headers", "", {"X-Flag", "A:b:c", "B: first", "b: second"});
    ASSERT_TRUE(runFramesUntilDelivered(1));
    EXPECT_EQ(_deliveries[0].body, "X-Flag|b:c|second|1");
}

TEST_F(HttpClientTest, RefusesHeaderLinesHoldingLineBreaks) {
    // Atomic because the handler counts on a server thread while the test reads on its own.
    std::atomic<int> hits{0};
    _server.server().Get("/target", [&hits](const httplib::Request&, httplib::Response& res) {
        ++hits;
        res.set_content("reached", "text/plain");
    });
    tessel::test::LogCapture logs;
    send(Type::GET, _server.url("/target"), "lf", "", {"X-Name: a\nX-Injected: 1"});
    // One bad line is enough to refuse the whole request, even though the line before it is well
    // formed.
    send(Type::GET, _server.url("/target"), "cr", "", {"X-Ok: 1", "X-Name: a\rSet: 1"});
    send(Type::GET, _server.url("/target"), "clean", "", {"X-Ok: 1"});
    // A refused request is still delivered, as a failure and in its turn, so all three callbacks
    // are waited for.
    ASSERT_TRUE(runFramesUntilDelivered(3));
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(_deliveries[i].tag);
        EXPECT_FALSE(_deliveries[i].succeeded);
        EXPECT_EQ(_deliveries[i].code, -1);
        EXPECT_EQ(_deliveries[i].error, "header line holds a line break");
    }
    EXPECT_TRUE(_deliveries[2].succeeded);
    // One hit, from the request without line breaks: the other two were stopped before anything
    // reached the server.
    EXPECT_EQ(hits.load(), 1);
    EXPECT_TRUE(logs.sawLineContaining("holds a line break"));
}

TEST_F(HttpClientTest, ReportsAnErrorStatusAsAReply) {
    _server.server().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("no such page", "text/plain");
    });
    send(Type::GET, _server.url("/missing"), "missing");
    ASSERT_TRUE(runFramesUntilDelivered(1));
    const Delivery& delivery = _deliveries[0];
    // Success means that a complete reply arrived, whatever its status. Callers have to look at
    // the response code to tell a 404 from a 200; a failed transfer has the code -1.
    EXPECT_TRUE(delivery.succeeded);
    EXPECT_EQ(delivery.code, 404);
    EXPECT_EQ(delivery.body, "no such page");
    EXPECT_EQ(delivery.head.substr(0, delivery.head.find('\n')), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(delivery.error, "");
}

TEST_F(HttpClientTest, GivesUpOnAServerThatNeverAnswersAndServesTheNextRequest) {
    tessel::test::RawTcpServer silent("");
    ASSERT_TRUE(silent.start());
    // Shortens the wait for the silent server. It is not put back here because SetUp sets the
    // connect timeout again for each test.
    _client->setTimeoutForConnect(1);
    tessel::test::LogCapture logs;
    send(Type::GET, silent.url("/never"), "silent");
    // Queued behind the request that hangs, to show that a failed transfer does not block the ones
    // after it.
    send(Type::GET, _server.url("/hello"), "after");
    ASSERT_TRUE(runFramesUntilDelivered(2));
    EXPECT_EQ(_deliveries[0].tag, "silent");
    EXPECT_FALSE(_deliveries[0].succeeded);
    EXPECT_EQ(_deliveries[0].code, -1);
    EXPECT_FALSE(_deliveries[0].error.empty());
    // The error text is expected to be present but to stay below 256 characters.
    EXPECT_LT(_deliveries[0].error.size(), 256u);
    EXPECT_TRUE(logs.sawLineContaining(
        tessel::joinText("http: request 'silent' to '", silent.url("/never"), "' failed")));
    EXPECT_TRUE(_deliveries[1].succeeded);
    EXPECT_EQ(_deliveries[1].body, "hi");
}

TEST_F(HttpClientTest, FailsADrippingReplyAtTheTransferDeadlineAndServesTheNextRequest) {
    // Two bytes a second: above the stall rate, so only the transfer deadline ends it.
    // Shared, not on this stack: the server thread may still be in the provider when the test ends.
    auto clientLeft = std::make_shared<std::atomic<bool>>(false);
    _server.server().Get("/drip", [clientLeft](const httplib::Request&, httplib::Response& res) {
        // The reply announces 1000 bytes and gives out one every half second, which would take
        // over 8 minutes. The cut at offset 40 ends it after about 20 seconds, within the 30 the
        // test waits below.
        res.set_content_provider(1000, "text/plain",
                                 [clientLeft](size_t offset, size_t, httplib::DataSink& sink) {
                                     std::this_thread::sleep_for(std::chrono::milliseconds(500));
                                     // Bounded, so that a transport without a deadline fails the test instead
                                     // of hanging it.
                                     if (offset >= 40 || !sink.write("ab", 1)) {
                                         *clientLeft = true;
                                         // Returning false makes httplib abandon the reply.
                                         return false;
                                     }
                                     return true;
                                 });
    });
    // No transfer timeout has been set yet, so the value follows from the connect timeout: the 2
    // from SetUp times the factor.
    EXPECT_EQ(_client->getTimeoutForTransfer(), 2 * HttpClient::kTransferTimeoutsPerConnectTimeout);
    _client->setTimeoutForTransfer(2);
    tessel::test::LogCapture logs;
    send(Type::GET, _server.url("/drip"), "drip");
    send(Type::GET, _server.url("/hello"), "after");
    const bool delivered = runFramesUntilDelivered(2, 30);
    // Put back before the assertion, which leaves the function when it fails and would otherwise
    // pass the short deadline on to later tests.
    _client->setTimeoutForTransfer(0);
    ASSERT_TRUE(delivered);
    EXPECT_EQ(_deliveries[0].tag, "drip");
    EXPECT_FALSE(_deliveries[0].succeeded);
    EXPECT_NE(_deliveries[0].error.find("timed out"), std::string::npos) << _deliveries[0].error;
    EXPECT_TRUE(logs.sawLineContaining(
        tessel::joinText("http: request 'drip' to '", _server.url("/drip"), "' failed")));
    EXPECT_TRUE(_deliveries[1].succeeded);
    EXPECT_EQ(_deliveries[1].body, "hi");
}

TEST_F(HttpClientTest, FollowsRedirectsOnlyToHttpAndOnlySoFar) {
    _server.server().Get("/old", [](const httplib::Request&, httplib::Response& res) {
        // Marks the head of the first reply, so that the test can tell whether the delivered head
        // is that of the redirect or of the final page.
        res.set_header("X-Hop", "first");
        res.set_redirect("/new");
    });
    _server.server().Get("/new", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("landed", "text/plain");
    });
    // Redirects to itself without end, so the transfer can finish only through a limit on the
    // number of redirects.
    _server.server().Get("/loop",
                         [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
    _server.server().Get("/file", [](const httplib::Request&, httplib::Response& res) {
        // Points to another scheme than http. The empty body checked below shows that no file
        // content was delivered in place of a reply.
        res.set_redirect("file:///etc/passwd");
    });
    tessel::test::LogCapture logs;
    send(Type::GET, _server.url("/old"), "old");
    send(Type::GET, _server.url("/loop"), "loop");
    send(Type::GET, _server.url("/file"), "file");
    ASSERT_TRUE(runFramesUntilDelivered(3));

    EXPECT_TRUE(_deliveries[0].succeeded);
    EXPECT_EQ(_deliveries[0].code, 200);
    EXPECT_EQ(_deliveries[0].body, "landed");
    // Only the last reply head is kept.
    EXPECT_EQ(_deliveries[0].head.find("X-Hop"), std::string::npos) << _deliveries[0].head;
    for (size_t i = 1; i < 3; ++i) {
        SCOPED_TRACE(_deliveries[i].tag);
        EXPECT_FALSE(_deliveries[i].succeeded);
        EXPECT_EQ(_deliveries[i].code, -1);
        EXPECT_EQ(_deliveries[i].body, "");
        EXPECT_FALSE(_deliveries[i].error.empty());
    }
}

TEST_F(HttpClientTest, NeverFollowsARedirectFromHttpsToPlainHttp) {
    tessel::test::TempFolder folder("http-tls");
    std::atomic<int> landed{0};
    tessel::test::LocalHttpServer plain;
    // Counts the requests that arrive over plain http; the test requires that there are none.
    plain.server().Get("/landing", [&landed](const httplib::Request&, httplib::Response& res) {
        ++landed;
        res.set_content("plain", "text/plain");
    });
    ASSERT_TRUE(plain.start());
    const std::string certificate = folder.file("server.pem");
    ASSERT_TRUE(tessel::test::makeTestCertificate(certificate, folder.file("server.key")));
    tessel::test::LocalHttpServer secure(certificate, folder.file("server.key"));
    ASSERT_TRUE(secure.isValid());
    const std::string landing = plain.url("/landing");
    secure.server().Get("/down", [&landing](const httplib::Request&, httplib::Response& res) {
        // 307 tells a client to repeat the request unchanged at the new address, here from https
        // to the plain server.
        res.set_redirect(landing, 307);
    });
    secure.server().Get("/up",
                        [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/final"); });
    secure.server().Get("/final", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("secure", "text/plain");
    });
    ASSERT_TRUE(secure.start());
    // Saved and put back before the assertion on the deliveries, because the setting belongs to
    // the shared client and a failed assertion leaves the function.
    const std::string trusted = _client->getSSLVerification();
    // The client has to accept the test certificate, or both transfers would fail at the TLS
    // handshake and the redirect would not be reached.
    _client->setSSLVerification(certificate);
    tessel::test::LogCapture logs;
    send(Type::GET, secure.url("/down"), "down");
    send(Type::GET, secure.url("/up"), "up");
    const bool delivered = runFramesUntilDelivered(2);
    _client->setSSLVerification(trusted);
    ASSERT_TRUE(delivered);

    EXPECT_FALSE(_deliveries[0].succeeded);
    EXPECT_EQ(_deliveries[0].code, -1);
    EXPECT_EQ(_deliveries[0].error, "a redirect from https is followed only to https");
    EXPECT_EQ(landed.load(), 0) << "the request went on over plain http";
    EXPECT_TRUE(logs.sawLineContaining("http: request 'down' to '"));
    // From https to https a redirect is followed as before.
    EXPECT_TRUE(_deliveries[1].succeeded);
    EXPECT_EQ(_deliveries[1].body, "secure");
}

TEST_F(HttpClientTest, FollowsNoRedirectWhenTheRequestSaysSoAndDeliversTheRedirectItself) {
    std::atomic<int> landed{0};
    _server.server().Get("/away",
                         [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/there"); });
    _server.server().Get("/there", [&landed](const httplib::Request&, httplib::Response& res) {
        ++landed;
        res.set_content("there", "text/plain");
    });
    HttpRequest* request = makeRequest(Type::GET, _server.url("/away"), "away");
    // Set before the send and on this request alone. The redirect is then a normal reply: it
    // succeeds with httplib's default status 302, and the caller can read the Location line from
    // the head.
    request->setFollowRedirects(false);
    _client->send(request);
    request->release();
    ASSERT_TRUE(runFramesUntilDelivered(1));
    EXPECT_TRUE(_deliveries[0].succeeded);
    EXPECT_EQ(_deliveries[0].code, 302);
    EXPECT_NE(_deliveries[0].head.find("Location: /there"), std::string::npos) << _deliveries[0].head;
    EXPECT_EQ(landed.load(), 0);
}

TEST_F(HttpClientTest, BoundsEachRequestsBodyAsAnnouncedAndAsUnpacked) {
    _server.server().Get("/raw", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(2000, 'r'), "application/octet-stream"); // sent as it is
    });
    _server.server().Get("/text", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(std::string(2000, 't'), "text/plain"); // packed for a client that takes gzip
        res.set_header("X-Asked", req.get_header_value("Accept-Encoding"));
    });
    // Built by hand instead of through send(), because the limit must be set between creating the
    // request and handing it over.
    const auto bounded = [this](const std::string& path, size_t limit) {
        HttpRequest* request = makeRequest(Type::GET, _server.url(path), path);
        request->setMaxResponseBytes(limit);
        _client->send(request);
        request->release();
    };
    tessel::test::LogCapture logs;
    // The raw body is sent with its length, so 2000 against 1000 is refused on the announcement.
    // The 2000 equal letters of /text shrink far below 1000 when packed, so the announced length
    // passes and the count of unpacked bytes has to stop it.
    bounded("/raw", 1000);
    bounded("/text", 1000);
    // The limit equals the body's size, which shows that the bound is inclusive.
    bounded("/text", 2000);
    ASSERT_TRUE(runFramesUntilDelivered(3));
    EXPECT_FALSE(_deliveries[0].succeeded);
    EXPECT_EQ(_deliveries[0].error, "reply body of 2000 bytes announced, above 1000");
    EXPECT_FALSE(_deliveries[1].succeeded);
    EXPECT_EQ(_deliveries[1].error, "reply body above 1000 bytes");
    EXPECT_TRUE(_deliveries[2].succeeded);
    EXPECT_EQ(_deliveries[2].body, std::string(2000, 't'));
    // Confirms that the text really travelled packed. Otherwise the second request would have
    // tested the announced length once more.
    EXPECT_NE(_deliveries[2].head.find("Content-Encoding"), std::string::npos) << _deliveries[2].head;
}

TEST_F(HttpClientTest, FailsAReplyHeadAboveItsBound) {
    // A valid reply apart from its size: the 100 filler lines of a little over 1000 bytes each
    // make a head of more than 100,000 bytes, while the body is just the two bytes announced.
    std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n";
    for (int i = 0; i < 100; ++i) {
        head += tessel::joinText("X-Fill-", i, ": ", std::string(1000, 'f'), "\r\n");
    }
    tessel::test::RawTcpServer large(head + "\r\nok");
    ASSERT_TRUE(large.start());
    send(Type::GET, large.url("/"), "large");
    send(Type::GET, _server.url("/hello"), "after");
    ASSERT_TRUE(runFramesUntilDelivered(2));
    EXPECT_FALSE(_deliveries[0].succeeded);
    EXPECT_EQ(_deliveries[0].error, tessel::joinText("reply head above ", kHttpMaxReplyHeadBytes, " bytes"));
    EXPECT_TRUE(_deliveries[1].succeeded);
}

TEST_F(HttpClientTest, ARequestsOwnTimeoutEndsItsTransferBeforeTheClientsWould) {
    tessel::test::RawTcpServer silent("");
    ASSERT_TRUE(silent.start());
    // 30 seconds is longer than the 8 that runFramesUntilDelivered waits, so a delivery in time
    // must come from the request's own limit of 1 second.
    _client->setTimeoutForConnect(30);
    HttpRequest* request = makeRequest(Type::GET, silent.url("/never"), "short");
    request->setTimeout(1);
    _client->send(request);
    request->release();
    const bool delivered = runFramesUntilDelivered(1);
    _client->setTimeoutForConnect(2);
    ASSERT_TRUE(delivered);
    EXPECT_FALSE(_deliveries[0].succeeded);
    EXPECT_FALSE(_deliveries[0].error.empty());
}

TEST_F(HttpClientTest, FailsCleanlyOnAReplyThatIsNotHttp) {
    tessel::test::RawTcpServer garbage("\x01\x02 this is not an HTTP reply\r\n\r\n");
    ASSERT_TRUE(garbage.start());
    tessel::test::LogCapture logs;
    send(Type::GET, garbage.url("/x"), "garbage");
    ASSERT_TRUE(runFramesUntilDelivered(1));
    EXPECT_FALSE(_deliveries[0].succeeded);
    EXPECT_EQ(_deliveries[0].code, -1);
    EXPECT_FALSE(_deliveries[0].error.empty());
    // No status line was recognised, so the bytes received must not show up as a reply head.
    EXPECT_EQ(_deliveries[0].head, "");
    EXPECT_TRUE(logs.sawLineContaining("http: request 'garbage'"));
}

// A target for the member function form of the callback. It is a Ref because a request holds a
// reference to its target, and it records the tags of the responses it was called with.
class Receiver : public Ref {
public:
    void onResponse(HttpClient*, HttpResponse* response) {
        tags.push_back(response->getHttpRequest()->getTag());
    }
    std::vector<std::string> tags;
};

TEST_F(HttpClientTest, CallsOnlyTheFunctionObjectWhenBothCallbacksAreSet) {
    auto* receiver = new Receiver();
    // makeRequest has already set the function object, so this request carries both kinds of
    // callback.
    HttpRequest* both = makeRequest(Type::GET, _server.url("/hello"), "both");
    both->setResponseCallback(receiver, TS_HTTP_RESPONSE_SELECTOR(Receiver::onResponse));
    // Built without makeRequest, so that the member callback is the only one set and nothing is
    // added to _deliveries.
    auto* memberOnly = new HttpRequest();
    memberOnly->setUrl(_server.url("/hello"));
    memberOnly->setTag("member");
    memberOnly->setResponseCallback(receiver, TS_HTTP_RESPONSE_SELECTOR(Receiver::onResponse));
    // Has no callback of either kind; it must pass through the client without trouble and without
    // a delivery.
    auto* none = new HttpRequest();
    none->setUrl(_server.url("/hello"));
    // One reference is the test's own, and the two requests with a target hold one each.
    EXPECT_EQ(receiver->getReferenceCount(), 3u);

    _client->send(both);
    _client->send(memberOnly);
    _client->send(none);
    // The request named both is not released yet, because its own count and the reference it holds
    // are checked after delivery.
    memberOnly->release();
    none->release();
    // The member callback has no counter of its own here: wait for it through a last plain request.
    send(Type::GET, _server.url("/hello"), "last");
    // Two entries are enough: deliveries keep the send order, so once "last" has arrived the two
    // requests before it have been dealt with.
    ASSERT_TRUE(runFramesUntilDelivered(2));

    ASSERT_EQ(_deliveries.size(), 2u);
    EXPECT_EQ(_deliveries[0].tag, "both");
    EXPECT_EQ(_deliveries[1].tag, "last");
    EXPECT_EQ(receiver->tags, std::vector<std::string>{"member"});
    // The delivered requests let go of the target; the one the test still holds keeps its own.
    EXPECT_EQ(both->getReferenceCount(), 1u);
    EXPECT_EQ(receiver->getReferenceCount(), 2u);
    both->release();
    EXPECT_EQ(receiver->getReferenceCount(), 1u);
    receiver->release();
}

TEST_F(HttpClientTest, KeepsCookiesByDomainPathAndExpiryAndWritesThemOnShutdown) {
    // The process ID in the name keeps test runs going on at the same time out of each other's
    // folder.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / (tessel::joinText("tessel-http-cookies-", ::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::path file = dir / "cookies.txt";
    _client->enableCookies(file.string());

    _server.server().Get("/login", [](const httplib::Request&, httplib::Response& res) {
        // One cookie for the whole site, one for /shop, and one for a domain that this server does
        // not belong to and that must be refused.
        res.set_header("Set-Cookie", "sid=abc; Path=/");
        res.set_header("Set-Cookie", "theme=dark; Path=/shop");
        res.set_header("Set-Cookie", "evil=1; Domain=example.com");
        res.set_content("ok", "text/plain");
    });
    _server.server().Get("/logout", [](const httplib::Request&, httplib::Response& res) {
        // Max-Age=0 expires the cookie at once. No path is given, so the default for /logout
        // applies, which is "/", and that matches the path under which sid was stored.
        res.set_header("Set-Cookie", "sid=; Max-Age=0");
        res.set_content("bye", "text/plain");
    });
    auto echoCookies = [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.get_header_value("Cookie"), "text/plain");
    };
    _server.server().Get("/shop/item", echoCookies).Get("/profile", echoCookies);

    tessel::test::LogCapture logs;
    send(Type::GET, _server.url("/profile"), "before");
    send(Type::GET, _server.url("/login"), "login");
    send(Type::GET, _server.url("/shop/item"), "shop");
    // The "shop" here is in the query, which plays no part in matching a cookie's path, so theme
    // must not be sent.
    send(Type::GET, _server.url("/profile?shop=1"), "profile");
    // A Cookie line given by the caller takes the place of the stored cookies instead of being
    // joined with them.
    send(Type::GET, _server.url("/profile"), "caller's own", "", {"Cookie: mine=1"});
    send(Type::GET, _server.url("/logout"), "logout");
    send(Type::GET, _server.url("/shop/item"), "after logout");
    // All seven were queued up front. The cookie from the login reaches the later requests because
    // the client carries them out one after another.
    ASSERT_TRUE(runFramesUntilDelivered(7));

    EXPECT_EQ(_deliveries[0].body, "");
    // The cookie with the longer path comes first: /shop before /.
    EXPECT_EQ(_deliveries[2].body, "theme=dark; sid=abc");
    EXPECT_EQ(_deliveries[3].body, "sid=abc");
    EXPECT_EQ(_deliveries[4].body, "mine=1");
    EXPECT_EQ(_deliveries[6].body, "theme=dark");
    EXPECT_TRUE(
        logs.sawLineContaining("cookie: '127.0.0.1' may not set cookie 'evil' for domain 'example.com'"));

    // Shutting the client down writes the jar; the worker deletes the client on its own thread.
    // Its stop request is the last object it releases, so a drop in the live count means it is gone.
    long liveBefore = Ref::getLiveObjectCount();
    HttpClient::destroyInstance();
    // Waits for at most 500 x 10 ms, 5 seconds, since the deletion happens on another thread and
    // nothing signals it here.
    for (int i = 0; i < 500 && Ref::getLiveObjectCount() >= liveBefore; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_LT(Ref::getLiveObjectCount(), liveBefore);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // Readable and writable by the owner alone, because the jar can hold login sessions.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    // The fields are separated by tabs, as in the Netscape cookie format: domain, whether
    // subdomains match, path, whether https is required, expiry, name and value. An expiry of 0
    // stands for a session cookie.
    EXPECT_NE(text.str().find("\n127.0.0.1\tFALSE\t/shop\tFALSE\t0\ttheme\tdark\n"), std::string::npos)
        << text.str();
    // The logout expired sid, so it must not come back through the file.
    EXPECT_EQ(text.str().find("sid"), std::string::npos) << text.str();

    // A new client for the following tests, made before the leak check compares.
    _client = HttpClient::getInstance();
    // TearDown calls through _client, so by then it has to point to the new client and not to the
    // deleted one.
    ASSERT_NE(_client, nullptr);
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace tessel::network
