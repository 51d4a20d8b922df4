// The ranking and gift-code service the game talks to: players, weekly runs and gift codes in a SQLite
// file, served over HTTP on 127.0.0.1 (or over HTTPS on any address when given a certificate and key).
//   rankservice [--db FILE] [--port N] [--gift-port N] [--host ADDR --cert FILE --key FILE]
//               [--date "YYYY-MM-DD HH:MM:SS"]
//   rankservice add-code --db FILE CODE TYPE USES
// Port 0 lets the system choose; the addresses served are printed on standard output, one a line.
#include <httplib.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "RankDatabase.h"
#include "RankService.h"
#include "ServiceClock.h"

namespace {

const char* const kUsage =
    "usage: rankservice [--db FILE] [--port N] [--gift-port N] [--host ADDR --cert FILE --key FILE]\n"
    "                   [--date \"YYYY-MM-DD HH:MM:SS\"]\n"
    "       rankservice add-code --db FILE CODE TYPE USES\n";

struct Options {
    std::string db = "rankservice.db";
    std::string host = "127.0.0.1";
    int port = 9810;
    int giftPort = 9820;
    std::string cert, key, date;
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
    RankDatabase database;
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
bool bind(httplib::Server& server, const Options& options, int port, const char* name, const char* path,
          bool secure, int* outPort) {
    *outPort = port == 0 ? server.bind_to_any_port(options.host.c_str())
                         : (server.bind_to_port(options.host.c_str(), port) ? port : -1);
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
        } else {
            return fail("unknown option '" + arg + "'");
        }
    }
    const bool secure = !options.cert.empty() || !options.key.empty();
    if (secure && (options.cert.empty() || options.key.empty())) {
        return fail("--cert and --key go together");
    }
    // Without TLS nothing may leave this machine: accounts travel in the clear.
    if (!secure && !isLoopback(options.host)) {
        return fail("plain HTTP binds only a loopback address; give --cert and --key for " + options.host);
    }
    ServiceClock clock;
    if (!options.date.empty()) {
        const std::optional<ServiceClock> pinned = ServiceClock::pinnedAt(options.date);
        if (!pinned) {
            return fail("--date takes \"YYYY-MM-DD HH:MM:SS\"");
        }
        clock = *pinned;
    }
    RankDatabase database;
    std::string error;
    if (!database.open(options.db, &error)) {
        std::fprintf(stderr, "rankservice: cannot open '%s': %s\n", options.db.c_str(), error.c_str());
        return 1;
    }

    std::unique_ptr<httplib::Server> rank, gift;
    if (secure) {
        rank = std::make_unique<httplib::SSLServer>(options.cert.c_str(), options.key.c_str());
        gift = std::make_unique<httplib::SSLServer>(options.cert.c_str(), options.key.c_str());
    } else {
        rank = std::make_unique<httplib::Server>();
        gift = std::make_unique<httplib::Server>();
    }
    if (!rank->is_valid() || !gift->is_valid()) {
        std::fprintf(stderr, "rankservice: the certificate or key cannot be used\n");
        return 1;
    }
    addRankRoutes(*rank, database, clock);
    addGiftRoutes(*gift, database, clock);

    // The stop signals are taken by one waiting thread, so that stopping runs outside a handler.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    int rankPort = 0, giftPort = 0;
    if (!bind(*rank, options, options.port, "ranking", "/gamerank", secure, &rankPort) ||
        !bind(*gift, options, options.giftPort, "gift", "/gamecode", secure, &giftPort)) {
        return 1;
    }
    std::fflush(stdout);
    std::thread rankThread([&] { rank->listen_after_bind(); });
    std::thread giftThread([&] { gift->listen_after_bind(); });
    int signal = 0;
    sigwait(&stopSignals, &signal);
    rank->stop();
    gift->stop();
    rankThread.join();
    giftThread.join();
    return 0;
}
