// The bundle step run on a copy of the fixture sources, then on copies with one defect each: the step
// fails naming the source file and the entry, and the bundle folder keeps what the last good build
// made, byte for byte, with nothing half-written beside it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "base/TextJoin.h"
#include "support/TempFolder.h"

namespace tessel::test {
namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Every file of a folder with its bytes.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    if (!fs::exists(folder)) {
        return files;
    }
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files[fs::relative(entry.path(), folder).string()] = readText(entry.path());
        }
    }
    return files;
}

// The paths that differ between two snapshots (changed, added or gone), so a failure names them.
std::set<std::string> differences(const std::map<std::string, std::string>& a,
                                  const std::map<std::string, std::string>& b) {
    std::set<std::string> out;
    for (const auto& [path, bytes] : a) {
        auto it = b.find(path);
        if (it == b.end() || it->second != bytes) {
            out.insert(path);
        }
    }
    for (const auto& [path, bytes] : b) {
        if (!a.count(path)) {
            out.insert(path);
        }
    }
    return out;
}

class BundleStep : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder.path().empty());
        fs::copy(TESSEL_CONTENT_FIXTURE_SOURCE, folder.path() / "content", fs::copy_options::recursive);
    }

    /// Runs the step over the copied sources into the folder's bundle; the exit status, with what the
    /// step printed in `output`.
    int build() {
        const fs::path log = folder.path() / "step.log";
        const std::string command = tessel::joinText(
            "cd '", folder.path().string(),
            "' && " TESSEL_BUNDLE_STEP " --content content --out res --work work > step.log 2>&1");
        const int status = std::system(command.c_str());
        output = readText(log);
        return status;
    }

    TempFolder folder{"tessel-bundle-step"};
    std::string output;
};

TEST_F(BundleStep, ADefectiveSourceStopsTheStepNamingItAndLeavesTheBundleAsItWas) {
    struct Row {
        const char* name;
        const char* file; // added to the sources, relative to content/
        const char* text;
        const char* names; // what the message must say: the source file and its entry
    };
    const Row rows[] = {
        {"unknown palette entry", "art/sheets/fix/tinted.json",
         R"({"texture": "png", "frames": {"tinted.png": {"size": [8, 8], "fill": "mauve"}}})",
         "content/art/sheets/fix/tinted.json: frame 'tinted.png': colour 'mauve' is not in"},
        {"frame defined twice", "art/sheets/fix/again.json",
         R"({"texture": "png", "frames": {"wide.png": {"size": [8, 8], "fill": "red"}}})",
         "frame 'wide.png' is defined in both fix/again.plist and fix/sheet.plist"},
        {"movement showing a bone the rig lacks", "armatures/fx/spark.json",
         R"({"name": "spark", "template": "fx", "params": {"parts": {"dot": {"size": [8, 8], "fill": "red"}},
             "movements": [{"names": "flash", "loop": false, "show": {"tail": "dot"}}]}})",
         "content/armatures/fx/spark.json: movement 'flash': shows bone 'tail', which the rig lacks"},
        {"sound that comes out silent", "sounds/sounds.json", R"({"hush": {"kind": "click", "pitch": 0}})",
         "content/sounds/sounds.json: sound 'hush': comes out silent"},
    };
    ASSERT_EQ(build(), 0) << output;
    const auto good = snapshot(folder.path() / "res");
    ASSERT_TRUE(good.count("bundle-manifest.txt"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path added = folder.path() / "content" / row.file;
        writeText(added, row.text);
        EXPECT_NE(build(), 0);
        EXPECT_NE(output.find(row.names), std::string::npos) << output;
        EXPECT_EQ(differences(snapshot(folder.path() / "res"), good), std::set<std::string>());
        fs::remove(added);
    }
    // Mended, the next build goes through and gives the same bundle again.
    ASSERT_EQ(build(), 0) << output;
    EXPECT_EQ(differences(snapshot(folder.path() / "res"), good), std::set<std::string>());
}

} // namespace
} // namespace tessel::test
