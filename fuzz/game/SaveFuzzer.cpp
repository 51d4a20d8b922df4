// libFuzzer target over the save database: arbitrary database and journal bytes opened through the
// page cipher, then the whole record read. The first byte picks how the rest is used:
//   even: the bytes are written as they are (refusals of foreign, torn and random files);
//   odd:  the bytes are plain pages and a plain journal that the harness encrypts first, so that the
//         input reaches SQLite's own reading of pages and the rollback of a hot journal.
// Then two bytes give the length of the database part; the journal takes the rest.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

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

std::string scratchPath() {
    static const std::string path = "/tmp/tessel-fuzz-save-" + std::to_string(getpid()) + ".db";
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
    record.loadAll();
    // A changed value saved over whatever the input left, then read back.
    record.current().winTimes += 1;
    record.saveAll(true);
    UserData again(KeyValueStore::local(), path);
    again.loadAll();
    std::remove(path.c_str());
    std::remove((path + "-journal").c_str());
    return 0;
}
