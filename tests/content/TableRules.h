// The rules the game's code assumes of its data tables, checked over the table sources (content/data):
// ids that are positions, the ids the code names, the starter grants, monsters and their skill acts,
// stages, dungeon tasks, shops and the store. Each rule answers the records that break it, so a failure
// names the rule and the record.
#pragma once

#include <rapidjson/document.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tessel::test {

/// Every table source, parsed, by its bundle path without the extension ("json/monster").
class TableSources {
public:
    /// Reads every ".json" under the folder; a file that does not parse fails the calling test.
    static TableSources read(const std::filesystem::path& folder);

    /// The table, or an empty object when the sources have none of that name.
    const rapidjson::Value& operator[](const std::string& name) const;
    /// The names of every table, sorted.
    std::vector<std::string> names() const;
    /// Replaces a table with other JSON text (tests of the rules themselves).
    void replace(const std::string& name, const std::string& json);

private:
    std::map<std::string, std::shared_ptr<rapidjson::Document>> _tables;
};

struct TableRule {
    const char* name;
    /// The breaking records, each "record: what is wrong"; empty when the rule holds.
    std::vector<std::string> (*check)(const TableSources& tables);
};

/// Every rule, in the order of the tables.
const std::vector<TableRule>& tableRules();

} // namespace tessel::test
