// libFuzzer target over the save database: arbitrary database and journal bytes opened through the
// page cipher, then the whole record read. The first byte picks how the rest is used:
//   even: the bytes are written as they are (refusals of foreign, torn and random files);
//   odd:  the bytes are plain pages and a plain journal that the harness encrypts first, so that the
//         input reaches SQLite's own reading of pages and the rollback of a hot journal.
// Then two bytes give the length of the database part; the journal takes the rest. A load that failed
// must leave the files as they were through the save that follows it.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/TextJoin.h"
#include "data/UserData.h"
#include "ground/GameKeys.h"
#include "storage/KeyValueStore.h"
#include "storage/PageCipher.h"

namespace {

void writeAll(const std::string& path, const uint8_t* bytes, size_t size) {
    std::remove(path.c_str());
    if (size == 0) {
        return;
    }
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes, 1, size, file);
        std::fclose(file);
    }
}

// The file's bytes, or none with `exists` false.
std::vector<uint8_t> readAll(const std::string& path, bool* exists) {
    std::vector<uint8_t> bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    *exists = file != nullptr;
    if (file) {
        uint8_t chunk[4096];
        size_t n = 0;
        while ((n = std::fread(chunk, 1, sizeof(chunk), file)) > 0) {
            bytes.insert(bytes.end(), chunk, chunk + n);
        }
        std::fclose(file);
    }
    return bytes;
}

std::string scratchPath() {
    static const std::string path = tessel::joinText("/tmp/tessel-fuzz-save-", getpid(), ".db");
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) {
        return 0;
    }
    const bool encryptFirst = (data[0] & 1) != 0;
    size_t databaseSize = size_t(data[1]) << 8 | data[2];
    data += 3;
    size -= 3;
    if (databaseSize > size) {
        databaseSize = size;
    }
    std::vector<uint8_t> database(data, data + databaseSize);
    std::vector<uint8_t> journal(data + databaseSize, data + size);
    if (encryptFirst) {
        PageCipher cipher(PageCipher::deriveKey(game_keys::kSavePassword));
        uint32_t pageSize =
            database.size() >= 24 ? PageCipher::pageSizeFromHeaderFields(database.data() + 16) : 0;
        if (pageSize == 0) {
            pageSize = 512;
        }
        database.resize((database.size() + pageSize - 1) / pageSize * pageSize);
        std::vector<uint8_t> page(pageSize);
        for (size_t at = 0; at < database.size(); at += pageSize) {
            if (cipher.encryptPage(uint32_t(at / pageSize + 1), database.data() + at, page.data(),
                                   pageSize)) {
                std::copy(page.begin(), page.end(), database.begin() + std::ptrdiff_t(at));
            }
        }
        cipher.applyStream(0, journal.data(), journal.size());
    }
    const std::string path = scratchPath();
    writeAll(path, database.data(), database.size());
    writeAll(path + "-journal", journal.data(), journal.size());

    UserData record(KeyValueStore::local(), path);
    const bool loaded = record.loadAll();
    bool databaseExists = false;
    bool journalExists = false;
    const std::vector<uint8_t> databaseAfterLoad = readAll(path, &databaseExists);
    const std::vector<uint8_t> journalAfterLoad = readAll(path + "-journal", &journalExists);
    // A changed value saved over whatever the input left, then read back.
    record.current().winTimes += 1;
    const bool saved = record.saveAll(true);
    if (!loaded) {
        bool databaseStill = false;
        bool journalStill = false;
        if (saved || readAll(path, &databaseStill) != databaseAfterLoad || databaseStill != databaseExists ||
            readAll(path + "-journal", &journalStill) != journalAfterLoad || journalStill != journalExists) {
            std::fprintf(stderr, "save fuzzer: a save after a failed load changed the files\n");
            std::abort();
        }
    }
    UserData again(KeyValueStore::local(), path);
    again.loadAll();
    std::remove(path.c_str());
    std::remove((path + "-journal").c_str());
    return 0;
}
