// The 31 story scripts as the bundle ships them: copies of their sources in the script format the
// command manager reads, each part numbered without gaps, every "next" and answer naming a command of
// its part (or the end), a way from command 0 to the end, and speakers that exist.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "BundleContract.h"
#include "base/TextJoin.h"

namespace tessel::test {
namespace {

using Value = rapidjson::Value;

// Reads the shipped story scripts with rapidjson and gathers their defects as plain strings.
// world() takes the monster count, the stage count and the boss stages from the bundle's tables;
// scriptFailures() checks the outer object against them and passes each part to partFailures(),
// which checks the commands and then walks the graph their next ids form. The first test runs this
// over the bundle, the second over small broken scripts whose defect must be named. Because the
// checks return strings instead of asserting, the second test can expect failures without failing
// itself.
constexpr int kStories = 31;
// A script must hold all three keys, but a part may be an empty object, which passes as a part
// that plays nothing.
const char* const kParts[] = {"story_start", "story_boss", "story_end"};

const std::filesystem::path kStorySources(TESSEL_CONTENT_STORY_DIR);

// A failed parse leaves the new document null, so callers test HasParseError() or the type before
// they read members.
rapidjson::Document parse(const std::string& text) {
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    return doc;
}

// Declared ahead because world() uses it before its definition.
bool isInt(const Value& object, const char* key);

/// What the scripts may name: monster positions and the boss stages.
struct StoryWorld {
    // Positions run from 0 to monsters - 1, so this count is the first position that does not
    // exist.
    size_t monsters = 0;
    // Indexes into the stage array whose "style" is 2; a script's "posid" is looked up here.
    std::set<int> bossStages;
    size_t stages = 0;
};

// A table that is missing its expected type leaves its count at 0 instead of stopping here; the
// first test's check on the monster count catches an unusable monster table.
StoryWorld world() {
    StoryWorld w;
    const rapidjson::Document monsters = parse(readFileText(bundleRoot() / "json/monster.json"));
    w.monsters = monsters.IsObject() ? monsters.MemberCount() : 0;
    const rapidjson::Document stages = parse(readFileText(bundleRoot() / "json/stage.json"));
    // The type is tested in the loop condition because rapidjson asserts when Size() is called on
    // anything but an array.
    for (rapidjson::SizeType i = 0; stages.IsArray() && i < stages.Size(); ++i) {
        if (stages[i].IsObject() && isInt(stages[i], "style") && stages[i]["style"].GetInt() == 2) {
            w.bossStages.insert(int(i));
        }
    }
    w.stages = stages.IsArray() ? stages.Size() : 0;
    return w;
}

// The order of the tests matters: rapidjson asserts on operator[] for an absent key, so
// HasMember() has to come first. A number written as 1.0 is a double to rapidjson and is refused.
bool isInt(const Value& object, const char* key) {
    return object.IsObject() && object.HasMember(key) && object[key].IsInt();
}

bool isString(const Value& object, const char* key) {
    return object.IsObject() && object.HasMember(key) && object[key].IsString();
}

// An empty array passes, so a caller that needs an entry tests Empty() or compares sizes itself.
bool intArray(const Value& object, const char* key) {
    if (!object.IsObject() || !object.HasMember(key) || !object[key].IsArray()) {
        return false;
    }
    for (const Value& v : object[key].GetArray()) {
        if (!v.IsInt()) {
            return false;
        }
    }
    return true;
}

bool speakerExists(const Value& command, const StoryWorld& w) {
    if (!isInt(command, "target")) {
        return false;
    }
    // The cast to size_t happens only after target > 4 holds, so a negative target cannot wrap
    // into a huge position. With 20 monsters, 19 may speak and 20 may not.
    const int target = command["target"].GetInt();
    // 0..4 are the characters, so a monster speaks only from position 5 on.
    return (target >= -1 && target <= 4) || (target > 4 && size_t(target) < w.monsters);
}

/// The defects of one part, each naming its command.
std::vector<std::string> partFailures(const Value& part, const StoryWorld& w) {
    std::vector<std::string> out;
    if (!part.IsObject()) {
        return {"is not an object"};
    }
    // The member count decides which names must exist, so a gap shows up as a missing name:
    // command_0 and command_2 make n = 2, and command_1 is not found.
    const rapidjson::SizeType n = part.MemberCount();
    // -1 is the end of a part and so a valid target, though no command carries it.
    std::set<int> ids = {-1};
    for (rapidjson::SizeType i = 0; i < n; ++i) {
        const std::string name = tessel::joinText("command_", i);
        if (!part.HasMember(name.c_str()) || !isInt(part[name.c_str()], "id") ||
            part[name.c_str()]["id"].GetInt() != int(i)) {
            out.push_back(name + ": missing, or its id is not " + std::to_string(i));
            // Nothing more is checked after a gap, since the loop below indexes every command by
            // name and relies on each being there.
            return out;
        }
        ids.insert(int(i));
    }
    std::map<int, std::vector<int>> edges;
    for (rapidjson::SizeType i = 0; i < n; ++i) {
        const std::string name = tessel::joinText("command_", i);
        const Value& c = part[name.c_str()];
        const std::string action = isString(c, "action") ? c["action"].GetString() : "";
        // Filled by the branches below, then read twice: by the check that the targets exist and
        // by the walk from command 0.
        std::vector<int>& next = edges[int(i)];
        if (action == "select") {
            // The sizes are compared before the loop, so one index is valid in both arrays. Two
            // answers with a "selectnext" of [-1] fail here and add no edges.
            bool answers = c.HasMember("config") && c["config"].IsArray() && !c["config"].Empty() &&
                           intArray(c, "selectnext") && c["selectnext"].Size() == c["config"].Size();
            // The loop stops after the first answer that is not a string; the message below then
            // covers the whole command.
            for (rapidjson::SizeType a = 0; answers && a < c["config"].Size(); ++a) {
                answers &= c["config"][a].IsString();
                next.push_back(c["selectnext"][a].GetInt());
            }
            if (!answers || c.HasMember("next")) {
                out.push_back(name + ": a choice needs answers paired with \"selectnext\" and no \"next\"");
            }
        } else if (action == "say" || action == "commands" || action == "reward") {
            if (!isInt(c, "next")) {
                out.push_back(name + ": no integer \"next\"");
                // The command is left without edges, so the walk below treats it as a dead end and
                // may report the part a second time.
                continue;
            }
            next.push_back(c["next"].GetInt());
            if (action == "say" && (!isString(c, "config") || !speakerExists(c, w))) {
                out.push_back(name + ": a line needs a text and a speaker -1..4 or a monster position");
            }
            if (action == "commands") {
                const bool lines = c.HasMember("config") && c["config"].IsArray() && !c["config"].Empty();
                for (rapidjson::SizeType l = 0; lines && l < c["config"].Size(); ++l) {
                    const Value& line = c["config"][l];
                    // A line in a group must be a "say" with a text and a speaker. No "id" or
                    // "next" is asked of it, because the group's own "next" leads on.
                    if (!isString(line, "action") || std::string(line["action"].GetString()) != "say" ||
                        !isString(line, "config") || !speakerExists(line, w)) {
                        out.push_back(name + ": group line " + std::to_string(l) +
                                      " is no line of a speaker");
                    }
                }
                if (!lines) {
                    out.push_back(name + ": a group without lines");
                }
            }
            // More items than counts are accepted, fewer are not: counts [5] with items [] leave
            // the 5 without an item.
            if (action == "reward" &&
                (!isString(c, "config") || !intArray(c, "rewardnum") || c["rewardnum"].Empty() ||
                 !intArray(c, "rewarditem") || c["rewarditem"].Size() < c["rewardnum"].Size())) {
                out.push_back(name + ": a reward needs a text, counts and as many items");
            }
        } else {
            out.push_back(name + ": action \"" + action + "\" is not say, commands, select or reward");
        }
        // Runs for choices and plain commands alike; a target has to be one of 0 to n - 1, or -1.
        for (int target : next) {
            if (!ids.count(target)) {
                out.push_back(name + ": names command " + std::to_string(target) + ", which the part lacks");
            }
        }
    }
    // The manager starts at command 0 and stops at -1: some way must lead there.
    if (n > 0) {
        // A depth-first walk over the edges. For 0 -> 1 -> 0 it sees 0 and 1, fails to insert 0
        // again and stops, having met no -1.
        std::set<int> seen;
        std::vector<int> todo = {0};
        while (!todo.empty()) {
            const int at = todo.back();
            todo.pop_back();
            // -1 is skipped before the insert, so seen holds commands only. The failed insert is
            // what ends the walk on a loop.
            if (at == -1 || !seen.insert(at).second) {
                continue;
            }
            for (int next : edges[at]) {
                todo.push_back(next);
            }
        }
        // One way to the end is enough: a choice with an answer that loops back still passes if
        // another answer leads to -1.
        bool ends = false;
        for (int id : seen) {
            for (int next : edges[id]) {
                ends |= next == -1;
            }
        }
        if (!ends) {
            out.push_back("command_0: no way from it reaches the end (-1)");
        }
    }
    return out;
}

std::vector<std::string> scriptFailures(const Value& script, const StoryWorld& w) {
    std::vector<std::string> out;
    // Without an integer "posid" the checks at the end have nothing to read, so this is the only
    // failure returned.
    if (!script.IsObject() || !isInt(script, "posid")) {
        return {"no object with an integer \"posid\""};
    }
    for (const char* part : kParts) {
        if (!script.HasMember(part)) {
            out.push_back(std::string(part) + ": missing");
            continue;
        }
        for (const std::string& f : partFailures(script[part], w)) {
            out.push_back(std::string(part) + " " + f);
        }
    }
    const int position = script["posid"].GetInt();
    // The sign is tested before the cast, which would turn -1 into a huge number. Stages count
    // from 0, so a position equal to the count is refused.
    if (position < 0 || size_t(position) >= w.stages) {
        out.push_back(tessel::joinText("posid ", position, " is not a stage"));
    }
    // An empty "story_boss" is allowed on any stage; only one that holds commands needs a boss to
    // play before.
    if (script.HasMember("story_boss") && script["story_boss"].IsObject() &&
        script["story_boss"].MemberCount() > 0 && !w.bossStages.count(position)) {
        out.push_back(
            tessel::joinText("story_boss: plays before a boss wave, but stage ", position, " has no boss"));
    }
    return out;
}

std::string story(int k) {
    return tessel::joinText("story/story", k, ".json");
}

TEST(StoryContent, EveryStoryShipsAsItsSourceInTheScriptFormat) {
    const StoryWorld w = world();
    // Positions 0 to 4 are the characters, so more than five entries are needed before any monster
    // can speak. A table that failed to load stops the test here.
    ASSERT_GT(w.monsters, 5u);
    // One below the first position, so that story 0 at position 0 passes the strict comparison.
    int previous = -1;
    for (int k = 0; k < kStories; ++k) {
        SCOPED_TRACE(story(k));
        ASSERT_TRUE(inBundle(story(k)));
        const std::string text = readFileText(bundleRoot() / story(k));
        EXPECT_EQ(text, readFileText(kStorySources / (tessel::joinText("story", k, ".json"))));
        const rapidjson::Document script = parse(text);
        ASSERT_FALSE(script.HasParseError());
        for (const std::string& failure : scriptFailures(script, w)) {
            ADD_FAILURE() << failure;
        }
        // Story k plays at a position further along than story k - 1; story 0 at the first.
        const int position = isInt(script, "posid") ? script["posid"].GetInt() : -1;
        // Strictly greater, so two stories can neither share a position nor swap their order.
        EXPECT_GT(position, previous);
        EXPECT_TRUE(k != 0 || position == 0);
        EXPECT_GT(script["story_start"].MemberCount(), 0u) << "the story says nothing as it starts";
        previous = position;
    }
    // The loop looks at kStories files only, so one story more would ship unchecked without this.
    EXPECT_FALSE(inBundle(story(kStories))) << "the stories are 0 to 30";
}

// The checks catch what would hang or break a part: a gap, a "next" to nowhere, a way that never
// ends, a speaker that does not exist, a choice without its answers.
TEST(StoryContent, ScriptChecksNameTheCommandThatBreaksThem) {
    const StoryWorld w = world();
    // Left open after "story_start": each case appends its part and the closing brace. The other
    // two parts are empty, so they add no failures of their own.
    const std::string head = R"({"posid":0,"story_boss":{},"story_end":{},"story_start":)";
    struct Case {
        const char* part;
        // Words that have to occur in one of the failures; others may come with it. A lone command
        // whose "next" is 3 is reported for the unknown command and also for never reaching the
        // end.
        const char* named;
    };
    const Case cases[] = {
        {R"({"command_0":{"action":"say","id":0,"next":-1,"config":"a","target":-1},
             "command_2":{"action":"say","id":2,"next":-1,"config":"b","target":0}})",
         "command_1: missing"},
        {R"({"command_0":{"action":"say","id":0,"next":3,"config":"a","target":0}})", "names command 3"},
        {R"({"command_0":{"action":"say","id":0,"next":1,"config":"a","target":0},
             "command_1":{"action":"say","id":1,"next":0,"config":"b","target":1}})",
         "no way from it reaches the end"},
        {R"({"command_0":{"action":"say","id":0,"next":-1,"config":"a","target":100000}})", "a speaker"},
        {R"({"command_0":{"action":"select","id":0,"config":["yes","no"],"selectnext":[-1]}})",
         "answers paired"},
        {R"({"command_0":{"action":"commands","id":0,"next":-1,"config":[{"action":"say","config":"a"}]}})",
         "group line 0"},
        {R"({"command_0":{"action":"reward","id":0,"next":-1,"config":"a","rewardnum":[5],"rewarditem":[]}})",
         "as many items"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        const rapidjson::Document script = parse(head + c.part + "}");
        ASSERT_FALSE(script.HasParseError());
        const std::vector<std::string> failures = scriptFailures(script, w);
        bool found = false;
        for (const std::string& f : failures) {
            found |= f.find(c.named) != std::string::npos;
        }
        EXPECT_TRUE(found) << "missed \"" << c.named << "\"";
    }
    // The command is valid and the other parts are empty, so the failure has to come from the boss
    // rule. This relies on stage 1 having no boss in the shipped table.
    const rapidjson::Document bossless = parse(R"({"posid":1,"story_start":{},"story_end":{},"story_boss":
        {"command_0":{"action":"say","id":0,"next":-1,"config":"a","target":-1}}})");
    EXPECT_FALSE(scriptFailures(bossless, w).empty()) << "a boss part on a stage without a boss";
}

} // namespace
} // namespace tessel::test
