// Every armature of the contract that the bundle holds: its data file names the armature, carries each
// movement the code plays with the loop kind the code relies on (a movement it waits for must end), each
// bone it looks up and each frame event it reacts to, and every display is a frame of its own sheet.
#include <gtest/gtest.h>

#include <set>

#include "BundleContract.h"

namespace tessel::test {
namespace {

// Finds the first item whose "name" matches. A value that is not an array gives null, as does a
// name that is absent, so callers test one result for both. The pointer leads into the parsed
// document and is valid only while that document lives.
const rapidjson::Value* named(const rapidjson::Value& list, const std::string& name) {
    if (!list.IsArray()) {
        return nullptr;
    }
    for (const auto& item : list.GetArray()) {
        if (item.HasMember("name") && name == item["name"].GetString()) {
            return &item;
        }
    }
    return nullptr;
}

// Compares one data file with its contract entry. The ASSERT checks leave this function alone, so
// the caller still goes on to the next armature, while the EXPECT checks let the remaining details
// of this one be reported too.
void checkArmature(const std::string& file, const rapidjson::Value& wanted) {
    SCOPED_TRACE(file);
    rapidjson::Document doc;
    doc.Parse(readFileText(bundleRoot() / file).c_str());
    // A failed parse leaves the document null, and the member lookups below need an object.
    ASSERT_TRUE(doc.IsObject()) << "not JSON";
    const std::string name = wanted["armature"].GetString();
    const rapidjson::Value* armature = named(doc["armature_data"], name);
    const rapidjson::Value* animation = named(doc["animation_data"], name);
    ASSERT_NE(armature, nullptr) << "no armature '" << name << "'";
    ASSERT_NE(animation, nullptr) << "no animation '" << name << "'";
    std::set<std::string> bones;
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    std::set<std::string> sheets;
    for (const auto& config : doc["config_file_path"].GetArray()) {
        // The listed file's extension is replaced by .plist and the armature's folder put in
        // front: for "roles/hap/hap.ExportJson", an entry "hap0.png" becomes
        // "roles/hap/hap0.plist". That is the form in which the sheet paths are compared below.
        std::string stem = config.GetString();
        stem = stem.substr(0, stem.rfind('.'));
        sheets.insert((folder / (stem + ".plist")).string());
    }
    for (const auto& bone : (*armature)["bone_data"].GetArray()) {
        bones.insert(bone["name"].GetString());
        for (const auto& display : bone["display_data"].GetArray()) {
            const std::string frame = display["name"].GetString();
            // The frame is first looked up among all known sheets, so a frame that exists nowhere
            // is told apart from one that sits in another armature's sheet.
            auto it = frameSheets().find(frame);
            ASSERT_NE(it, frameSheets().end()) << "display '" << frame << "' is in no sheet";
            EXPECT_TRUE(sheets.count(it->second))
                << frame << " is in " << it->second << ", not the armature's sheet";
            EXPECT_TRUE(inBundle(it->second));
        }
    }
    if (wanted.HasMember("bones")) {
        for (const auto& bone : wanted["bones"].GetArray()) {
            EXPECT_TRUE(bones.count(bone.GetString())) << "no bone '" << bone.GetString() << "'";
        }
    }
    for (const JsonMember& movement : members(wanted["movements"])) {
        // One contract name can expand to several movements, and each of them must exist with the
        // same loop kind.
        for (const std::string& m : expandNames(movement.name.c_str())) {
            const rapidjson::Value* mov = named((*animation)["mov_data"], m);
            if (mov == nullptr) {
                // Recording the failure and going on, rather than asserting, lets one run list all
                // the absent movements.
                ADD_FAILURE() << "no movement '" << m << "'";
                continue;
            }
            const std::string kind = movement.value->GetString();
            if (kind != "any") {
                // The reader takes a missing "lp" as looped.
                const bool looped = !mov->HasMember("lp") || (*mov)["lp"].GetBool();
                // For a movement wanted as "once", "lp": false gives false on both sides and
                // passes. A missing "lp" counts as looped and fails. The kind "any" never gets
                // here, since either answer suits it.
                EXPECT_EQ(looped, kind == "loop") << "movement '" << m << "' should play " << kind;
            }
        }
    }
    if (wanted.HasMember("events")) {
        for (const JsonMember& events : members(wanted["events"])) {
            // Unlike the names under "movements", these are looked up as written, without
            // expansion.
            const rapidjson::Value* mov = named((*animation)["mov_data"], events.name.c_str());
            ASSERT_NE(mov, nullptr) << events.name.c_str();
            // An event may sit on a key frame of any bone, so the events of all bones are pooled
            // before the wanted ones are looked for.
            std::set<std::string> seen;
            for (const auto& bone : (*mov)["mov_bone_data"].GetArray()) {
                for (const auto& frame : bone["frame_data"].GetArray()) {
                    if (frame.HasMember("evt")) {
                        seen.insert(frame["evt"].GetString());
                    }
                }
            }
            for (const auto& evt : events.value->GetArray()) {
                EXPECT_TRUE(seen.count(evt.GetString()))
                    << "movement '" << events.name.c_str() << "' has no event '" << evt.GetString() << "'";
            }
        }
    }
}

// Works in both directions: contract entries are checked against the bundle, then the bundle is
// searched for armatures that the contract does not list. A listed file that is absent is passed
// to the coverage count and skipped.
TEST(ArmatureContract, EveryArmatureOfTheBundleCarriesWhatTheCodePlays) {
    const rapidjson::Document contract = readContract("armatures.json");
    ContractCoverage coverage("armatures");
    // Inside this test the name means the set of listed files and hides the lookup function above.
    std::set<std::string> named;
    for (const JsonMember& entry : members(contract)) {
        const std::string file = entry.name.c_str();
        named.insert(file);
        if (!inBundle(file)) {
            coverage.missing(file);
            continue;
        }
        coverage.present();
        checkArmature(file, *entry.value);
    }
    // The other way round, outside the folders whose armatures the tables name (monsters, skills).
    for (const auto& entry : std::filesystem::recursive_directory_iterator(bundleRoot())) {
        // The path is made relative to the bundle root because the contract's keys are written
        // that way.
        const std::string rel = std::filesystem::relative(entry.path(), bundleRoot()).string();
        // Searching backwards from position 0 can only match at the very start, so a result of 0
        // means that the path begins with that folder.
        if (entry.path().extension() == ".ExportJson" && rel.rfind("monsters/", 0) != 0 &&
            rel.rfind("skills/", 0) != 0) {
            EXPECT_TRUE(named.count(rel)) << rel << " is an armature the code does not open";
        }
    }
}

} // namespace
} // namespace tessel::test
