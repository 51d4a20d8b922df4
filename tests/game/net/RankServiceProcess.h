// Our ranking and gift-code service as the tests run it: its own program, on 127.0.0.1 with ports the
// system picks, over a database in the test's folder, its clock pinned.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace net_test {

class RankServiceProcess {
public:
    ~RankServiceProcess();

    /// Starts the service over the database with its clock pinned at the date ("YYYY-MM-DD HH:MM:SS");
    /// false when it did not print its addresses.
    bool start(const std::string& databasePath, const std::string& date);
    /// The same over https with the certificate and key (PEM files).
    bool startSecure(const std::string& databasePath, const std::string& date, const std::string& certificate,
                     const std::string& key);
    /// Stops it (SIGTERM) and waits for its end; whether it ended cleanly.
    bool stop();

    /// "http://127.0.0.1:<port>/gamerank" and ".../gamecode".
    const std::string& rankUrl() const { return _rankUrl; }
    const std::string& giftUrl() const { return _giftUrl; }
    /// "127.0.0.1" and the port of each, for a plain HTTP client.
    int rankPort() const { return _rankPort; }

    /// Runs "rankservice add-code"; its exit status.
    static int addCode(const std::string& databasePath, const std::string& code, int type, int uses);

private:
    bool launch(const std::vector<std::string>& arguments);

    pid_t _pid = -1;
    std::string _rankUrl, _giftUrl;
    int _rankPort = 0;
};

} // namespace net_test
