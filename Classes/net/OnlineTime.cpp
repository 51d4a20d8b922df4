/*
 * Reads the current time from the device clock or from the Date header of an HTTP reply, and hands
 * it on as dash-separated text. getOnlineTime picks the source by whether a clock address is set;
 * getOnlineTimeString splits its result and folds month and day into a day of the year. A failure
 * travels up as an empty string, which becomes "error" at the last step.
 */
#include "net/OnlineTime.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "base/Log.h"
#include "data/SaveKeys.h"
#include "data/TextUtils.h"
#include "net/GameCalendar.h"
#include "net/HttpDate.h"
#include "net/NetSettings.h"
#include "platform/HttpTransport.h"

namespace {

// HTTP header names ignore case, so "date" and "DATE" must both match. The casts matter because
// tolower is undefined for a negative char.
bool equalsIgnoringCase(const std::string& a, const char* b) {
    const size_t length = std::strlen(b);
    if (a.size() != length) {
        return false;
    }
    for (size_t i = 0; i < length; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

std::string fetchFromPage(const NetSettings& settings) {
    // A refused address ends here, before a transport exists, so no request goes out.
    if (!isPermittedUrl(settings.clockUrl)) {
        return std::string();
    }
    std::unique_ptr<tessel::HttpTransport> transport(tessel::HttpTransport::create());
    if (!transport) {
        tessel::log("clock: no HTTP transport");
        return std::string();
    }
    tessel::HttpTransferRequest request;
    request.method = tessel::HttpTransferRequest::Method::Get;
    request.url = settings.clockUrl;
    request.connectTimeoutSeconds = kOnlineTimeTimeoutSeconds;
    request.transferTimeoutSeconds = kOnlineTimeTimeoutSeconds;
    request.caFile = settings.caFile;
    // A cached reply would carry a stale Date.
    request.headers = {{"Cache-Control", "no-cache"}, {"Pragma", "no-cache"}};
    // Only the first reply's Date is read: a redirect's serves, and no body is fetched at all.
    request.followRedirects = false;
    request.headOnly = true;
    tessel::HttpTransferReply reply;
    if (!transport->perform(request, &reply)) {
        tessel::log("clock: the clock page did not answer: %s", reply.errorText.c_str());
        return std::string();
    }
    std::string date;
    // The first Date header wins. The status is not a condition: a redirect or a 404 still gives
    // the time if its Date can be parsed. Without the header the text stays empty and falls to the
    // check below.
    for (const auto& [name, value] : reply.headers) {
        if (equalsIgnoringCase(name, "Date")) {
            date = value;
            break;
        }
    }
    // Only the status and the Date: the rest of a reply is no business of the log.
    tessel::log("clock: status %ld, Date '%s'", reply.statusCode, date.substr(0, 64).c_str());
    const std::optional<std::time_t> instant = parseHttpDate(date);
    if (!instant) {
        tessel::log("clock: the reply has no usable Date header");
        return std::string();
    }
    return formatLocalDateTime(*instant);
}

} // namespace

std::string getOnlineTime() {
    const NetSettings settings = NetSettings::get();
    if (settings.clockUrl.empty()) {
        return formatLocalDateTime(std::time(nullptr));
    }
    return fetchFromPage(settings);
}

std::string getOnlineTimeString() {
    const std::string time = getOnlineTime();
    if (time.empty()) {
        return "error";
    }
    std::vector<std::string> parts;
    splitString(time, "-", parts);
    // Six fields are expected: year, month, day, hour, minute, second. The empty text of a failed
    // fetch was turned away above.
    if (parts.size() != 6) {
        return "error";
    }
    int32_t values[6];
    for (size_t i = 0; i < 6; ++i) {
        values[i] = parseSaveInt(parts[i]);
    }
    char text[96];
    // For example "2016-06-12-08-05-09" becomes "2016-164-8-5-9": 152 days lie before June in a
    // leap year, plus 12, and the leading zeros go. TimeMgr::secondsOf takes this five-field form.
    std::snprintf(text, sizeof text, "%d-%d-%d-%d-%d", values[0],
                  getDayOfYear(values[0], values[1], values[2]), values[3], values[4], values[5]);
    return text;
}

bool onlineTimeAsksAPage() {
    return !NetSettings::get().clockUrl.empty();
}
