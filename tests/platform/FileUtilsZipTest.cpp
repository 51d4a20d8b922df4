// Zip entries read through the file utilities; the archives are made here with minizip's writer and then
// damaged byte by byte.
#include <gtest/gtest.h>
#include <zip.h>

#include <cstring>
#include <functional>

#include "FileTestFixture.h"
#include "support/LogCapture.h"

namespace tessel::test {
namespace {

constexpr char kEntryText[] = "level 1: seven rows, eight columns";

class FileUtilsZip : public FileTestFixture {
protected:
    // One stored (uncompressed) entry, so the test can find and change its bytes.
    void makeZip(const std::string& path, const char* entryName, const std::string& content, int method) {
        zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
        ASSERT_NE(zip, nullptr);
        zip_fileinfo info{};
        ASSERT_EQ(zipOpenNewFileInZip(zip, entryName, &info, nullptr, 0, nullptr, 0, nullptr, method,
                                      method == 0 ? 0 : Z_DEFAULT_COMPRESSION),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zip, content.data(), static_cast<unsigned>(content.size())), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
        ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
    }

    static void putLittleEndian32(std::string* bytes, size_t offset, uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            (*bytes)[offset + i] = static_cast<char>((value >> (8 * i)) & 0xff);
        }
    }

    static uint32_t getLittleEndian32(const std::string& bytes, size_t offset) {
        uint32_t value = 0;
        for (int i = 3; i >= 0; --i) {
            value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
        }
        return value;
    }

    // The uncompressed size sits at offset 22 of the local header and 24 of the central directory entry.
    static void setUncompressedSize(std::string* bytes, uint32_t size) {
        const size_t endRecord = bytes->size() - 22;
        const size_t central = getLittleEndian32(*bytes, endRecord + 16);
        putLittleEndian32(bytes, 22, size);
        putLittleEndian32(bytes, central + 24, size);
    }
};

TEST_F(FileUtilsZip, ReadsAnEntryByItsExactName) {
    const std::string path = _root + "pack.zip";
    makeZip(path, "data/level1.txt", kEntryText, Z_DEFLATED);
    int64_t size = -1;
    unsigned char* bytes = _files->getFileDataFromZip(path, "data/level1.txt", &size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), static_cast<size_t>(size)), kEntryText);
    std::free(bytes);

    LogCapture log;
    EXPECT_EQ(_files->getFileDataFromZip(path, "DATA/level1.txt", &size), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(_files->getFileDataFromZip(_root + "missing.zip", "data/level1.txt", &size), nullptr);
    EXPECT_EQ(_files->getFileDataFromZip("", "data/level1.txt", &size), nullptr);
    EXPECT_TRUE(log.takeLines().empty()) << "a missing archive or entry is not an error worth a line";
}

TEST_F(FileUtilsZip, GivesNullAndALogLineForDamagedArchives) {
    const std::string path = _root + "pack.zip";
    makeZip(path, "e.txt", kEntryText, 0);
    const std::string good = readFile(path);
    const size_t dataOffset = good.find(kEntryText);
    ASSERT_NE(dataOffset, std::string::npos);

    struct Row {
        const char* name;
        std::function<void(std::string*)> damage;
        const char* logged;
    };
    const Row rows[] = {
        {"flipped data byte", [&](std::string* b) { (*b)[dataOffset + 3] ^= 0x20; }, "failed its CRC check"},
        {"size claims more than is stored",
         [&](std::string* b) { setUncompressedSize(b, sizeof(kEntryText) + 9); },
         "shorter than its header says"},
        {"size claims less than is stored", [&](std::string* b) { setUncompressedSize(b, 5); },
         "failed its CRC check"},
        {"size above the limit", [&](std::string* b) { setUncompressedSize(b, 0xfffffff0u); },
         "above the limit"},
        {"truncated", [&](std::string* b) { b->resize(b->size() / 2); }, "not a readable zip archive"},
        {"not a zip", [&](std::string* b) { *b = "plain text, no archive here"; },
         "not a readable zip archive"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string damaged = good;
        row.damage(&damaged);
        writeFile(path, damaged);
        LogCapture log;
        int64_t size = -1;
        EXPECT_EQ(_files->getFileDataFromZip(path, "e.txt", &size), nullptr);
        EXPECT_EQ(size, 0);
        EXPECT_TRUE(log.sawLineContaining(row.logged));
    }
}

} // namespace
} // namespace tessel::test
