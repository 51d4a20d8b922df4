#include "RankService.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <fstream>
#include <random>

namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

constexpr int kRunNode = 1001;
constexpr int kLevelNode = 1002;

bool isServiceAccount(const std::string& account) {
    return account.size() == 32 && account.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// 128 random bits from the system's source, as 32 lower-case hex digits.
std::string newAccount() {
    std::random_device source;
    static const char kHex[] = "0123456789abcdef";
    std::string account;
    for (int i = 0; i < 8; ++i) {
        uint32_t bits = source();
        for (int nibble = 0; nibble < 4; ++nibble) {
            account += kHex[bits & 15];
            bits >>= 4;
        }
    }
    return account;
}

void sendJson(httplib::Response& res, const rapidjson::StringBuffer& buffer) {
    res.set_content(std::string(buffer.GetString(), buffer.GetSize()), "application/json");
}

void refuse(httplib::Response& res, int status, const std::string& why) {
    res.status = status;
    res.set_content(why + "\n", "text/plain");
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
    writer.String(row.date.substr(0, 10).c_str());
    writer.EndObject();
}

void writeGroup(Writer& writer, int node, const std::vector<RankRow>& rows, const std::string& account) {
    writer.StartArray();
    for (const RankRow& row : rows) {
        writeEntry(writer, node, row, row.account == account);
    }
    writer.EndArray();
}

// "rank" (the player's own entries) and "rank_2" (the two top lists) of a week.
void writeRankings(Writer& writer, RankDatabase& database, int64_t week, const std::string& account) {
    writer.Key("rank");
    writer.StartArray();
    if (const std::optional<RankRow> run = database.weekPlace(week, account)) {
        writeEntry(writer, kRunNode, *run, true);
    }
    if (const std::optional<RankRow> level = database.levelPlace(account)) {
        writeEntry(writer, kLevelNode, *level, true);
    }
    writer.EndArray();
    writer.Key("rank_2");
    writer.StartArray();
    writeGroup(writer, kRunNode, database.weekTop(week, kTopPlaces), account);
    writeGroup(writer, kLevelNode, database.levelTop(kTopPlaces), account);
    writer.EndArray();
}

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
    return *outValue >= 0 && *outValue <= INT32_MAX;
}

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

void updateRole(const httplib::Request& req, httplib::Response& res, RankDatabase& database,
                const ServiceClock& clock) {
    rapidjson::Document body;
    body.Parse<rapidjson::kParseValidateEncodingFlag>(req.body.data(), req.body.size());
    if (body.HasParseError() || !body.IsObject()) {
        refuse(res, 400, "the body is not a JSON object");
        return;
    }
    PlayerUpdate update;
    int64_t gameId = 0;
    if (!readInt(body, "gameid", &gameId) || !readText(body, "account", 64, &update.account) ||
        !readText(body, "nick", kMaxNickBytes, &update.nick) || !readInt(body, "roleid", &update.roleid) ||
        !readInt(body, "level", &update.level) || !readInt(body, "run", &update.run)) {
        refuse(res, 400, "a member has the wrong type or size");
        return;
    }
    if (update.account.empty()) {
        update.account = newAccount();
    } else if (!isServiceAccount(update.account)) {
        refuse(res, 400, "the account is not one this service gave");
        return;
    }
    update.date = clock.dateTimeText();
    const int64_t week = clock.week();
    if (!database.update(update, week)) {
        refuse(res, 500, "the update could not be stored");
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

void settle(const httplib::Request& req, httplib::Response& res, RankDatabase& database,
            const ServiceClock& clock) {
    const std::string account = req.get_param_value("account");
    if (!isServiceAccount(account)) {
        refuse(res, 400, "no account of this service");
        return;
    }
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

void checkCode(const httplib::Request& req, httplib::Response& res, RankDatabase& database) {
    const std::string code = req.get_param_value("code");
    const std::string account = req.get_param_value("account");
    if (code.empty() || code.size() > 64 || !isServiceAccount(account)) {
        refuse(res, 400, "a code and an account of this service are needed");
        return;
    }
    int type = 0;
    const CodeVerdict verdict = database.redeem(code, account, &type);
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.StartObject();
    writer.Key("status");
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
    }
    writer.EndObject();
    sendJson(res, buffer);
}

void addCommon(httplib::Server& server, const ServiceClock& clock) {
    server.set_payload_max_length(kMaxRequestBytes);
    // The game sends a request now and then: a connection kept open longer only holds a thread, and
    // delays a stop by as long.
    server.set_keep_alive_timeout(1);
    server.set_post_routing_handler([&clock](const httplib::Request&, httplib::Response& res) {
        res.set_header("Date", clock.httpDate());
    });
    server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        refuse(res, 500, "the request failed");
    });
    // The game's clock reads only the Date header: a page of its own answers it with nothing else.
    server.Get("/clock", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
}

} // namespace

void addRankRoutes(httplib::Server& server, RankDatabase& database, const ServiceClock& clock) {
    addCommon(server, clock);
    server.Post("/gamerank/updaterole",
                [&database, &clock](const httplib::Request& req, httplib::Response& res) {
                    updateRole(req, res, database, clock);
                });
    server.Get("/gamerank/settle", [&database, &clock](const httplib::Request& req, httplib::Response& res) {
        settle(req, res, database, clock);
    });
}

void addGiftRoutes(httplib::Server& server, RankDatabase& database, const ServiceClock& clock) {
    addCommon(server, clock);
    server.Get("/gamecode/checkCode", [&database](const httplib::Request& req, httplib::Response& res) {
        checkCode(req, res, database);
    });
}
