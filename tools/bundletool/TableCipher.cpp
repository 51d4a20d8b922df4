/*
 * Turns JSON text into an enciphered table, parsing it only as a check: the parsed document is
 * dropped and the original bytes are enciphered.
 */
#include "TableCipher.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "base/Log.h"
#include "data/DataFileCipher.h"

namespace bundletool {

bool encipherTable(const std::string& text, const std::string& source, std::vector<unsigned char>* out) {
    // Strict JSON, as the game's loaders read it: no comments, no trailing commas.
    rapidjson::Document document;
    document.Parse(text.data(), text.size());
    if (document.HasParseError()) {
        tessel::log("bundletool: table '%s' is not JSON at byte %zu: %s", source.c_str(),
                    document.GetErrorOffset(), rapidjson::GetParseError_En(document.GetParseError()));
        return false;
    }
    // The cipher works in place, so it gets a copy, handed to the caller once it is complete.
    std::vector<unsigned char> bytes(text.begin(), text.end());
    encipherDataBytes(bytes.data(), bytes.size());
    *out = std::move(bytes);
    return true;
}

} // namespace bundletool
