/*
 * Holds cookies in memory, picks the ones that belong to a URL, and loads and saves them as
 * tab-separated text. A Set-Cookie field passes through parseSetCookie, which only builds an
 * entry; updateOrAdd then checks an entry and adds it, replaces the stored one or deletes it.
 * readFile feeds its lines through the same updateOrAdd, so a loaded cookie meets the same checks
 * as one handed in directly. Expiry times are kept as decimal text in seconds since 1970, where
 * "0" means no expiry time, so code that computes a time must not produce 0 by accident. Nothing
 * here takes a lock, so calls that share a jar have to be serialized by the caller.
 */
#include "network/HttpCookieJar.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <string_view>

#include "base/Log.h"
#include "base/TextJoin.h"

namespace tessel::network {

namespace {

// Filled by splitUrl and ready for direct comparison: the host carries no user info, port or
// trailing dot, and an IPv6 host keeps its brackets. When splitUrl returns false the parts may be
// half filled and must not be used.
struct UrlParts {
    std::string scheme;
    std::string host;
    std::string path;
};

std::string lowercase(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        // std::tolower is undefined for negative values, which a plain char can hold for bytes
        // above 0x7F, hence the cast to unsigned char first.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return result;
}

// Returns a view into the caller's text, so that text must outlive the result. Text made only of
// spaces and tabs gives an empty view.
std::string_view trimmed(std::string_view text) {
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos) {
        return {};
    }
    size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

// Scheme and host in lower case, path without query or fragment ("/" when there is none).
bool splitUrl(const std::string& url, UrlParts* out) {
    size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos || schemeEnd == 0) {
        return false;
    }
    out->scheme = lowercase(std::string_view(url).substr(0, schemeEnd));
    size_t authorityBegin = schemeEnd + 3;
    size_t authorityEnd = url.find_first_of("/?#", authorityBegin);
    if (authorityEnd == std::string::npos) {
        authorityEnd = url.size();
    }
    std::string_view authority = std::string_view(url).substr(authorityBegin, authorityEnd - authorityBegin);
    size_t at = authority.rfind('@');
    if (at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    std::string_view host;
    // An IPv6 address contains colons itself, so its end is found by the closing bracket; cutting
    // at the first ':' is right only for the other hosts.
    if (authority.starts_with('[')) {
        size_t close = authority.find(']');
        host = close == std::string_view::npos ? authority : authority.substr(0, close + 1);
    } else {
        host = authority.substr(0, authority.find(':'));
    }
    out->host = lowercase(host);
    // "example.com." and "example.com" name the same host, and the comparisons further down are
    // plain text comparisons, so one trailing dot is removed.
    if (!out->host.empty() && out->host.back() == '.') {
        out->host.pop_back();
    }
    if (out->host.empty()) {
        return false;
    }
    out->path.assign(1, '/');
    if (authorityEnd < url.size() && url[authorityEnd] == '/') {
        size_t pathEnd = url.find_first_of("?#", authorityEnd);
        out->path = url.substr(authorityEnd,
                               pathEnd == std::string::npos ? std::string::npos : pathEnd - authorityEnd);
    }
    return true;
}

// Judges by form alone: a leading bracket, a colon, or nothing but digits and dots. An empty
// string also counts as an address, but splitUrl never returns an empty host.
bool isIpAddress(const std::string& host) {
    return host.starts_with('[') || host.find(':') != std::string::npos ||
           host.find_first_not_of("0123456789.") == std::string::npos;
}

// The host is the domain or one of its subdomains (never for an IP address, which has no subdomains).
bool domainMatches(const std::string& host, const std::string& domain) {
    if (host == domain) {
        return true;
    }
    return !domain.empty() && host.size() > domain.size() && host.ends_with(domain) &&
           host[host.size() - domain.size() - 1] == '.' && !isIpAddress(host);
}

// A prefix counts only at a folder boundary: cookie path "/docs" covers "/docs" and "/docs/a" but
// not "/docsearch". An empty cookie path is treated as "/".
bool pathMatches(const std::string& requestPath, const std::string& cookiePath) {
    std::string_view path = cookiePath.empty() ? std::string_view("/") : std::string_view(cookiePath);
    if (requestPath == path) {
        return true;
    }
    // Equal paths have already returned, so a request path that starts with the cookie path is
    // longer than it and the index path.size() is valid.
    return requestPath.starts_with(path) && (path.back() == '/' || requestPath[path.size()] == '/');
}

// The folder of the request path, used when a cookie names no path of its own.
std::string defaultPath(const std::string& requestPath) {
    // "/a/b" gives "/a" and "/a/b/" gives "/a/b"; "/a" has its only slash at position 0 and gives
    // "/", since cutting there would leave an empty path.
    size_t lastSlash = requestPath.rfind('/');
    if (requestPath.empty() || requestPath[0] != '/' || lastSlash == 0) {
        return "/";
    }
    return requestPath.substr(0, lastSlash);
}

// Accepts an optional minus sign and 1 to 18 digits, nothing else; a lone "-" or surrounding
// blanks fail. On failure the output is left untouched.
bool parseInteger(std::string_view text, int64_t* out) {
    bool negative = text.starts_with('-');
    if (negative) {
        text.remove_prefix(1);
    }
    // Eighteen digits reach at most 999999999999999999, which fits in int64_t, so the loop below
    // needs no overflow check.
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string_view::npos) {
        return false;
    }
    int64_t value = 0;
    for (char c : text) {
        value = value * 10 + (c - '0');
    }
    *out = negative ? -value : value;
    return true;
}

// Expiry "0" (or none) lasts while the process runs.
bool isExpired(const CookieEntry& entry, int64_t nowSeconds) {
    int64_t expires = 0;
    if (!parseInteger(entry.expires, &expires)) {
        return true; // updateOrAdd lets no such entry in; never send one
    }
    // A cookie whose expiry equals the current second is already expired. Negative times count as
    // expired too; only 0 is exempt.
    return expires != 0 && expires <= nowSeconds;
}

// Lets callers pass a fixed time, or kNow to have the system clock read at this point.
int64_t resolveNow(int64_t nowSeconds) {
    return nowSeconds == HttpCookieJar::kNow ? static_cast<int64_t>(std::time(nullptr)) : nowSeconds;
}

// Names from a server or a file go into log lines with their control characters shown as '?'.
std::string printable(const std::string& text) {
    std::string result = text;
    for (char& c : result) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            c = '?';
        }
    }
    return result;
}

// Tabs separate the fields and line breaks separate the entries of the cookie file, so a field
// holding one of them would shift or split its line.
bool holdsFieldBreak(const std::string& text) {
    return text.find_first_of("\t\r\n") != std::string::npos;
}

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t daysFromCivil(int64_t year, int month, int day) {
    // Years are counted from March, so January and February belong to the year before and the leap
    // day falls at the end. 1970-01-01 becomes year 1969: era 4, year of era 369, day of year 306,
    // day of era 135080, and 4 * 146097 + 135080 - 719468 is 0.
    year -= month <= 2;
    int64_t era = (year >= 0 ? year : year - 399) / 400;
    int64_t yearOfEra = year - era * 400;
    int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// The month must be 1 to 12, because it indexes the table. The century rule makes February 2000
// have 29 days and February 1900 have 28.
int daysInMonth(int64_t year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// Reads minDigits..maxDigits digits at *pos; the digit run must end there.
bool readDigits(std::string_view token, size_t* pos, size_t minDigits, size_t maxDigits, int* outValue) {
    size_t begin = *pos;
    size_t end = begin;
    while (end < token.size() && std::isdigit(static_cast<unsigned char>(token[end]))) {
        ++end;
    }
    size_t count = end - begin;
    // A longer run fails instead of being cut, which is how "1994" is refused as a two-digit day
    // and remains available as the year. Position and value change only on success, so a failed
    // attempt leaves the caller's variables as they were.
    if (count < minDigits || count > maxDigits) {
        return false;
    }
    int value = 0;
    for (size_t i = begin; i < end; ++i) {
        value = value * 10 + (token[i] - '0');
    }
    *outValue = value;
    *pos = end;
    return true;
}

// The colon (0x3A) is left out on purpose of the ranges, so "08:49:37" stays one token. The hyphen
// (0x2D) is inside, so "06-Nov-1994" splits into three.
bool isDateDelimiter(unsigned char c) {
    return c == 0x09 || (c >= 0x20 && c <= 0x2F) || (c >= 0x3B && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
           (c >= 0x7B && c <= 0x7E);
}

} // namespace

// The pointers lead to the jar's own entries, so they must not be kept across a call that changes
// the jar. An unreadable URL gives an empty list.
std::vector<const CookieEntry*> HttpCookieJar::findAllForUrl(const std::string& url,
                                                             int64_t nowSeconds) const {
    std::vector<const CookieEntry*> found;
    UrlParts parts;
    if (!splitUrl(url, &parts)) {
        return found;
    }
    int64_t now = resolveNow(nowSeconds);
    bool isSecure = parts.scheme == "https";
    for (const CookieEntry& entry : _entries) {
        std::string domain = lowercase(entry.domain);
        if (domain.starts_with('.')) {
            domain.erase(0, 1);
        }
        // Without tailMatch the cookie belongs to exactly the host that set it; with it,
        // subdomains are included. The leading dot was removed above because domainMatches expects
        // a bare domain.
        bool hostMatches = entry.tailMatch ? domainMatches(parts.host, domain) : parts.host == domain;
        if (hostMatches && pathMatches(parts.path, entry.path) && (isSecure || !entry.secure) &&
            !isExpired(entry, now)) {
            found.push_back(&entry);
        }
    }
    // The longest cookie path comes first, so "/docs" precedes "/". The stable sort keeps cookies
    // with paths of equal length in the order in which they are stored.
    std::stable_sort(found.begin(), found.end(), [](const CookieEntry* a, const CookieEntry* b) {
        return a->path.size() > b->path.size();
    });
    return found;
}

// Returns the match with the longest path, the earliest stored one on a tie, or null when no
// cookie fits.
const CookieEntry* HttpCookieJar::findForUrl(const std::string& url, int64_t nowSeconds) const {
    std::vector<const CookieEntry*> found = findAllForUrl(url, nowSeconds);
    return found.empty() ? nullptr : found.front();
}

// False means the entry was refused as malformed and the jar is unchanged. True means it was
// acceptable, even when it was already expired and therefore deleted a stored cookie or had no
// effect.
bool HttpCookieJar::updateOrAdd(const CookieEntry& entry, int64_t nowSeconds) {
    for (const std::string* field : {&entry.domain, &entry.path, &entry.name, &entry.value, &entry.expires}) {
        if (holdsFieldBreak(*field)) {
            log("cookie: '%s' for '%s' refused: a field holds a tab or a line break",
                printable(entry.name).c_str(), printable(entry.domain).c_str());
            return false;
        }
    }
    CookieEntry copy = entry;
    if (copy.expires.empty()) {
        copy.expires.push_back('0');
    }
    int64_t expires = 0;
    if (!parseInteger(copy.expires, &expires)) {
        log("cookie: '%s' for '%s' refused: expiry '%s' is not a number of seconds",
            printable(entry.name).c_str(), printable(entry.domain).c_str(), printable(entry.expires).c_str());
        return false;
    }
    bool expired = isExpired(copy, resolveNow(nowSeconds));
    // Domain, path and name together identify a cookie. Only the domain ignores case, and a
    // leading dot counts, so ".a.com" and "a.com" are held as two separate cookies.
    auto same = std::find_if(_entries.begin(), _entries.end(), [&copy](const CookieEntry& stored) {
        return lowercase(stored.domain) == lowercase(copy.domain) && stored.path == copy.path &&
               stored.name == copy.name;
    });
    if (same != _entries.end()) {
        // A server deletes a cookie by sending it again already expired.
        if (expired) {
            _entries.erase(same);
        } else {
            *same = std::move(copy);
        }
    } else if (!expired) {
        _entries.push_back(std::move(copy));
    }
    return true;
}

// Splits the text at delimiters and offers each token to the time, day, month and year in that
// order, each filled once; other tokens, such as a weekday or "GMT", are skipped. "Sun, 06 Nov
// 1994 08:49:37 GMT" gives 784111777. The zone is not read, so the time is taken as UTC. The
// output is written only on success.
bool HttpCookieJar::parseCookieDate(const std::string& text, int64_t* outSeconds) {
    bool foundTime = false, foundDay = false, foundMonth = false, foundYear = false;
    int hour = 0, minute = 0, second = 0, day = 0, month = 0, year = 0;
    static constexpr const char* kMonths[12] = {"jan", "feb", "mar", "apr", "may", "jun",
                                                "jul", "aug", "sep", "oct", "nov", "dec"};
    size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && isDateDelimiter(static_cast<unsigned char>(text[pos]))) {
            ++pos;
        }
        size_t end = pos;
        while (end < text.size() && !isDateDelimiter(static_cast<unsigned char>(text[end]))) {
            ++end;
        }
        std::string_view token = std::string_view(text).substr(pos, end - pos);
        pos = end;
        if (token.empty()) {
            continue;
        }
        size_t at = 0;
        // Scratch values, so a token that starts like a time but breaks off, such as "08:49", does
        // not leave parts in hour and minute.
        int h = 0, m = 0, s = 0;
        if (!foundTime && readDigits(token, &at, 1, 2, &h) && at < token.size() && token[at++] == ':' &&
            readDigits(token, &at, 1, 2, &m) && at < token.size() && token[at++] == ':' &&
            readDigits(token, &at, 1, 2, &s)) {
            foundTime = true;
            hour = h;
            minute = m;
            second = s;
            continue;
        }
        // The attempt at a time may have moved the position past some digits, so each new attempt
        // starts again at the front of the token.
        at = 0;
        // The day is tried before the year, so in "06-Nov-94" the first two-digit number is the
        // day and the second is left for the year.
        if (!foundDay && readDigits(token, &at, 1, 2, &day)) {
            foundDay = true;
            continue;
        }
        if (!foundMonth && token.size() >= 3) {
            std::string prefix = lowercase(token.substr(0, 3));
            for (int i = 0; i < 12; ++i) {
                if (prefix == kMonths[i]) {
                    month = i + 1;
                    foundMonth = true;
                    break;
                }
            }
            if (foundMonth) {
                continue;
            }
        }
        at = 0;
        if (!foundYear && readDigits(token, &at, 2, 4, &year)) {
            foundYear = true;
        }
    }
    if (!foundTime || !foundDay || !foundMonth || !foundYear) {
        return false;
    }
    // Two-digit years are placed between 1970 and 2069: 94 becomes 1994 and 37 becomes 2037.
    // Larger values stay as written, and those below 1601 are rejected next.
    if (year >= 70 && year <= 99) {
        year += 1900;
    } else if (year <= 69) {
        year += 2000;
    }
    if (year < 1601 || hour > 23 || minute > 59 || second > 59 || day < 1 || day > daysInMonth(year, month)) {
        return false;
    }
    *outSeconds = daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    return true;
}

// Builds an entry from one Set-Cookie field received for the URL without touching the jar. On
// false the output entry is untouched. An unreadable attribute value does not reject the cookie.
bool HttpCookieJar::parseSetCookie(const std::string& url, const std::string& field, int64_t nowSeconds,
                                   CookieEntry* outEntry) {
    UrlParts parts;
    if (!splitUrl(url, &parts)) {
        log("cookie: cannot read the host of '%s'; its cookie is ignored", url.c_str());
        return false;
    }
    std::string_view rest(field);
    size_t pairEnd = rest.find(';');
    std::string_view pair = rest.substr(0, pairEnd);
    // Only the first '=' separates name and value, so "id=a=b" has the value "a=b". An empty value
    // is allowed, an empty name is not.
    size_t equals = pair.find('=');
    std::string_view name = trimmed(pair.substr(0, equals));
    if (equals == std::string_view::npos || name.empty()) {
        log("cookie: a Set-Cookie field from '%s' has no name=value pair; ignored", parts.host.c_str());
        return false;
    }
    CookieEntry entry;
    entry.name = std::string(name);
    entry.value = std::string(trimmed(pair.substr(equals + 1)));

    bool hasMaxAge = false, hasExpires = false;
    int64_t maxAge = 0, expiresAt = 0;
    std::string domainAttribute, pathAttribute;
    // Here pairEnd is the position of the next ';' within what is left, and each pass cuts the
    // text just behind it. The last attribute has no ';' after it, which ends the loop.
    while (pairEnd != std::string_view::npos) {
        rest.remove_prefix(pairEnd + 1);
        pairEnd = rest.find(';');
        std::string_view attribute = trimmed(rest.substr(0, pairEnd));
        size_t attributeEquals = attribute.find('=');
        std::string key = lowercase(trimmed(attribute.substr(0, attributeEquals)));
        std::string_view value = attributeEquals == std::string_view::npos
                                     ? std::string_view()
                                     : trimmed(attribute.substr(attributeEquals + 1));
        if (key == "expires") {
            int64_t seconds = 0;
            // A date that cannot be read leaves an earlier valid one in force; Max-Age is handled
            // the same way.
            if (parseCookieDate(std::string(value), &seconds)) {
                hasExpires = true;
                expiresAt = seconds;
            }
        } else if (key == "max-age") {
            int64_t seconds = 0;
            if (parseInteger(value, &seconds)) {
                hasMaxAge = true;
                maxAge = seconds;
            }
        } else if (key == "domain") {
            std::string domain = lowercase(value);
            if (domain.starts_with('.')) {
                domain.erase(0, 1);
            }
            if (!domain.empty()) {
                domainAttribute = domain;
            }
        } else if (key == "path") {
            // A path that does not begin with a slash clears any earlier one, so the default
            // folder of the request path is used.
            pathAttribute = value.starts_with('/') ? std::string(value) : std::string();
        } else if (key == "secure") {
            entry.secure = true;
        }
    }

    if (!domainAttribute.empty()) {
        // A host may set cookies for itself and its parent domains, never for another site or a whole
        // top-level domain.
        bool parentIsTopLevel =
            domainAttribute.find('.') == std::string::npos && domainAttribute != parts.host;
        // A single-label host such as "localhost" may still name itself, because the top-level
        // test applies only when the domain differs from the host.
        if (!domainMatches(parts.host, domainAttribute) || parentIsTopLevel) {
            log("cookie: '%s' may not set cookie '%s' for domain '%s'", parts.host.c_str(),
                printable(entry.name).c_str(), printable(domainAttribute).c_str());
            return false;
        }
    }
    if (domainAttribute.empty() || (domainAttribute == parts.host && isIpAddress(parts.host))) {
        entry.domain = parts.host;
        entry.tailMatch = false;
    } else {
        entry.domain = tessel::joinText(".", domainAttribute);
        entry.tailMatch = true;
    }
    entry.path = pathAttribute.empty() ? defaultPath(parts.path) : pathAttribute;

    int64_t now = resolveNow(nowSeconds);
    if (hasMaxAge) {
        // Max-Age wins over Expires; zero or less means "delete now", written as a time long past.
        constexpr int64_t kLatest = std::numeric_limits<int64_t>::max() / 2;
        // With now at 1000, a Max-Age of 60 gives 1060 and a Max-Age of 0 gives 1. It cannot be 0,
        // because that would turn the deletion into a cookie without an expiry time.
        int64_t at = maxAge <= 0 ? 1 : (maxAge > kLatest - now ? kLatest : now + maxAge);
        entry.expires = std::to_string(at);
    } else if (hasExpires) {
        // The date 1 January 1970 00:00:00 parses to 0, which would mean "no expiry"; raising it
        // to 1 keeps the cookie expired.
        entry.expires = std::to_string(std::max<int64_t>(expiresAt, 1));
    } else {
        entry.expires.assign(1, '0');
    }
    *outEntry = std::move(entry);
    return true;
}

bool HttpCookieJar::writeFile() const {
    // Cookies are credentials: the file is readable by its owner only, an existing one included.
    int fd = ::open(_fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        log("cookie: cannot write '%s': %s", _fileName.c_str(), std::strerror(errno));
        return false;
    }
    // The mode passed to open takes effect only when the file is created, so an existing file gets
    // its permissions here, before any cookie is written to it.
    if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
        log("cookie: cannot make '%s' private: %s", _fileName.c_str(), std::strerror(errno));
        ::close(fd);
        return false;
    }
    // From here on the stream owns the descriptor and fclose closes both; a separate close is
    // needed only when fdopen fails.
    FILE* file = ::fdopen(fd, "w");
    if (!file) {
        log("cookie: cannot write '%s': %s", _fileName.c_str(), std::strerror(errno));
        ::close(fd);
        return false;
    }
    std::fputs("# Netscape HTTP Cookie File\n"
               "# https://curl.se/docs/http-cookies.html\n"
               "# This file was generated by tessel! Edit at your own risk.\n"
               "# Test tessel cookie write.\n"
               "\n",
               file);
    for (const CookieEntry& entry : _entries) {
        // updateOrAdd lets no such entry in; a line with a tab inside a field would not read back.
        if (holdsFieldBreak(entry.domain) || holdsFieldBreak(entry.path) || holdsFieldBreak(entry.name) ||
            holdsFieldBreak(entry.value) || holdsFieldBreak(entry.expires)) {
            continue;
        }
        // The column order must stay in step with the indexes in readFile: domain, subdomain flag,
        // path, secure flag, expiry, name, value.
        std::fprintf(file, "%s\t%s\t%s\t%s\t%s\t%s\t%s\n", entry.domain.c_str(),
                     entry.tailMatch ? "TRUE" : "FALSE", entry.path.c_str(), entry.secure ? "TRUE" : "FALSE",
                     entry.expires.c_str(), entry.name.c_str(), entry.value.c_str());
    }
    bool failed = std::ferror(file) != 0;
    // Output is buffered, so a full disk may show up only when fclose flushes. The error flag is
    // read beforehand because the stream is gone afterwards, and fclose stands first in the
    // condition so that it runs in either case.
    if (std::fclose(file) != 0 || failed) {
        log("cookie: writing '%s' failed: %s", _fileName.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

// Adds the file's cookies to those already held; a line for the same cookie replaces the stored
// one. False means only that the file could not be opened, since malformed lines are counted and
// skipped.
bool HttpCookieJar::readFile() {
    std::ifstream file(_fileName);
    if (!file) {
        return false;
    }
    int malformedCount = 0;
    std::string line;
    while (std::getline(file, line)) {
        // getline removes only the '\n', so a file with Windows line ends would otherwise carry a
        // '\r' into the last field, and updateOrAdd would refuse it.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // curl marks HTTP-only cookies this way; the engine runs no scripts, so they are plain cookies.
        static constexpr std::string_view kHttpOnlyPrefix = "#HttpOnly_";
        // This test must come before the comment test, because the prefix also begins with '#' and
        // such lines would be skipped as comments.
        if (line.starts_with(kHttpOnlyPrefix)) {
            line.erase(0, kHttpOnlyPrefix.size());
        } else if (line.empty() || line[0] == '#') {
            continue;
        }
        std::vector<std::string> fields;
        size_t start = 0;
        // Empty fields are kept, so a line ending in a tab yields an empty last field and a cookie
        // with an empty value still has its seven fields.
        while (true) {
            size_t tab = line.find('\t', start);
            fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos) {
                break;
            }
            start = tab + 1;
        }
        auto isFlag = [](const std::string& text) { return text == "TRUE" || text == "FALSE"; };
        if (fields.size() != 7 || !isFlag(fields[1]) || !isFlag(fields[3])) {
            ++malformedCount;
            continue;
        }
        // The file puts the expiry before name and value, while the entry takes it last, so the
        // indexes run 5, 6, 4.
        CookieEntry entry{fields[0], fields[1] == "TRUE", fields[2], fields[3] == "TRUE",
                          fields[5], fields[6],           fields[4]};
        // A line that is well formed but already expired returns true and is dropped without being
        // counted as malformed.
        if (!updateOrAdd(entry)) {
            ++malformedCount;
        }
    }
    if (malformedCount > 0) {
        log("cookie: skipped %d malformed lines of '%s'", malformedCount, _fileName.c_str());
    }
    return true;
}

} // namespace tessel::network
