/*
 * Loads a JSON object of frame names into a map and answers lookups from it. load() reads the
 * whole file, parses it and checks each entry before storing it, and find() then searches what
 * load() or add() stored.
 */
#include "FrameIndex.h"

#include <fstream>
#include <sstream>

#include <rapidjson/document.h>

#include "base/Log.h"

namespace bundletool {

bool FrameIndex::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        tessel::log("bundletool: frame index '%s' cannot be read", path.c_str());
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document doc;
    doc.Parse(text.str().c_str());
    if (doc.HasParseError() || !doc.IsObject()) {
        tessel::log("bundletool: frame index '%s' is not a JSON object", path.c_str());
        return false;
    }
    for (rapidjson::SizeType i = 0; i < doc.MemberCount(); ++i) {
        const auto it = doc.MemberBegin() + i; // rapidjson's iterator != is ambiguous in C++20
        const auto& value = it->value;
        const char* name = it->name.GetString();
        // The order matters: rapidjson asserts on a missing member or an index out of range, so
        // presence, type and length are tested before each access.
        if (!value.IsObject() || !value.HasMember("sheet") || !value["sheet"].IsString() ||
            !value.HasMember("size") || !value["size"].IsArray() || value["size"].Size() != 2 ||
            !value["size"][0].IsInt() || !value["size"][1].IsInt()) {
            tessel::log("bundletool: frame index '%s': entry '%s' needs \"sheet\" and \"size\" [w, h]",
                        path.c_str(), name);
            return false;
        }
        // A repeated name overwrites the earlier entry. Entries stored before a malformed one stay
        // in the map although load() returns false.
        _frames[name] =
            FrameEntry{value["sheet"].GetString(), value["size"][0].GetInt(), value["size"][1].GetInt()};
    }
    return true;
}

const FrameEntry* FrameIndex::find(const std::string& frame) const {
    auto it = _frames.find(frame);
    // Points into the map, so it stays valid while other frames are added.
    return it == _frames.end() ? nullptr : &it->second;
}

} // namespace bundletool
