/*
 * Keeps the current story, its map position and its parts in step with the saved index. The
 * constructor loads the saved story, and finishStory() marks its position, loads the next one and
 * saves. An index of 31, one past the last story, means that all are done. isAllDone() reads the
 * save record, not _storyIdx, and the two can differ.
 */
#include "level/StoryMgr.h"

#include <rapidjson/document.h>

#include <algorithm>

#include "base/Log.h"
#include "data/ParamMgr.h"
#include "data/UserData.h"
#include "level/StorySceneListener.h"
#include "platform/FileUtils.h"

StoryMgr::StoryMgr() {
    init();
}

int StoryMgr::savedIndex() {
    const int32_t saved = UserData::getInstance()->current().storyIdx;
    // A saved 40 is used as 31 and a saved -2 as 0; the record itself is not corrected here.
    const int32_t clamped = std::clamp<int32_t>(saved, 0, kLastStory + 1);
    if (clamped != saved) {
        tessel::log("story: saved story index %d is outside 0..%d; %d is used", saved, kLastStory + 1,
                    clamped);
    }
    return clamped;
}

void StoryMgr::init() {
    const int index = savedIndex();
    if (index > kLastStory) {
        _storyIdx = index;
        _posId = -1;
        // Makes getPart() answer null and reloadParts() do nothing.
        _hasParts = false;
        for (CommandMgr& part : _parts) {
            part.reset();
        }
        return;
    }
    for (CommandMgr& part : _parts) {
        part.reset();
    }
    _hasParts = true;
    loadStory(index);
}

void StoryMgr::loadStory(int index) {
    _storyIdx = index;
    // Reset before reading, so a script that fails does not leave the previous story's position in
    // place.
    _posId = -1;
    const std::string file = CommandMgr::storyFile(index);
    const std::string text = tessel::FileUtils::getInstance()->getStringFromFile(file);
    rapidjson::Document script;
    script.Parse(text.c_str(), text.size());
    // The order matters: a member may be looked up only in an object, and its type read only once
    // it is known to exist.
    if (text.empty() || script.HasParseError() || !script.IsObject() || !script.HasMember("posid") ||
        !script["posid"].IsInt()) {
        tessel::log("story: '%s' is missing or has no integer \"posid\"; the story plays nowhere",
                    file.c_str());
        CommandMgr::noteUnreadable(file);
    } else {
        _posId = script["posid"].GetInt();
    }
    reloadParts();
}

void StoryMgr::reloadParts() {
    if (!_hasParts) {
        return;
    }
    for (int kind = 0; kind < CommandMgr::kPartCount; ++kind) {
        _parts[size_t(kind)].loadStory(_storyIdx, kind);
    }
}

CommandMgr* StoryMgr::getPart(int kind) {
    if (!_hasParts || kind < 0 || kind >= CommandMgr::kPartCount) {
        return nullptr;
    }
    return &_parts[size_t(kind)];
}

int StoryMgr::partSize(int kind) {
    CommandMgr* part = getPart(kind);
    return part ? int(part->getCommands().size()) : 0;
}

void StoryMgr::finishStory() {
    UserData* save = UserData::getInstance();
    SaveRecord& record = save->current();
    // The position comes from the script, so it is checked against the array's size before it is
    // used as an index.
    if (_posId >= 0 && _posId < save_counts::kMapPositions) {
        record.isPassBoss[_posId] = 1;
    } else {
        tessel::log("story: story %d has no map position to mark as passed", _storyIdx);
    }
    // Kept aside because loadStory() overwrites _storyIdx.
    const int finished = _storyIdx;
    if (finished < kLastStory) {
        loadStory(finished + 1);
        showStoryMark();
    } else {
        StorySceneListener::current().clearStoryMarks();
    }
    // Finishing story 30 stores 31, while _storyIdx stays at 30 because no further story is
    // loaded.
    record.storyIdx = finished + 1;
    save->saveAll(true);
}

void StoryMgr::showStoryMark() {
    if (isAllDone()) {
        return;
    }
    StorySceneListener& scene = StorySceneListener::current();
    scene.clearStoryMarks();
    if (_posId >= 0) {
        scene.placeStoryMark(_posId);
    }
}

bool StoryMgr::checkEnterStory(int posId) {
    // The second test keeps -1 from matching a story that has no position.
    if (posId != _posId || _posId < 0) {
        return false;
    }
    StorySceneListener::current().showEnterStoryDialog(_storyIdx, _posId);
    return true;
}

bool StoryMgr::isNamedStage(int stageId) const {
    const std::vector<int32_t>& named = ParamMgr::getInstance()->stageNameIds();
    return std::find(named.begin(), named.end(), stageId) != named.end();
}

bool StoryMgr::isAllDone() const {
    return UserData::getInstance()->current().storyIdx > kLastStory;
}
