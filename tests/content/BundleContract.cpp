/*
 * Reads the JSON contract files and the built bundle from paths given by macros, and turns the
 * contract's compact patterns into plain names that a test can look up. readContract and
 * frameSheets both load through readFileText, and callers walk the parsed objects with members and
 * expandNames. The bundle folder and the frame index are made once, on first use, and shared for
 * the rest of the run. A ContractCoverage is filled while a test runs and reports when it goes out
 * of scope.
 */
#include "BundleContract.h"
#include "base/TextJoin.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace tessel::test {

std::vector<JsonMember> members(const rapidjson::Value& object) {
    std::vector<JsonMember> out;
    if (object.IsObject()) {
        for (rapidjson::SizeType i = 0; i < object.MemberCount(); ++i) {
            const auto it = object.MemberBegin() + i;
            // The name is copied, but the pointer leads into the object itself, so its document
            // must outlive the list.
            out.push_back({it->name.GetString(), &it->value});
        }
    }
    return out;
}

// Expands the first range and calls itself on the text behind it, so the last range runs fastest:
// "a_{0..1}_{2..3}" gives a_0_2, a_0_3, a_1_2, a_1_3. A range whose end is below its start gives
// no names.
std::vector<std::string> expandNames(const std::string& pattern) {
    const size_t open = pattern.find('{');
    const size_t dots = pattern.find("..", open);
    const size_t close = pattern.find('}', open);
    // Text without a range comes back as its own single name, which also ends the recursion.
    if (open == std::string::npos || dots == std::string::npos || close == std::string::npos ||
        dots > close) {
        return {pattern};
    }
    const int first = std::stoi(pattern.substr(open + 1, dots - open - 1));
    const int last = std::stoi(pattern.substr(dots + 2, close - dots - 2));
    std::vector<std::string> names;
    for (int i = first; i <= last; ++i) {
        for (const std::string& rest : expandNames(pattern.substr(close + 1))) {
            names.push_back(pattern.substr(0, open) + std::to_string(i) + rest);
        }
    }
    return names;
}

std::string printfConversions(const std::string& format) {
    std::string letters;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            continue;
        }
        ++i;
        // The index now stands on the second percent sign, and the loop steps past it, so "%%"
        // adds no letter.
        if (i < format.size() && format[i] == '%') {
            continue;
        }
        // Flags, width, precision and length, then the conversion itself.
        while (i < format.size() && std::strchr("-+ #0123456789.*hlLqjzt", format[i]) != nullptr) {
            ++i;
        }
        if (i < format.size()) {
            letters += format[i];
        }
    }
    return letters;
}

rapidjson::Document readContract(const std::string& name) {
    rapidjson::Document doc;
    const std::string text = readFileText(std::filesystem::path(TESSEL_CONTRACT_DIR) / name);
    doc.Parse(text.c_str());
    EXPECT_FALSE(doc.HasParseError()) << name << " does not parse at byte " << doc.GetErrorOffset();
    EXPECT_TRUE(doc.IsObject()) << name;
    // The checks above do not stop the function, so the caller still gets an object, if an empty
    // one, to ask for members.
    if (!doc.IsObject()) {
        doc.SetObject();
    }
    return doc;
}

const std::filesystem::path& bundleRoot() {
    static const std::filesystem::path root(TESSEL_BUNDLE_DIR);
    return root;
}

std::string readFileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool inBundle(const std::string& relativePath) {
    return std::filesystem::is_regular_file(bundleRoot() / relativePath);
}

const std::map<std::string, std::string>& frameSheets() {
    static const std::map<std::string, std::string> sheets = [] {
        std::map<std::string, std::string> out;
        rapidjson::Document doc;
        doc.Parse(readFileText(TESSEL_FRAME_INDEX).c_str());
        if (doc.IsObject()) {
            for (const JsonMember& frame : members(doc)) {
                out[frame.name] = (*frame.value)["sheet"].GetString();
            }
        }
        return out;
    }();
    return sheets;
}

ContractCoverage::~ContractCoverage() {
    // Three present and two missing names print as "3 of 5".
    const int total = _present + int(_missing.size());
    std::string line = tessel::joinText("contract: ", _kind, ": ", _present, " of ", total, " in the bundle");
    if (!_missing.empty()) {
        line += "; not built yet:";
        for (const std::string& name : _missing) {
            line += tessel::joinText(" ", name);
        }
    }
    std::printf("%s\n", line.c_str());
}

} // namespace tessel::test
