// Where the game's online parts go: the server clock's page, the ranking and gift-code services, and
// the certificate authorities trusted for our own services. Every address is empty by default: the
// clock then reads the device, and the services are not reached (the game plays offline). The shell
// fills them from the environment. Main thread, except where said.
#pragma once

#include <string>

struct NetSettings {
    /// A page whose reply's Date header is the server clock; empty reads the device clock.
    std::string clockUrl;
    /// Base address of the ranking service ("http://127.0.0.1:9810/gamerank"); empty: offline.
    std::string rankServiceUrl;
    /// Base address of the gift-code service ("http://127.0.0.1:9820/gamecode"); empty: offline.
    std::string giftServiceUrl;
    /// PEM file of the only certificate authorities trusted for https (our own service's
    /// certificate); empty keeps the system's.
    std::string caFile;

    /// The settings in force (a copy: the clock's worker reads its own).
    static NetSettings get();
    static void set(const NetSettings& settings);
    /// Reads TESSEL_CLOCK_URL, TESSEL_RANK_SERVICE, TESSEL_GIFT_SERVICE and TESSEL_CA_FILE; an unset
    /// variable leaves its setting as it is.
    static void loadFromEnvironment();
};

/// Whether the game may send to the address: https anywhere, plain http only to a loopback host
/// (127.0.0.0/8, ::1, localhost), where nothing travels over a network. Logs why an address is
/// refused, naming only its scheme and host. Any thread.
bool isPermittedUrl(const std::string& url);
