/*
 * Answers the game's ranking and gift-code requests: it checks a request, asks the database and
 * writes the JSON reply. Handlers run on the server's worker threads, possibly several at once, so
 * a request's state lives in locals; they share the database, the clock, the bounds and the rate
 * limiters. A handler stops at the first failed check, having filled the reply through refuse.
 * updateRole and checkCode ask the address limit before reading any input, and the account limit
 * once the account is known to exist. The route functions capture references, so those objects
 * must outlive the server's use of the handlers.
 */
#include "RankService.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <random>

#include "ServiceLog.h"
#include "net/NickText.h"

namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

constexpr int kRunNode = 1001;
constexpr int kLevelNode = 1002;

// Upper-case digits fail too: accounts are compared as text, and accountBytes reads only
// lower-case ones.
bool isServiceAccount(const std::string& account) {
    return account.size() == 32 && account.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// 128 random bits from the system's source, as 32 lower-case hex digits.
std::string newAccount() {
    std::random_device source;
    static const char kHex[] = "0123456789abcdef";
    std::string account;
    for (int i = 0; i < 8; ++i) {
        // Four digits use the low 16 bits of each draw, so eight draws give the 32 digits, all
        // from the set isServiceAccount accepts.
        uint32_t bits = source();
        for (int nibble = 0; nibble < 4; ++nibble) {
            account += kHex[bits & 15];
            bits >>= 4;
        }
    }
    return account;
}

// The limiters measure elapsed time, which a change of the system clock must not stretch or
// shorten.
double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void sendJson(ServiceReply& res, const rapidjson::StringBuffer& buffer) {
    res.setContent(std::string(buffer.GetString(), buffer.GetSize()), "application/json");
}

// A refusal says why in one line; the log line names the route and the client's address, never an
// account or a body.
void refuse(const ServiceRequest& req, ServiceReply& res, int status, const std::string& why) {
    serviceLog("%s from %s refused (%d): %s", req.path.c_str(), req.peerAddress.c_str(), status, why.c_str());
    res.status = status;
    res.setContent(why + "\n", "text/plain");
}

// The game asks again for a new account on this answer, as on its first run.
void refuseUnknownAccount(const ServiceRequest& req, ServiceReply& res) {
    refuse(req, res, 403, "unknown account");
    res.setContent(R"({"status":403,"error":"unknown account"})", "application/json");
}

// The answer a client backs off on, with the seconds to wait.
void refuseTooMany(const ServiceRequest& req, ServiceReply& res, int retryAfterSeconds) {
    refuse(req, res, 429, "too many requests");
    res.headers.emplace_back("Retry-After", std::to_string(retryAfterSeconds));
    res.setContent(R"({"status":429})", "application/json");
}

void writeEntry(Writer& writer, int node, const RankRow& row, bool withAccount) {
    writer.StartObject();
    writer.Key("node");
    writer.Int(node);
    writer.Key("index");
    writer.Int64(row.place);
    writer.Key("roleid");
    writer.Int64(row.roleid);
    writer.Key("level");
    writer.Int64(row.level);
    writer.Key("value");
    writer.Int64(row.value);
    writer.Key("award");
    writer.Int(0);
    // An account is the player's only key: other players' entries never show it.
    writer.Key("account");
    writer.String(withAccount ? row.account.c_str() : "");
    writer.Key("nick");
    writer.String(row.nick.data(), static_cast<rapidjson::SizeType>(row.nick.size()));
    writer.Key("date");
    // The first ten characters are the day: "YYYY-MM-DD HH:MM:SS" becomes "YYYY-MM-DD".
    writer.String(row.date.substr(0, 10).c_str());
    writer.EndObject();
}

// Comparing accounts row by row lets players recognise their own entry in a top list, while the
// other entries go out with an empty account.
void writeGroup(Writer& writer, int node, const std::vector<RankRow>& rows, const std::string& account) {
    writer.StartArray();
    for (const RankRow& row : rows) {
        writeEntry(writer, node, row, row.account == account);
    }
    writer.EndArray();
}

// "rank" (the player's own entries) and "rank_2" (the two top lists) of a week.
void writeRankings(Writer& writer, RankDatabase& database, int64_t week, const std::string& account) {
    const Standing standing = database.standing(week, account, kTopPlaces);
    writer.Key("rank");
    writer.StartArray();
    // A player without a run that week gets a single entry here, of the level ranking, so a reader
    // has to go by node and not by position. The two lists of rank_2, in contrast, are both
    // written, week first, even when they are empty.
    if (standing.weekOwn) {
        writeEntry(writer, kRunNode, *standing.weekOwn, true);
    }
    if (standing.levelOwn) {
        writeEntry(writer, kLevelNode, *standing.levelOwn, true);
    }
    writer.EndArray();
    writer.Key("rank_2");
    writer.StartArray();
    writeGroup(writer, kRunNode, standing.weekTop, account);
    writeGroup(writer, kLevelNode, standing.levelTop, account);
    writer.EndArray();
}

// A missing member reads as 0 and passes; null, text and numbers with a fraction part, such as
// 5.0, fail. body must be a JSON object, which updateRole checks first.
bool readInt(const rapidjson::Value& body, const char* key, int64_t* outValue) {
    const auto member = body.FindMember(key);
    if (member == body.MemberEnd()) {
        *outValue = 0;
        return true;
    }
    if (!member->value.IsInt64()) {
        return false;
    }
    *outValue = member->value.GetInt64();
    // The upper bound makes the values fit the int32_t fields of RankKey: 2147483647 passes,
    // 2147483648 is refused.
    return *outValue >= 0 && *outValue <= INT32_MAX;
}

// maxBytes counts UTF-8 bytes, not characters, and a longer text is refused rather than cut. A
// missing member reads as empty, which for the account means a new player.
bool readText(const rapidjson::Value& body, const char* key, size_t maxBytes, std::string* outText) {
    const auto member = body.FindMember(key);
    if (member == body.MemberEnd()) {
        outText->clear();
        return true;
    }
    if (!member->value.IsString() || member->value.GetStringLength() > maxBytes) {
        return false;
    }
    outText->assign(member->value.GetString(), member->value.GetStringLength());
    return true;
}

struct RankLimits {
    RateLimiter perAccount{kUpdatesPerAccount};
    RateLimiter perAddress{kUpdatesPerAddress};
};

void updateRole(const ServiceRequest& req, ServiceReply& res, RankDatabase& database,
                const ServiceClock& clock, const RunBounds& bounds, RankLimits& limits) {
    const double now = steadySeconds();
    // take gives 0 when the request may go on, otherwise the seconds to wait. It is asked before
    // the parsing, so a client over its limit costs no JSON work.
    if (const int wait = limits.perAddress.take(req.peerAddress, now)) {
        refuseTooMany(req, res, wait);
        return;
    }
    rapidjson::Document body;
    // The flag makes malformed UTF-8 a parse error, so a nick that is not valid text is refused
    // here and never reaches the replies other players get.
    body.Parse<rapidjson::kParseValidateEncodingFlag>(req.body.data(), req.body.size());
    if (body.HasParseError() || !body.IsObject()) {
        refuse(req, res, 400, "the body is not a JSON object");
        return;
    }
    PlayerUpdate update;
    int64_t gameId = 0;
    if (!readInt(body, "gameid", &gameId) || !readText(body, "account", 64, &update.account) ||
        !readText(body, "nick", kMaxNickBytes, &update.nick) || !readInt(body, "roleid", &update.roleid) ||
        !readInt(body, "level", &update.level) || !readInt(body, "run", &update.run)) {
        refuse(req, res, 400, "a member has the wrong type or size");
        return;
    }
    // Shown to every player: no control character, no turn of the text's direction.
    if (!isCleanNick(update.nick)) {
        refuse(req, res, 400, "the nickname holds control or direction characters");
        return;
    }
    // An empty account is a player's first update and gets a fresh one, which the reply below
    // hands back. For the others the order of the branches matters: the format is checked before
    // the database is asked, and only accounts that exist reach the account limiter.
    if (update.account.empty()) {
        update.account = newAccount();
    } else if (!isServiceAccount(update.account)) {
        refuse(req, res, 400, "the account is not one this service gives");
        return;
    } else if (!database.hasAccount(update.account)) {
        refuseUnknownAccount(req, res);
        return;
    } else if (const int wait = limits.perAccount.take(update.account, now)) {
        refuseTooMany(req, res, wait);
        return;
    }
    // Every point of a run comes from a floor: more than its floors can score is not a game's.
    if (update.run > bounds.maxRun(update.level)) {
        refuse(req, res, 400, "the run is more than its floors can score");
        return;
    }
    update.date = clock.dateTimeText();
    // Kept as seconds beside the text in date, because the database subtracts the last update's
    // value to judge how far the player can have climbed since.
    update.seen = static_cast<int64_t>(std::time(nullptr));
    // Read once, so that the update and the rankings in its reply use the same week even if the
    // week turns in between.
    const int64_t week = clock.week();
    int64_t counted = 0;
    const RankDatabase::Outcome outcome = database.update(update, week, bounds.floorScore(), &counted);
    if (outcome == RankDatabase::Outcome::ClimbedTooFast) {
        refuse(req, res, 400, "the level is more floors than can be climbed since the last update");
        return;
    }
    if (outcome != RankDatabase::Outcome::Stored) {
        refuse(req, res, 500, "the update could not be stored");
        return;
    }
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.StartObject();
    writer.Key("account");
    writer.String(update.account.c_str());
    writer.Key("nick");
    writer.String(update.nick.data(), static_cast<rapidjson::SizeType>(update.nick.size()));
    writeRankings(writer, database, week, update.account);
    writer.Key("srvDate");
    writer.String(update.date.c_str());
    writer.EndObject();
    sendJson(res, buffer);
}

void settle(const ServiceRequest& req, ServiceReply& res, RankDatabase& database, const ServiceClock& clock) {
    const std::string account = req.param("account");
    if (!isServiceAccount(account)) {
        refuse(req, res, 400, "no account of this service");
        return;
    }
    if (!database.hasAccount(account)) {
        refuseUnknownAccount(req, res);
        return;
    }
    // In week 12 this settles week 11. Only the run entries belong to that week: the level ranking
    // is not kept by week and shows the present levels.
    const int64_t lastWeek = clock.week() - 1;
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.StartObject();
    writer.Key("date");
    writer.String(ServiceClock::weekStartText(lastWeek).c_str());
    writeRankings(writer, database, lastWeek, account);
    writer.Key("srvDate");
    writer.String(clock.dateTimeText().c_str());
    writer.EndObject();
    sendJson(res, buffer);
}

struct CodeLimits {
    RateLimiter perAccount{kCodeChecksPerAccount};
    RateLimiter perAddress{kCodeChecksPerAddress};
};

void checkCode(const ServiceRequest& req, ServiceReply& res, GiftCodeDatabase& database, CodeLimits& limits) {
    const double now = steadySeconds();
    if (const int wait = limits.perAddress.take(req.peerAddress, now)) {
        refuseTooMany(req, res, wait);
        return;
    }
    const std::string code = req.param("code");
    const std::string account = req.param("account");
    if (code.empty() || code.size() > 64 || !isServiceAccount(account)) {
        refuse(req, res, 400, "a code and an account of this service are needed");
        return;
    }
    if (!database.hasAccount(account)) {
        refuseUnknownAccount(req, res);
        return;
    }
    if (const int wait = limits.perAccount.take(account, now)) {
        refuseTooMany(req, res, wait);
        return;
    }
    int type = 0;
    const CodeVerdict verdict = database.redeem(code, account, &type);
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.StartObject();
    writer.Key("status");
    // These codes go into the status member of the JSON; the HTTP status is set only by the
    // refusals. A case must either write a value after the key or return, as the last two do,
    // leaving the half-written buffer unsent.
    switch (verdict) {
    case CodeVerdict::Accepted:
        writer.Int(200);
        writer.Key("type");
        writer.Int(type);
        break;
    case CodeVerdict::Unknown:
        writer.Int(404);
        break;
    case CodeVerdict::UsedUp:
        writer.Int(410);
        break;
    case CodeVerdict::AlreadyTaken:
        writer.Int(409);
        break;
    case CodeVerdict::UnknownAccount:
        refuseUnknownAccount(req, res);
        return;
    case CodeVerdict::Failed:
        refuse(req, res, 500, "the code could not be checked");
        return;
    }
    writer.EndObject();
    sendJson(res, buffer);
}

// Both route sets call this, so a server given both would set the decorator and the /clock route
// twice.
void addCommon(HttpServer& server, const ServiceClock& clock) {
    server.setReplyDecorator(
        [&clock](ServiceReply& res) { res.headers.emplace_back("Date", clock.httpDate()); });
    // The game's clock reads only the Date header: a page of its own answers it with nothing else.
    server.route("GET", "/clock", [](const ServiceRequest&, ServiceReply& res) { res.status = 204; });
}

} // namespace

// Only the body limit is set here; the other limits keep the defaults of HttpServerSettings.
HttpServerSettings serviceServerSettings() {
    HttpServerSettings settings;
    settings.maxBodyBytes = kMaxRequestBytes;
    return settings;
}

void addRankRoutes(HttpServer& server, RankDatabase& database, const ServiceClock& clock,
                   const RunBounds& bounds) {
    addCommon(server, clock);
    // std::function needs a copyable handler: copies of the shared_ptr point at the same limiters,
    // so the counts carry over between requests, and they keep them alive after this function
    // returns.
    auto limits = std::make_shared<RankLimits>();
    server.route("POST", "/gamerank/updaterole",
                 [&database, &clock, &bounds, limits](const ServiceRequest& req, ServiceReply& res) {
                     updateRole(req, res, database, clock, bounds, *limits);
                 });
    server.route("GET", "/gamerank/settle",
                 [&database, &clock](const ServiceRequest& req, ServiceReply& res) {
                     settle(req, res, database, clock);
                 });
}

void addGiftRoutes(HttpServer& server, GiftCodeDatabase& database, const ServiceClock& clock) {
    addCommon(server, clock);
    // Held apart from the limiters of the ranking routes, so code checks and updates do not use up
    // each other's allowance.
    auto limits = std::make_shared<CodeLimits>();
    server.route("GET", "/gamecode/checkCode",
                 [&database, limits](const ServiceRequest& req, ServiceReply& res) {
                     checkCode(req, res, database, *limits);
                 });
}
