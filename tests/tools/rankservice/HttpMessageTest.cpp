// Request heads as the service reads them: what is taken, and what is refused with which status,
// including the forms that have served to smuggle a second request past a server.
#include "HttpMessage.h"

#include <gtest/gtest.h>

namespace {

TEST(HttpMessage, AHeadIsTakenOrRefusedWithItsStatus) {
    struct Row {
        const char* name;
        std::string head;
        // Zero means the head is taken; another value is the HTTP status it is refused with. The
        // refused rows also expect no body bytes and no keep-alive, whatever the head itself asked
        // for.
        int refusal;
        size_t bodyBytes;
        bool keepAlive;
    };
    // The heads stop short of the blank line that ends them on the wire, so the parser is handed
    // the head alone.
    const Row rows[] = {
        {"a get", "GET /clock HTTP/1.1\r\nHost: a", 0, 0, true},
        {"a post with its length", "POST /x HTTP/1.1\r\nContent-Length: 12", 0, 12, true},
        {"asked to close", "GET / HTTP/1.1\r\nConnection: close", 0, 0, false},
        {"1.0 closes by default", "GET / HTTP/1.0", 0, 0, false},
        {"1.0 kept alive", "GET / HTTP/1.0\r\nConnection: Keep-Alive", 0, 0, true},
        {"a body above the limit", "POST /x HTTP/1.1\r\nContent-Length: 16385", 413, 0, false},
        {"chunked", "POST /x HTTP/1.1\r\nTransfer-Encoding: chunked", 411, 0, false},
        {"two lengths that differ", "POST /x HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2", 400, 0,
         false},
        {"a length that is no number", "POST /x HTTP/1.1\r\nContent-Length: 1e3", 400, 0, false},
        {"a folded line", "GET / HTTP/1.1\r\nX-A: 1\r\n  2", 400, 0, false},
        {"a field without a name", "GET / HTTP/1.1\r\n: x", 400, 0, false},
        {"a blank in the name", "GET / HTTP/1.1\r\nX A: 1", 400, 0, false},
        {"an absolute target", "GET http://a/ HTTP/1.1", 400, 0, false},
        {"another protocol", "GET / HTTP/2.0", 400, 0, false},
        {"a control in the target", "GET /a\x01 HTTP/1.1", 400, 0, false},
        {"no version", "GET /", 400, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The limit is 16384 bytes, so the row with Content-Length 16385 is one byte over it and
        // gets 413, while 12 passes and comes back as bodyBytes.
        const RequestHead head = parseRequestHead(row.head, 16 * 1024);
        EXPECT_EQ(head.refusal, row.refusal);
        EXPECT_EQ(head.bodyBytes, row.bodyBytes);
        EXPECT_EQ(head.keepAlive, row.keepAlive);
    }
}

TEST(HttpMessage, QueryValuesArePercentDecoded) {
    ServiceRequest request;
    // Both "%20" and "+" decode to a blank. The cut-off escape "%2" has one digit and stays as
    // written. A name without "=" reads as an empty value, which the caller cannot tell from a
    // name that is absent.
    request.query = "appId=2&code=A%20B+C&account=ab%2&empty=&last";
    EXPECT_EQ(request.param("code"), "A B C");
    EXPECT_EQ(request.param("account"), "ab%2");
    EXPECT_EQ(request.param("empty"), "");
    EXPECT_EQ(request.param("last"), "");
    EXPECT_EQ(request.param("missing"), "");
    EXPECT_EQ(request.param("appId"), "2");
}

TEST(HttpMessage, ARepliesLengthAndConnectionAreItsOwn) {
    ServiceReply reply;
    reply.headers.emplace_back("Date", "Sun, 06 Nov 2016 08:49:37 GMT");
    reply.setContent("{}", "application/json");
    // The first flag picks the Connection line. Headers added by hand come before the content
    // type, and Content-Length is counted from the body, 2 for "{}".
    EXPECT_EQ(serializeReply(reply, true, true),
              "HTTP/1.1 200 OK\r\nDate: Sun, 06 Nov 2016 08:49:37 GMT\r\nContent-Type: application/json\r\n"
              "Content-Length: 2\r\nConnection: keep-alive\r\n\r\n{}");
    ServiceReply empty;
    empty.status = 204;
    // A 204 carries no body, so neither Content-Type nor Content-Length is written.
    EXPECT_EQ(serializeReply(empty, false, true), "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
}

} // namespace
