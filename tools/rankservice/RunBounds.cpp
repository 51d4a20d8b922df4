/*
 * Turns the length of the "hp" list into the most one floor can score; until a load succeeds that
 * figure is 0, and so is maxRun for any number of floors.
 */
#include "RunBounds.h"

#include <rapidjson/document.h>

#include <cstdio>
#include <fstream>
#include <sstream>

bool RunBounds::load(const std::string& tablesFolder) {
    const std::string path = tablesFolder + "/jsonb/player_0.json";
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    rapidjson::Document table;
    table.Parse(text.str().c_str());
    // One entry per level, from level 0: the last entry is the top level.
    if (!file || table.HasParseError() || !table.IsObject() || !table.HasMember("hp") ||
        !table["hp"].IsArray() || table["hp"].Empty()) {
        std::fprintf(stderr, "rankservice: '%s' is not the character table (an object with a list \"hp\")\n",
                     path.c_str());
        return false;
    }
    // A list of 100 entries ends at level 99, so a floor scores at most 2 x 99 + 10 = 208.
    const int64_t topLevel = static_cast<int64_t>(table["hp"].Size()) - 1;
    _floorScore = 2 * topLevel + 10;
    return true;
}
