/*
 * Loads one part of a story file into commands and runs one of them per call of runNext. loadStory
 * turns the JSON members command_0, command_1 and so on into command objects and logs and skips
 * unusable ones. runNext then follows the ids, starting at 0, with each command naming the next. A
 * finished command reports to onCommandDone, which clears _busy and, after a choice, makes runNext
 * wait. When the chain reaches -1, points nowhere or is empty, the listener hears storyEnd once
 * per load.
 */
#include "level/CommandMgr.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>

#include "base/Log.h"
#include "base/ResourceMisses.h"
#include "base/TextJoin.h"
#include "level/GameLayer.h"
#include "level/GroupCommonds.h"
#include "level/PlayerSayCommond.h"
#include "level/RewardCommonds.h"
#include "level/SelectCommonds.h"
#include "level/StorySceneListener.h"
#include "platform/FileUtils.h"
#include "ui/ListView.h"

namespace {

using Value = rapidjson::Value;

// Indexed by the part kind; a new part needs kPartCount raised as well.
const char* const kPartNames[CommandMgr::kPartCount] = {"story_start", "story_boss", "story_end"};

// The command being read, for the messages: file, part and member.
struct Where {
    // References, so a Where must not outlive its strings; loadStory makes a new one in each pass
    // of its loop.
    const std::string& file;
    const char* part;
    const std::string& member;
};

void skipped(const Where& at, const char* why) {
    tessel::log("story: '%s' %s.%s skipped: %s", at.file.c_str(), at.part, at.member.c_str(), why);
}

// HasMember comes first because rapidjson's operator[] asserts on a missing member; the value
// passed in must itself be a JSON object. A number written as 1.0 does not count as an integer.
bool isInt(const Value& object, const char* key) {
    return object.HasMember(key) && object[key].IsInt();
}

bool isString(const Value& object, const char* key) {
    return object.HasMember(key) && object[key].IsString();
}

/// The integers of an array member, or nothing when it is no array of integers.
bool readInts(const Value& object, const char* key, std::vector<int>* out) {
    if (!object.HasMember(key) || !object[key].IsArray()) {
        return false;
    }
    for (const Value& element : object[key].GetArray()) {
        if (!element.IsInt()) {
            // Integers read before the bad element stay in the output: [7, "x"] returns false with
            // 7 stored.
            return false;
        }
        out->push_back(element.GetInt());
    }
    return true;
}

// Serves a command of its own as well as a line inside a group; the latter needs no id or next.
PlayerSayCommond* readLine(const Value& command, const Where& at) {
    if (!isString(command, "config") || !isInt(command, "target")) {
        skipped(at, "a line needs a text \"config\" and an integer \"target\"");
        return nullptr;
    }
    return PlayerSayCommond::create(command["config"].GetString(), command["target"].GetInt());
}

// An unusable line is left out and the group is made from the rest, even when none is left.
BaseCommond* readGroup(const Value& command, const Where& at) {
    if (!command.HasMember("config") || !command["config"].IsArray()) {
        skipped(at, "a group needs an array \"config\"");
        return nullptr;
    }
    tessel::RefVector<PlayerSayCommond*> lines;
    for (const Value& element : command["config"].GetArray()) {
        if (!element.IsObject() || !isString(element, "action") ||
            std::string(element["action"].GetString()) != "say") {
            continue; // only lines belong in a group
        }
        if (PlayerSayCommond* line = readLine(element, at)) {
            lines.pushBack(line);
        }
    }
    return GroupCommonds::create(lines);
}

BaseCommond* readSelect(const Value& command, const Where& at) {
    std::vector<int> nexts;
    if (!command.HasMember("config") || !command["config"].IsArray() ||
        !readInts(command, "selectnext", &nexts)) {
        skipped(at, "a choice needs an array \"config\" and integers \"selectnext\"");
        return nullptr;
    }
    const auto& texts = command["config"].GetArray();
    if (nexts.size() < texts.Size()) {
        tessel::log(
            "story: '%s' %s.%s: %zu answers but %zu \"selectnext\"; the answers without one are left out",
            at.file.c_str(), at.part, at.member.c_str(), size_t(texts.Size()), nexts.size());
    }
    std::vector<SelectCommonds::Choice> choices;
    // An answer that is no text is passed over together with its target, so the others keep
    // theirs: texts ["a", 5, "c"] with targets [1, 2, 3] pair a with 1 and c with 3.
    for (rapidjson::SizeType i = 0; i < texts.Size() && i < nexts.size(); ++i) {
        if (texts[i].IsString()) {
            choices.push_back({texts[i].GetString(), nexts[i]});
        }
    }
    if (choices.empty()) {
        skipped(at, "a choice without a usable answer");
        return nullptr;
    }
    return SelectCommonds::create(std::move(choices));
}

BaseCommond* readReward(const Value& command, const Where& at) {
    std::vector<int> counts;
    std::vector<int> items;
    if (!isString(command, "config") || !readInts(command, "rewardnum", &counts)) {
        skipped(at, "a reward needs a text \"config\" and integers \"rewardnum\"");
        return nullptr;
    }
    // A failed read does not drop the command here, unlike one of the counts: items [7] with
    // counts [2, 3] give the single reward of item 7, count 2.
    if (!readInts(command, "rewarditem", &items) || items.size() < counts.size()) {
        tessel::log(
            "story: '%s' %s.%s: \"rewarditem\" is shorter than \"rewardnum\"; only paired rewards are kept",
            at.file.c_str(), at.part, at.member.c_str());
    }
    RewardList rewards;
    for (size_t i = 0; i < counts.size() && i < items.size(); ++i) {
        rewards.push_back({items[i], counts[i], 0, 0});
    }
    return RewardCommonds::create(command["config"].GetString(), std::move(rewards));
}

} // namespace

// storyFile(3) gives "story/story3.json".
std::string CommandMgr::storyFile(int storyIndex) {
    return tessel::joinText("story/story", storyIndex, ".json");
}

// A file that exists but is empty, does not parse or lacks the part is recorded as damaged, an
// absent one as missing.
void CommandMgr::noteUnreadable(const std::string& file) {
    if (tessel::FileUtils::getInstance()->isFileExist(file)) {
        tessel::ResourceMisses::noteDamaged("story", file);
    } else {
        tessel::ResourceMisses::note(tessel::ResourceKind::File, file);
    }
}

const char* CommandMgr::partName(int kind) {
    return kind >= 0 && kind < kPartCount ? kPartNames[kind] : nullptr;
}

// Unlike loadStory, this also clears _busy and the wait for a choice.
void CommandMgr::reset() {
    _busy = false;
    _waitChoice = false;
    _next = 0;
    _ended = false;
    _kind = 0;
    _commands.clear();
}

// The old commands go before the first check, so after a failed load runNext finds an empty part
// and ends it instead of running them. True means that the part was read, even if each of its
// commands was skipped.
bool CommandMgr::loadStory(int storyIndex, int kind) {
    _commands.clear();
    _ended = false;
    _kind = kind;
    _next = 0;
    const std::string file = storyFile(storyIndex);
    const char* part = partName(kind);
    if (!part) {
        tessel::log("story: part kind %d of '%s' is none of 0..2", kind, file.c_str());
        return false;
    }
    const std::string text = tessel::FileUtils::getInstance()->getStringFromFile(file);
    if (text.empty()) {
        tessel::log("story: '%s' is missing or empty; part %s has no commands", file.c_str(), part);
        noteUnreadable(file);
        return false;
    }
    rapidjson::Document script;
    script.Parse(text.c_str(), text.size());
    if (script.HasParseError()) {
        tessel::log("story: '%s' does not parse (%s at byte %zu); part %s has no commands", file.c_str(),
                    rapidjson::GetParseError_En(script.GetParseError()), script.GetErrorOffset(), part);
        noteUnreadable(file);
        return false;
    }
    if (!script.IsObject() || !script.HasMember(part) || !script[part].IsObject()) {
        tessel::log("story: '%s' has no object \"%s\"; the part has no commands", file.c_str(), part);
        noteUnreadable(file);
        return false;
    }
    const Value& commands = script[part];
    // The numbers must run from 0 without a gap: with command_0 and command_2 the count is 2, so
    // command_1 is logged as missing and command_2 is not looked at.
    for (rapidjson::SizeType i = 0; i < commands.MemberCount(); ++i) {
        const std::string member = tessel::joinText("command_", i);
        const Where at{file, part, member};
        if (!commands.HasMember(member.c_str())) {
            skipped(at, "missing");
            continue;
        }
        const Value& command = commands[member.c_str()];
        if (!command.IsObject() || !isString(command, "action") || !isInt(command, "id")) {
            skipped(at, "a command needs a text \"action\" and an integer \"id\"");
            continue;
        }
        const std::string action = command["action"].GetString();
        const bool select = action == "select";
        // A choice is exempt, as its targets are in "selectnext"; an unknown action passes too and
        // is logged further down as unknown.
        if (!select && (action == "say" || action == "commands" || action == "reward") &&
            !isInt(command, "next")) {
            skipped(at, "no integer \"next\"");
            continue;
        }
        BaseCommond* loaded = nullptr;
        if (action == "say") {
            loaded = readLine(command, at);
        } else if (action == "commands") {
            loaded = readGroup(command, at);
        } else if (select) {
            loaded = readSelect(command, at);
        } else if (action == "reward") {
            loaded = readReward(command, at);
        } else {
            skipped(at, "an unknown action");
        }
        if (!loaded) {
            continue;
        }
        // Captures this, so the manager has to outlive any command that can still finish.
        loaded->done = [this](BaseCommond* done) { onCommandDone(done); };
        loaded->autoContinue = false;
        loaded->id = command["id"].GetInt();
        loaded->next = select ? -1 : command["next"].GetInt();
        addCommand(loaded);
    }
    return true;
}

void CommandMgr::addCommand(BaseCommond* command) {
    if (command) {
        _commands.pushBack(command);
    }
}

void CommandMgr::runNext() {
    // Tested before _next, because a choice leaves _next at -1 and the part would otherwise end
    // before an answer is given.
    if (_waitChoice) {
        return;
    }
    if (_commands.empty() || _next == -1) {
        reportEnd();
        return;
    }
    // The id decides, not the place in the file; of two commands with the same id the first is
    // run.
    auto found = std::find_if(_commands.begin(), _commands.end(),
                              [this](const BaseCommond* command) { return command->id == _next; });
    if (found == _commands.end()) {
        // A script that points nowhere would leave the story hanging: the part ends instead.
        tessel::log("story: part %d has no command %d; the part ends", _kind, _next);
        // Later calls now go straight to reportEnd, which has nothing more to report.
        _next = -1;
        _busy = false;
        reportEnd();
        return;
    }
    BaseCommond* command = *found;
    command->retain(); // a command may reload the part while it runs
    _busy = true;
    GameLayer* level = GameLayer::getInstance();
    if (tessel::ui::ListView* panel = level ? level->getStoryList() : nullptr) {
        panel->removeAllItems();
    }
    StorySceneListener::current().showSkipButton(dynamic_cast<SelectCommonds*>(command) == nullptr);
    // Set before execute: a command that reloads the part has _next put back to 0 by loadStory,
    // and one with autoContinue comes back into runNext from its done callback. Setting it
    // afterwards would overwrite either result.
    _next = command->next;
    command->execute();
    command->release();
}

// Loaded commands have autoContinue false, so a finished line just clears _busy and the part moves
// on with the next call of runNext.
void CommandMgr::onCommandDone(BaseCommond* command) {
    if (command->autoContinue) {
        runNext();
    } else if (dynamic_cast<SelectCommonds*>(command)) {
        _waitChoice = true;
    }
    _busy = false;
}

void CommandMgr::reportEnd() {
    if (_ended) {
        return;
    }
    // Set before the call, so that a runNext from inside storyEnd reports nothing twice and a part
    // loaded from there is not marked as ended.
    _ended = true;
    StorySceneListener::current().storyEnd(_kind);
}
