// Shared by the store and save-data tests: a scratch folder, whole-file reads and writes, open
// descriptor counts, an integrity check through the cipher, and a store over any file system.
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

#include "storage/KeyValueStore.h"
#include "support/TempFolder.h"

namespace save_test {

/// A fresh folder under the temporary directory, removed with its files at the end.
class ScratchDir : public tessel::test::TempFolder {
public:
    ScratchDir() : TempFolder("tessel-save") {}
};

std::vector<unsigned char> readFile(const std::string& path);
void writeFile(const std::string& path, const std::vector<unsigned char>& bytes);
bool fileExists(const std::string& path);
bool contains(const std::vector<unsigned char>& haystack, const std::string& needle);
int openDescriptorCount();

/// "ok" when the database opens with the password and passes PRAGMA integrity_check, else the error.
std::string integrityCheck(const std::string& path, const std::string& password);

/// Folds the save's log into its database file (and empties the log), so that every stored value is in
/// the file itself; false when the file does not open with the password.
bool foldLog(const std::string& path, const std::string& password);

/// The process store with a given password over a given file system (null: the default).
using StoreOver = QxKeyValueStore;

} // namespace save_test
