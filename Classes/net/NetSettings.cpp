/*
 * Keeps the one set of network settings behind a mutex and decides which addresses may be used.
 * Readers get a copy, so a later set does not change values they already hold. isPermittedUrl uses
 * none of this state: it takes the scheme and host out of the text and judges those alone.
 */
#include "net/NetSettings.h"

#include <cctype>
#include <cstdlib>
#include <mutex>

#include "base/Log.h"

namespace {

// Guards s_settings, which only get and set touch.
std::mutex s_mutex;
NetSettings s_settings;

std::string lowered(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

bool isLoopbackHost(const std::string& host) {
    if (host == "localhost" || host == "[::1]") {
        return true;
    }
    // 127.0.0.0/8 in dotted form: four numbers 0..255, the first 127.
    int parts = 0;
    size_t at = 0;
    // The <= lets a dot at the end count as an empty part, so "127.0.0." is refused.
    while (at <= host.size()) {
        const size_t dot = host.find('.', at);
        const std::string part = host.substr(at, dot == std::string::npos ? std::string::npos : dot - at);
        // The length and digit tests come first, so atoi sees at most three digits.
        if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos ||
            std::atoi(part.c_str()) > 255) {
            return false;
        }
        if (parts == 0 && part != "127") {
            return false;
        }
        ++parts;
        if (dot == std::string::npos) {
            break;
        }
        at = dot + 1;
    }
    return parts == 4;
}

} // namespace

NetSettings NetSettings::get() {
    std::lock_guard<std::mutex> lock(s_mutex);
    return s_settings;
}

void NetSettings::set(const NetSettings& settings) {
    std::lock_guard<std::mutex> lock(s_mutex);
    s_settings = settings;
}

void NetSettings::loadFromEnvironment() {
    // The variables are written into a local copy, and others see the result only at the final
    // set. The lock is not held in between, so another set meanwhile would be overwritten.
    NetSettings settings = get();
    const struct {
        const char* name;
        std::string* field;
    } variables[] = {
        {"TESSEL_CLOCK_URL", &settings.clockUrl},
        {"TESSEL_RANK_SERVICE", &settings.rankServiceUrl},
        {"TESSEL_GIFT_SERVICE", &settings.giftServiceUrl},
        {"TESSEL_CA_FILE", &settings.caFile},
    };
    for (const auto& variable : variables) {
        // A variable that is set but empty still counts and clears its setting.
        if (const char* value = std::getenv(variable.name)) {
            *variable.field = value;
        }
    }
    set(settings);
}

bool isPermittedUrl(const std::string& url) {
    const size_t schemeEnd = url.find("://");
    // Without "://" both scheme and host stay empty, and the check below refuses the text.
    const std::string scheme = lowered(url.substr(0, schemeEnd == std::string::npos ? 0 : schemeEnd));
    std::string host;
    if (schemeEnd != std::string::npos) {
        const size_t hostStart = schemeEnd + 3;
        // The host ends at the first slash, question mark or hash, so an "@" later in the path is
        // no user part.
        const size_t hostEnd = url.find_first_of("/?#", hostStart);
        host = url.substr(hostStart, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostStart);
        // No user part: it would hide which host is meant.
        if (host.find('@') != std::string::npos) {
            tessel::log("net: an address with a user part is refused");
            return false;
        }
        if (host.starts_with("[")) {
            host = host.substr(0, host.find(']') == std::string::npos ? host.size() : host.find(']') + 1);
        } else {
            host = host.substr(0, host.find(':'));
        }
        host = lowered(host);
    }
    if (host.empty() || (scheme != "http" && scheme != "https")) {
        tessel::log("net: the address is neither http nor https with a host; nothing is sent");
        return false;
    }
    if (scheme == "http" && !isLoopbackHost(host)) {
        tessel::log("net: plain http to '%s' is refused: only a loopback host is reached without https",
                    host.c_str());
        return false;
    }
    return true;
}
