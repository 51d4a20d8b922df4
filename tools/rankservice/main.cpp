// The ranking and gift-code service the game talks to: players, weekly runs and gift codes in a SQLite
// file, served over HTTP on 127.0.0.1 (or over HTTPS on any address when given a certificate and key).
//   rankservice [--db FILE] [--port N] [--gift-port N] [--host ADDR --cert FILE --key FILE]
//               [--date "YYYY-MM-DD HH:MM:SS"] [--tables DIR]
//   rankservice add-code --db FILE CODE TYPE USES
// Port 0 lets the system choose; the addresses served are printed on standard output, one a line.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "GiftCodeDatabase.h"
#include "HttpServer.h"
#include "RankDatabase.h"
#include "RankService.h"
#include "RunBounds.h"
#include "ServiceClock.h"
#include "base/TextJoin.h"

namespace {

const char* const kUsage =
    "usage: rankservice [--db FILE] [--port N] [--gift-port N] [--host ADDR --cert FILE --key FILE]\n"
    "                   [--date \"YYYY-MM-DD HH:MM:SS\"] [--tables DIR]\n"
    "       rankservice add-code --db FILE CODE TYPE USES\n";

struct Options {
    std::string db = "rankservice.db";
    std::string host = "127.0.0.1";
    int port = 9810;
    int giftPort = 9820;
    std::string cert, key, date;
    /// The game's data tables (the folder of "jsonb/player_0.json"), by default those of this tree.
    std::string tables = RANKSERVICE_TABLES_DIR;
};

bool parsePort(const char* text, int* outPort) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (!end || *end != '\0' || value < 0 || value > 65535) {
        return false;
    }
    *outPort = static_cast<int>(value);
    return true;
}

int fail(const std::string& why) {
    std::fprintf(stderr, "rankservice: %s\n%s", why.c_str(), kUsage);
    return 2;
}

int addCode(int argc, char** argv) {
    std::string db;
    std::vector<std::string> rest;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--db" && i + 1 < argc) {
            db = argv[++i];
        } else {
            rest.push_back(arg);
        }
    }
    if (db.empty() || rest.size() != 3) {
        return fail("add-code needs --db FILE CODE TYPE USES");
    }
    const int type = std::atoi(rest[1].c_str());
    const long long uses = std::atoll(rest[2].c_str());
    if (rest[0].empty() || rest[0].size() > 64 || rest[0].find(' ') != std::string::npos) {
        return fail("a code is 1 to 64 characters without blanks");
    }
    if (type < 1 || type > 8 || uses < 1) {
        return fail("the type is 1..8 and the uses at least 1");
    }
    GiftCodeDatabase database;
    std::string error;
    if (!database.open(db, &error)) {
        std::fprintf(stderr, "rankservice: cannot open '%s': %s\n", db.c_str(), error.c_str());
        return 1;
    }
    return database.addCode(rest[0], type, uses) ? 0 : 1;
}

bool isLoopback(const std::string& host) {
    return host == "127.0.0.1" || host == "::1" || host == "localhost";
}

// Binds the server, printing its address; false with a message.
bool bind(HttpServer& server, const Options& options, int port, const char* name, const char* path,
          bool secure, int* outPort) {
    *outPort = server.bind(options.host, port);
    if (*outPort <= 0) {
        std::fprintf(stderr, "rankservice: cannot bind %s port %d on %s\n", name, port, options.host.c_str());
        return false;
    }
    const bool v6 = options.host.find(':') != std::string::npos;
    std::printf("%s %s://%s%s%s:%d%s\n", name, secure ? "https" : "http", v6 ? "[" : "", options.host.c_str(),
                v6 ? "]" : "", *outPort, path);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "add-code") {
        return addCode(argc, argv);
    }
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--db" && hasValue) {
            options.db = argv[++i];
        } else if (arg == "--host" && hasValue) {
            options.host = argv[++i];
        } else if (arg == "--port" && hasValue) {
            if (!parsePort(argv[++i], &options.port)) {
                return fail("--port takes 0..65535");
            }
        } else if (arg == "--gift-port" && hasValue) {
            if (!parsePort(argv[++i], &options.giftPort)) {
                return fail("--gift-port takes 0..65535");
            }
        } else if (arg == "--cert" && hasValue) {
            options.cert = argv[++i];
        } else if (arg == "--key" && hasValue) {
            options.key = argv[++i];
        } else if (arg == "--date" && hasValue) {
            options.date = argv[++i];
        } else if (arg == "--tables" && hasValue) {
            options.tables = argv[++i];
        } else {
            return fail(tessel::joinText("unknown option '", arg, "'"));
        }
    }
    const bool secure = !options.cert.empty() || !options.key.empty();
    if (secure && (options.cert.empty() || options.key.empty())) {
        return fail("--cert and --key go together");
    }
    // Without TLS nothing may leave this machine: accounts travel in the clear.
    if (!secure && !isLoopback(options.host)) {
        return fail(tessel::joinText("plain HTTP binds only a loopback address; give --cert and --key for ",
                                     options.host));
    }
    ServiceClock clock;
    if (!options.date.empty()) {
        const std::optional<ServiceClock> pinned = ServiceClock::pinnedAt(options.date);
        if (!pinned) {
            return fail("--date takes \"YYYY-MM-DD HH:MM:SS\"");
        }
        clock = *pinned;
    }
    RunBounds bounds;
    if (!bounds.load(options.tables)) {
        return fail("--tables names the game's data folder (holding jsonb/player_0.json)");
    }
    RankDatabase ranks;
    GiftCodeDatabase codes;
    std::string error;
    if (!ranks.open(options.db, &error) || !codes.open(options.db, &error)) {
        std::fprintf(stderr, "rankservice: cannot open '%s': %s\n", options.db.c_str(), error.c_str());
        return 1;
    }
    ranks.readWeeks(clock.week());

    HttpServer rank(serviceServerSettings());
    HttpServer gift(serviceServerSettings());
    if (secure && (!rank.useTls(options.cert, options.key) || !gift.useTls(options.cert, options.key))) {
        return 1;
    }
    addRankRoutes(rank, ranks, clock, bounds);
    addGiftRoutes(gift, codes, clock);

    // The stop signals are taken by one waiting thread, so that stopping runs outside a handler.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A client gone before its reply must not end the service: a write to it just fails.
    ::signal(SIGPIPE, SIG_IGN);

    int rankPort = 0, giftPort = 0;
    if (!bind(rank, options, options.port, "ranking", "/gamerank", secure, &rankPort) ||
        !bind(gift, options, options.giftPort, "gift", "/gamecode", secure, &giftPort)) {
        return 1;
    }
    std::fflush(stdout);
    std::thread rankThread([&] { rank.run(); });
    std::thread giftThread([&] { gift.run(); });
    int signal = 0;
    sigwait(&stopSignals, &signal);
    rank.stop();
    gift.stop();
    rankThread.join();
    giftThread.join();
    return 0;
}
