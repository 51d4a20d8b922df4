// Zip entries read through the file utilities; the archives are made here with minizip's writer and then
// damaged byte by byte.
#include <gtest/gtest.h>
#include <zip.h>

#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include "FileTestFixture.h"
#include "base/TextJoin.h"
#include "platform/linux/LinuxFileUtils.h"
#include "support/LogCapture.h"

namespace tessel::test {
namespace {

// An array rather than a pointer, so sizeof gives the text's 34 characters plus the terminating
// zero, 35.
constexpr char kEntryText[] = "level 1: seven rows, eight columns";

// Adds to the scratch folders a way to build an archive with a single entry and to patch its
// header fields. The patching relies on that layout: one entry, with its local header at the start
// of the file.
class FileUtilsZip : public FileTestFixture {
protected:
    // One stored (uncompressed) entry, so the test can find and change its bytes.
    void makeZip(const std::string& path, const char* entryName, const std::string& content, int method) {
        // Creating replaces an archive already at that path, so a test can build a new one under
        // the same name for each round.
        zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
        ASSERT_NE(zip, nullptr);
        zip_fileinfo info{};
        ASSERT_EQ(zipOpenNewFileInZip(zip, entryName, &info, nullptr, 0, nullptr, 0, nullptr, method,
                                      method == 0 ? 0 : Z_DEFAULT_COMPRESSION),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zip, content.data(), static_cast<unsigned>(content.size())), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
        // Closing writes the central directory and the end record, without which the file cannot
        // be opened as an archive.
        ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
    }

    // The lowest byte goes first, as zip headers store numbers: 0xfffffff0 becomes f0 ff ff ff.
    static void putLittleEndian32(std::string* bytes, size_t offset, uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            (*bytes)[offset + i] = static_cast<char>((value >> (8 * i)) & 0xff);
        }
    }

    // Goes from the highest byte down, shifting as it goes. The cast to unsigned char keeps a byte
    // of 0x80 or more from being sign-extended over the bits already gathered.
    static uint32_t getLittleEndian32(const std::string& bytes, size_t offset) {
        uint32_t value = 0;
        for (int i = 3; i >= 0; --i) {
            value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
        }
        return value;
    }

    // The uncompressed size sits at offset 22 of the local header and 24 of the central directory entry.
    static void setUncompressedSize(std::string* bytes, uint32_t size) {
        // The end record is the last 22 bytes, which holds only because makeZip writes no archive
        // comment. Its field at offset 16 gives the start of the central directory. Both copies of
        // the size are then changed alike, so they are wrong but agree.
        const size_t endRecord = bytes->size() - 22;
        const size_t central = getLittleEndian32(*bytes, endRecord + 16);
        putLittleEndian32(bytes, 22, size);
        putLittleEndian32(bytes, central + 24, size);
    }
};

// Names in an archive match by case, so "DATA/level1.txt" is a miss. A miss returns null and sets
// the size to 0, while a hit returns a block that the caller frees.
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
    // Method 0 stores the text as it is, so it can be found in the file and a single byte of it
    // changed.
    makeZip(path, "e.txt", kEntryText, 0);
    const std::string good = readFile(path);
    const size_t dataOffset = good.find(kEntryText);
    ASSERT_NE(dataOffset, std::string::npos);

    struct Row {
        const char* name;
        std::function<void(std::string*)> damage;
        const char* logged;
    };
    // The flip turns the second "e" of "level" into "E", with the stored CRC unchanged. The larger
    // claim is 35 + 9 = 44 bytes against 34 stored. With a claim of 5 only "level" is read, which
    // does not match the CRC of the whole text. Cutting the file in half loses the end record, by
    // which an archive is recognized.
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
        // Each row damages a fresh copy, so the faults do not add up.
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

// A packaged build's host: names not on disk come from an archive, or from an asset pack held in memory,
// through getDataFromFile only; it counts those reads.
class PackagedFileUtils : public LinuxFileUtils {
public:
    // The old instance is destroyed before the new one takes its place, so pointers to the old one
    // are dead afterwards. The fixture's TearDown destroys this one through the shared pointer.
    static PackagedFileUtils* install() {
        FileUtils::destroyInstance();
        auto* files = new PackagedFileUtils();
        files->init();
        s_sharedFileUtils = files;
        return files;
    }

    // The disk comes first, then the pack, then the archive, which is opened only when the pack
    // lacks the name. Both are asked with the name as given, not with a resolved path. If all
    // miss, the null Data from the disk read is returned.
    Data getDataFromFile(const std::string& name) override {
        ++dataReads;
        Data data = LinuxFileUtils::getDataFromFile(name);
        if (!data.isNull()) {
            return data;
        }
        if (const auto found = pack.find(name); found != pack.end()) {
            data.copy(reinterpret_cast<const unsigned char*>(found->second.data()),
                      static_cast<int64_t>(found->second.size()));
        } else if (!archive.empty()) {
            int64_t size = 0;
            if (unsigned char* bytes = getFileDataFromZip(archive, name, &size)) {
                data.fastSet(bytes, size);
            }
        }
        return data;
    }

    std::string archive;
    std::map<std::string, std::string> pack;
    int dataReads = 0;
};

// getDataIntoBuffer reads a file on disk straight into the buffer and turns to the virtual
// getDataFromFile only for what is not on disk. The count of those calls tells the two ways apart,
// and the caller sees the same result from either.
TEST_F(FileUtilsZip, ReadsIntoTheCallersBufferFromDiskArchiveOrPackAsTheFileShrinksAndGrows) {
    PackagedFileUtils* files = PackagedFileUtils::install();
    // install has destroyed the instance the fixture made, so its pointer is replaced as well.
    _files = files;
    files->archive = _root + "bundle.zip";
    enum class Source { Disk, Archive, Pack };
    struct Row {
        const char* name;
        Source source;
        int dataReadsEach; // getDataFromFile calls per read: none for a file on disk
    };
    const Row rows[] = {
        {"disk", Source::Disk, 0},
        {"archive", Source::Archive, 1},
        {"pack", Source::Pack, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each source has its own name, so the file the disk row leaves behind cannot answer for
        // the archive or the pack.
        const std::string name = tessel::joinText("tables/", row.name, ".json");
        FileBuffer buffer;
        const char* firstBlock = nullptr;
        // The order matters: 10 after 100 has to fit the block already there, 1000 makes it grow,
        // and 0 must clear what the 1000 left.
        for (size_t size : {100u, 10u, 1000u, 0u}) {
            SCOPED_TRACE(size);
            std::string content;
            for (size_t i = 0; i < size; ++i) {
                // The text depends on the size, starting with "w" for 100 and "k" for 10, so bytes
                // left from the previous round would not compare equal.
                content += static_cast<char>('a' + (i * 7 + size) % 26);
            }
            switch (row.source) {
            case Source::Disk:
                writeFile(_res + name, content);
                break;
            case Source::Archive:
                makeZip(files->archive, name.c_str(), content, Z_DEFLATED);
                break;
            case Source::Pack:
                files->pack[name] = content;
                break;
            }
            // Reset for each read, so that the expected count applies to a single call.
            files->dataReads = 0;
            const bool read = files->getDataIntoBuffer(name, &buffer);
            EXPECT_EQ(files->dataReads, row.dataReadsEach);
            if (size == 0) {
                EXPECT_FALSE(read) << "an empty file reads as nothing, as getDataFromFile's null";
                EXPECT_TRUE(buffer.empty());
                continue;
            }
            ASSERT_TRUE(read);
            EXPECT_EQ(std::string(buffer.begin(), buffer.end()), content);
            EXPECT_GT(buffer.capacity(), buffer.size()) << "the spare byte for a terminating zero";
            // The address is kept from the first round to show in the next that no new block was
            // allocated.
            if (size == 100u) {
                firstBlock = buffer.data();
            } else if (size == 10u) {
                EXPECT_EQ(buffer.data(), firstBlock) << "a smaller file reuses the buffer";
            }
        }
    }
}

} // namespace
} // namespace tessel::test
