// Enciphered data tables (".b"): the JSON text checked to parse as the game's loaders parse it, then
// enciphered with the game's own data-file cipher and key, so the game deciphers exactly the source.
#pragma once

#include <string>
#include <vector>

namespace bundletool {

/// The ".b" bytes of a table's JSON text. False (logged, naming the source and where the text stops
/// parsing) when the text is not strict JSON; nothing is written to `out` then.
bool encipherTable(const std::string& text, const std::string& source, std::vector<unsigned char>* out);

} // namespace bundletool
