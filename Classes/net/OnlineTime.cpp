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
#include "net/NetSettings.h"
#include "platform/HttpTransport.h"

namespace {

// Reads exactly `width` digits at `at`; false when any is not a digit.
bool readDigits(const std::string& text, size_t at, size_t width, int* outValue) {
    if (at + width > text.size()) {
        return false;
    }
    int value = 0;
    for (size_t i = at; i < at + width; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
            return false;
        }
        value = value * 10 + (text[i] - '0');
    }
    *outValue = value;
    return true;
}

int monthOf(const std::string& name) {
    static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int m = 0; m < 12; ++m) {
        if (name == kMonths[m]) {
            return m + 1;
        }
    }
    return 0;
}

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
    tessel::HttpTransferReply reply;
    if (!transport->perform(request, &reply)) {
        tessel::log("clock: the clock page did not answer: %s", reply.errorText.c_str());
        return std::string();
    }
    std::string date;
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

std::optional<std::time_t> parseHttpDate(const std::string& header) {
    // "Sun, 06 Nov 2016 08:49:37 GMT": the weekday, comma and blank, and the blank and zone go.
    if (header.size() != 29 || header.compare(25, 4, " GMT") != 0 || header.compare(3, 2, ", ") != 0) {
        return std::nullopt;
    }
    const std::string text = header.substr(5, header.size() - 9); // "06 Nov 2016 08:49:37"
    int day = 0, year = 0, hour = 0, minute = 0, second = 0;
    if (text.size() != 20 || !readDigits(text, 0, 2, &day) || text[2] != ' ' || text[6] != ' ' ||
        !readDigits(text, 7, 4, &year) || text[11] != ' ' || !readDigits(text, 12, 2, &hour) ||
        text[14] != ':' || !readDigits(text, 15, 2, &minute) || text[17] != ':' ||
        !readDigits(text, 18, 2, &second)) {
        return std::nullopt;
    }
    const int month = monthOf(text.substr(3, 3));
    if (month == 0 || day < 1 || day > getDaysInMonth(year, month) || hour > 23 || minute > 59 ||
        second > 60) {
        return std::nullopt;
    }
    std::tm utc{};
    utc.tm_year = year - 1900;
    utc.tm_mon = month - 1;
    utc.tm_mday = day;
    utc.tm_hour = hour;
    utc.tm_min = minute;
    utc.tm_sec = second;
    return timegm(&utc);
}

std::string formatLocalDateTime(std::time_t instant) {
    std::tm local{};
    if (!localtime_r(&instant, &local)) {
        return std::string();
    }
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d-%02d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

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
    if (parts.size() != 6) {
        return "error";
    }
    int32_t values[6];
    for (size_t i = 0; i < 6; ++i) {
        values[i] = parseSaveInt(parts[i]);
    }
    char text[96];
    std::snprintf(text, sizeof text, "%d-%d-%d-%d-%d", values[0],
                  getDayOfYear(values[0], values[1], values[2]), values[3], values[4], values[5]);
    return text;
}
