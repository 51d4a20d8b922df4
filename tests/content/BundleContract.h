// The contract files (content/contract/*.json: what the game's code opens and looks up) and the built
// bundle they are checked against. Names in the contract may hold ranges, "{0..4}", each standing for
// every number of the range.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <rapidjson/document.h>

namespace tessel::test {

/// One member of a JSON object.
struct JsonMember {
    std::string name;
    const rapidjson::Value* value;
};

/// The members of a JSON object in order (none for another value). Indexes, not rapidjson's member
/// iterators, whose != is ambiguous in C++20.
std::vector<JsonMember> members(const rapidjson::Value& object);

/// Every name a pattern stands for, ranges expanded left to right ("a_{0..1}_{2..3}" gives four).
std::vector<std::string> expandNames(const std::string& pattern);

/// The conversion letters of a printf format in order ("%d of %02d, 100%%" gives "dd").
std::string printfConversions(const std::string& format);

/// A contract file parsed; fails the calling test when it does not parse.
rapidjson::Document readContract(const std::string& name);

/// The built bundle folder, a file's whole bytes, and whether a bundle path exists.
const std::filesystem::path& bundleRoot();
std::string readFileText(const std::filesystem::path& path);
bool inBundle(const std::string& relativePath);

/// The frame index of the bundle build: frame name -> sheet plist path.
const std::map<std::string, std::string>& frameSheets();

/// Counts what the contract asks for against what the bundle holds, and prints what is not built yet,
/// so each run says how far the content has come.
class ContractCoverage {
public:
    explicit ContractCoverage(std::string kind) : _kind(std::move(kind)) {}
    ~ContractCoverage();
    void present() { ++_present; }
    void missing(const std::string& name) { _missing.push_back(name); }
    int presentCount() const { return _present; }

private:
    std::string _kind;
    int _present = 0;
    std::vector<std::string> _missing;
};

} // namespace tessel::test
