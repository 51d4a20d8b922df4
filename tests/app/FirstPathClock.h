// The online clock that the first path's runs read: a page on 127.0.0.1 whose Date is the path's day, so
// that every run of the path sees the same day and hour. Header-only, beside the tests that play the path.
#pragma once

#include <string>
#include <vector>

#include <httplib.h>

#include "LocalServers.h"
#include "base/TextJoin.h"

namespace tessel::test {

/// Serves the clock on `clock` and answers the environment a run of the game needs to read it (its
/// address and the time zone); empty when the server cannot start.
inline std::vector<std::string> serveFirstPathClock(LocalHttpServer& clock) {
    clock.server().Get("/clock", [](const httplib::Request&, httplib::Response& reply) {
        reply.set_header("Date", "Thu, 01 Jan 2026 08:00:00 GMT");
        reply.set_content("", "text/plain");
    });
    if (!clock.start()) {
        return {};
    }
    return {tessel::joinText("TESSEL_CLOCK_URL=", clock.url("/clock")), "TZ=UTC"};
}

} // namespace tessel::test
