// The HTTP client's cookies, kept in a file of the Netscape cookie-file format, and the rules that pick
// the cookies of a request and read the Set-Cookie fields of a reply.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessel::network {

/// One cookie. The file writes the fields as: domain, tailMatch, path, secure, expires, name, value.
struct CookieEntry {
    /// Host name, or ".example.com" for a cookie that subdomains receive too.
    std::string domain;
    /// Subdomains of the domain receive the cookie too ("include subdomains" in the file format).
    bool tailMatch = true;
    std::string path;
    /// Sent only over https.
    bool secure = false;
    std::string name;
    std::string value;
    /// Expiry in whole seconds since 1970, decimal; "0" for a cookie that lasts while the process runs.
    std::string expires;
};

/// Used by the client's worker only; no lock of its own.
class HttpCookieJar {
public:
    /// Passing this as nowSeconds means the clock's current time.
    static constexpr int64_t kNow = -1;

    explicit HttpCookieJar(const std::string& fileName) : _fileName(fileName) {}

    const std::string& getFileName() const { return _fileName; }
    const std::vector<CookieEntry>& getEntries() const { return _entries; }

    /// The cookies to send with the URL, as a browser picks them: the host domain-matches, the URL's
    /// path path-matches, secure cookies only over https, none expired. Longer paths first, then in the
    /// order added. The jar keeps ownership; pointers stay valid until the jar next changes.
    std::vector<const CookieEntry*> findAllForUrl(const std::string& url, int64_t nowSeconds = kNow) const;

    /// The first of findAllForUrl, or null.
    const CookieEntry* findForUrl(const std::string& url, int64_t nowSeconds = kNow) const;

    /// Stores a copy, replacing the entry with the same domain, path and name in place. An expired entry
    /// removes that entry instead. An entry with a tab or a line break in a field is refused (it would
    /// break the file's lines) and false returned.
    bool updateOrAdd(const CookieEntry& entry, int64_t nowSeconds = kNow);

    /// Reads one Set-Cookie field value received from the URL into an entry. False (with a log line)
    /// when the field is malformed or names a domain the URL's host may not set cookies for.
    static bool parseSetCookie(const std::string& url, const std::string& field, int64_t nowSeconds,
                               CookieEntry* outEntry);

    /// Parses a cookie date ("Sun, 06 Nov 1994 08:49:37 GMT" and the older forms) into seconds since
    /// 1970. False when it is not one.
    static bool parseCookieDate(const std::string& text, int64_t* outSeconds);

    /// Writes every entry to the file, replacing it, readable by its owner only. False, with a log
    /// line, when the file cannot be written.
    bool writeFile() const;

    /// Adds the entries of the file to the jar; comment, empty and malformed lines are skipped.
    /// False when the file cannot be opened (a missing file is the normal first run).
    bool readFile();

private:
    std::string _fileName;
    std::vector<CookieEntry> _entries;
};

} // namespace tessel::network
