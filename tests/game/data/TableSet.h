// A complete set of the game's tables, small or of the bundle's size, written by the tests and the
// benchmark: plain text per file, enciphered on writing for the "jsonb/" files with the game's own XXTEA.
#pragma once

#include <map>
#include <string>

namespace table_test {

struct TableSizes {
    int stages = 3;
    int monsters = 4;
    int skills = 6;
    int weapons = 50; // the first 50 equipment records
    int parts = 2;
    int levels = 50;
    int shopItems = 3;
};

/// File name -> JSON text of every table the loaders read, consistent with each other.
std::map<std::string, std::string> makeTables(const TableSizes& sizes);

/// The data-file cipher applied to text (the inverse of decipherDataFile).
std::string encipher(const std::string& plain);

/// Writes each file under the folder ("jsonb/" files enciphered), creating sub-folders.
void writeTables(const std::string& folder, const std::map<std::string, std::string>& tables);
/// Writes one file as it is.
void writeFile(const std::string& path, const std::string& bytes);

} // namespace table_test
