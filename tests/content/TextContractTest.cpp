// The strings table and the frames the code names itself, against the contract: a string whose printf
// conversions differ from what the code passes prints garbage or crashes; a frame in another sheet than
// the one loaded on its screen is simply not found.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "BundleContract.h"
#include "base/Value.h"
#include "platform/FileUtils.h"
#include "support/TesselTest.h"

namespace tessel::test {
namespace {

using TextContract = TesselTest;

TEST_F(TextContract, StringKeysHoldTheConversionsTheCodePasses) {
    const rapidjson::Document contract = readContract("strings.json");
    const std::string file = "fonts/strings.xml";
    ASSERT_TRUE(inBundle(file));
    const ValueMap table = FileUtils::getInstance()->getValueMapFromFile((bundleRoot() / file).string());
    ASSERT_FALSE(table.empty());
    std::map<std::string, std::string> wanted;
    for (const JsonMember& key : members(contract["keys"])) {
        for (const std::string& k : expandNames(key.name.c_str())) {
            wanted[k] = key.value->GetString();
        }
    }
    // The strings source is whole: every key the code forms must answer.
    for (const auto& [key, conversions] : wanted) {
        auto it = table.find(key);
        if (it == table.end()) {
            ADD_FAILURE() << "no string '" << key << "'";
            continue;
        }
        ASSERT_EQ(it->second.getType(), tessel::Value::Type::STRING) << key;
        EXPECT_EQ(printfConversions(it->second.asString()), conversions)
            << key << " = " << it->second.asString();
    }
    for (const JsonMember& rule : members(contract["exactlyOnce"])) {
        auto it = table.find(rule.name.c_str());
        if (it != table.end()) {
            const std::string text = it->second.asString(), mark = rule.value->GetString();
            const size_t first = text.find(mark);
            EXPECT_TRUE(first != std::string::npos && text.find(mark, first + 1) == std::string::npos)
                << rule.name.c_str() << " = " << text << " must hold '" << mark << "' exactly once";
        }
    }
    // The other way round: a key the code never forms is a misspelt key.
    for (const auto& [key, value] : table) {
        const bool perTable = key.rfind("shopname_", 0) == 0;
        EXPECT_TRUE(wanted.count(key) || perTable) << key << " is a key the code does not look up";
        if (perTable) {
            EXPECT_EQ(printfConversions(value.asString()), "") << key;
        }
    }
}

TEST_F(TextContract, FramesTheCodeNamesAreInTheSheetsItsScreensLoad) {
    const rapidjson::Document contract = readContract("frames.json");
    ContractCoverage coverage("frames the code names");
    for (const JsonMember& sheet : members(contract)) {
        const std::string plist = sheet.name.c_str();
        for (const auto& pattern : (*sheet.value)["frames"].GetArray()) {
            for (const std::string& frame : expandNames(pattern.GetString())) {
                auto it = frameSheets().find(frame);
                if (it == frameSheets().end()) {
                    coverage.missing(frame);
                    continue;
                }
                coverage.present();
                // Defined anywhere, it must be where the screen finds it, in a sheet the bundle holds.
                EXPECT_EQ(it->second, plist) << frame;
                EXPECT_TRUE(inBundle(it->second)) << frame;
            }
        }
    }
}

} // namespace
} // namespace tessel::test
