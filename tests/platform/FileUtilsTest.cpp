/*
 * Checks the file utilities against real files in a scratch folder: how a name becomes a full
 * path, how files are read whole, and how writes, renames and removals succeed or fail. Tests
 * usually lay out files, call the shared instance through _files, then compare the result with the
 * disk or with log lines. A LogCapture has to be alive before the call whose lines it checks. The
 * three fixture aliases are one class under different names, so they only sort the tests into
 * suites. Tables of cases use SCOPED_TRACE so that a failure names its row.
 */
#include "platform/FileUtils.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "FileTestFixture.h"
#include "base/TextJoin.h"
#include "support/LogCapture.h"

namespace tessel::test {
namespace {

using FileUtilsResolution = FileTestFixture;

// The search paths are the outer loop and the resolution directories the inner one. A resolution
// directory goes between the folder and the file name, so "ui/btn.png" with "hd/" is looked for as
// "ui/hd/btn.png".
TEST_F(FileUtilsResolution, TriesEverySearchPathBeforeTheNextAndResolutionDirectoriesWithinEach) {
    writeFile(_res + "ui/btn.png", "root");
    writeFile(_res + "ui/hd/btn.png", "root-hd");
    writeFile(_res + "pack/ui/btn.png", "pack");
    writeFile(_res + "ui/hd/icon.png", "root-hd-icon");
    writeFile(_res + "pack/ui/hd/star.png", "pack-hd-star");
    writeFile(_root + "abs/ui/only.png", "abs");

    _files->setSearchPaths({"pack", _root + "abs"});
    _files->setSearchResolutionsOrder({"hd"});
    // A relative search path is put below the resource root, an absolute one is kept, and both
    // gain a final slash. The root and the empty resolution were not in the given lists, so they
    // are added at the end.
    EXPECT_EQ(_files->getSearchPaths(), (std::vector<std::string>{_res + "pack/", _root + "abs/", _res}));
    EXPECT_EQ(_files->getSearchResolutionsOrder(), (std::vector<std::string>{"hd/", ""}));

    struct Row {
        const char* name;
        std::string expected;
    };
    // For "ui/icon.png" both pack folders and both abs folders miss before the root's hd folder
    // hits. For "ui/btn.png" the pack has no hd copy, yet its plain copy still wins over the
    // root's hd one.
    const Row rows[] = {
        {"ui/btn.png", _res + "pack/ui/btn.png"}, // an earlier search path beats an earlier resolution
        {"ui/icon.png", _res + "ui/hd/icon.png"}, // the root is searched last
        {"ui/star.png", _res + "pack/ui/hd/star.png"},
        {"ui/only.png", _root + "abs/ui/only.png"},
        {"./ui//btn.png", _res + "pack/ui/btn.png"},
        {"ui/missing.png", ""},
        {"", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(_files->fullPathForFilename(row.name), row.expected);
    }
    // Absolute names are used as they are, existing or not.
    EXPECT_EQ(_files->fullPathForFilename("/no/such/file.png"), "/no/such/file.png");
}

// An empty entry stands for the default itself: the resource root among search paths, the plain
// folder among resolutions. A list that already holds it keeps its order and gets no second one.
TEST_F(FileUtilsResolution, KeepsTheListsItIsGivenAndAddsTheDefaultsOnlyWhenMissing) {
    EXPECT_EQ(_files->getSearchPaths(), std::vector<std::string>{_res});
    EXPECT_EQ(_files->getSearchResolutionsOrder(), std::vector<std::string>{""});

    _files->setSearchPaths({"", "pack/"});
    EXPECT_EQ(_files->getSearchPaths(), (std::vector<std::string>{_res, _res + "pack/"}));
    _files->setSearchResolutionsOrder({"", "hd"});
    EXPECT_EQ(_files->getSearchResolutionsOrder(), (std::vector<std::string>{"", "hd/"}));

    // The true flag puts the new path ahead of the others, while the added resolution goes to the
    // end of its list, after "hd/".
    _files->addSearchPath("front", true);
    _files->addSearchResolutionsOrder("sd");
    EXPECT_EQ(_files->getSearchPaths(), (std::vector<std::string>{_res + "front/", _res, _res + "pack/"}));
    EXPECT_EQ(_files->getSearchResolutionsOrder(), (std::vector<std::string>{"", "hd/", "sd/"}));
}

// The cache maps a requested name to the path found for it, and a hit is answered without looking
// at the disk again. Callers that change files or search paths have to purge it to see the change.
TEST_F(FileUtilsResolution, CachesHitsUntilPurgedAndNeverCachesMisses) {
    writeFile(_res + "a.png", "a");
    const std::string found = _files->fullPathForFilename("a.png");
    ASSERT_EQ(found, _res + "a.png");

    // A search path added in front does not change an answer already cached, nor does removing the file.
    writeFile(_res + "front/a.png", "front");
    _files->addSearchPath("front", true);
    std::filesystem::remove(_res + "a.png");
    EXPECT_EQ(_files->fullPathForFilename("a.png"), found);

    // With the cache empty the name is resolved again; the root copy is gone, so the front
    // folder's copy is the one found.
    _files->purgeCachedEntries();
    EXPECT_EQ(_files->fullPathForFilename("a.png"), _res + "front/a.png");

    // The miss must leave no trace: the file written next is found without a purge.
    EXPECT_EQ(_files->fullPathForFilename("later.png"), "");
    writeFile(_res + "later.png", "later");
    EXPECT_EQ(_files->fullPathForFilename("later.png"), _res + "later.png");
}

// A lookup file holds a "filenames" map from requested to real names and a "metadata" map with its
// version. The same content is written twice, differing only in the version number, so that number
// alone decides the outcome.
TEST_F(FileUtilsResolution, RenamesRequestsThroughTheLookupFileOfVersionOne) {
    writeFile(_res + "b.png", "b");
    writeFile(_res + "kept.png", "kept");
    ValueMap filenames{{"a.png", Value("b.png")}};
    ValueMap metadata{{"version", Value(2)}};
    ValueMap lookup{{"metadata", Value(metadata)}, {"filenames", Value(filenames)}};
    ASSERT_TRUE(_files->writeValueMapToFile(lookup, _res + "lookup-v2.plist"));
    metadata["version"] = Value(1);
    lookup["metadata"] = Value(metadata);
    ASSERT_TRUE(_files->writeValueMapToFile(lookup, _res + "lookup-v1.plist"));

    // Version 2 is ignored and leaves the cache as it was.
    ASSERT_EQ(_files->fullPathForFilename("kept.png"), _res + "kept.png");
    // With the file gone, only the cache can still answer for kept.png. The name thus shows, after
    // each load, whether the cache was emptied.
    std::filesystem::remove(_res + "kept.png");
    LogCapture log;
    _files->loadFilenameLookupDictionaryFromFile("lookup-v2.plist");
    EXPECT_TRUE(log.sawLineContaining("version 2"));
    // No a.png exists on disk, so an empty answer proves that no renaming was installed.
    EXPECT_EQ(_files->fullPathForFilename("a.png"), "");
    EXPECT_EQ(_files->fullPathForFilename("kept.png"), _res + "kept.png");

    // Version 1 installs the names and empties the cache.
    _files->loadFilenameLookupDictionaryFromFile("lookup-v1.plist");
    EXPECT_EQ(_files->fullPathForFilename("a.png"), _res + "b.png");
    EXPECT_EQ(_files->fullPathForFilename("kept.png"), "");
    EXPECT_TRUE(_files->isFileExist("a.png"));
}

// The climb is judged on the whole name, not on the mere presence of "..". In
// "ui/../../secret.txt" the depth goes 1, 0, then below the start, so it is refused;
// "ui/../ui/btn.png" stays at 0 or above and comes back without its dots.
TEST_F(FileUtilsResolution, RefusesNamesThatClimbOutOfTheResourceFolder) {
    writeFile(_root + "secret.txt", "secret");
    writeFile(_res + "ui/btn.png", "btn");
    // The harmless name maps to a climbing one, so the check has to run on the name after the
    // lookup, not only on the one requested.
    _files->setFilenameLookupDictionary({{"innocent.png", Value("../secret.txt")}});

    struct Row {
        const char* name;
        std::string expected;
        bool refused;
    };
    const Row rows[] = {
        {"../secret.txt", "", true},
        {"ui/../../secret.txt", "", true},
        {"innocent.png", "", true},
        {"ui/../ui/btn.png", _res + "ui/btn.png", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LogCapture log;
        EXPECT_EQ(_files->fullPathForFilename(row.name), row.expected);
        // Comparing with the flag checks both ways: a refusal must log, and an accepted name must
        // not.
        EXPECT_EQ(log.sawLineContaining("climbs out of the resource folder"), row.refused);
    }
    LogCapture log;
    EXPECT_FALSE(_files->isDirectoryExist("../"));
    EXPECT_EQ(_files->getStringFromFile("../secret.txt"), "");
    EXPECT_TRUE(log.sawLineContaining("climbs out"));
}

// A name without any ".." can still leave its root through a symbolic link, so the text check is
// not enough and the real path has to be compared with the real root. Links to a file, links to a
// folder and links inside the writable folder are each tried.
TEST_F(FileUtilsResolution, RefusesALinkInsideARootThatLeadsOutOfItByItsRealPath) {
    writeFile(_root + "secret.txt", "secret");
    writeFile(_root + "outside/ui/btn.png", "outside");
    writeFile(_res + "ui/kept.png", "kept");
    namespace fs = std::filesystem;
    fs::create_symlink(_root + "secret.txt", _res + "innocent.png");
    fs::create_directory_symlink(_root + "outside", _res + "pack");
    // Links that stay inside the root are followed.
    fs::create_symlink(_res + "ui/kept.png", _res + "alias.png");
    fs::create_directories(_writable);
    fs::create_symlink(_root + "secret.txt", _writable + "leak.txt");
    // The search path itself is a link inside the resource root that leads out of it, so
    // "ui/btn.png" is refused even though its own components are plain.
    _files->setSearchPaths({"pack"});

    struct Row {
        const char* name;
        std::string expected;
    };
    const Row rows[] = {
        {"innocent.png", ""},
        {"ui/btn.png", ""},
        {"alias.png", _res + "alias.png"},
        {"ui/kept.png", _res + "ui/kept.png"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LogCapture log;
        EXPECT_EQ(_files->fullPathForFilename(row.name), row.expected);
        // A refusal must be told apart from an ordinary miss, which has no such line; the names
        // that resolve must not log it either.
        EXPECT_EQ(log.sawLineContaining("through a link it leads to"), row.expected.empty());
    }
    LogCapture log;
    EXPECT_EQ(_files->getStringFromFile("innocent.png"), "");
    EXPECT_FALSE(_files->isFileExist("innocent.png"));
    // Names a data file gives, relative to it, are held to its root the same way.
    EXPECT_EQ(_files->fullPathFromRelativeFile("innocent.png", _res + "sheet.plist"), "");
    EXPECT_EQ(_files->fullPathFromRelativeFile("leak.txt", _writable + "sheet.plist"), "");
    EXPECT_EQ(_files->fullPathFromRelativeFile("alias.png", _res + "sheet.plist"), _res + "alias.png");
    // No later.png exists, yet the joined path is returned: this call checks where a name leads,
    // not whether a file is there.
    EXPECT_EQ(_files->fullPathFromRelativeFile("later.png", _res + "sheet.plist"), _res + "later.png");
    EXPECT_TRUE(log.sawLineContaining("outside its folder"));
}

// An absolute search path may be a link, because names are held to the folder it leads to. The
// answer keeps the link's spelling instead of the real folder's, so it matches the path the caller
// set.
TEST_F(FileUtilsResolution, ARootThatIsItselfALinkHoldsTheNamesBelowIt) {
    namespace fs = std::filesystem;
    writeFile(_root + "real-pack/ui/a.png", "a");
    fs::create_directory_symlink(_root + "real-pack", _root + "pack-link");
    _files->setSearchPaths({_root + "pack-link"});
    LogCapture log;
    EXPECT_EQ(_files->fullPathForFilename("ui/a.png"), _root + "pack-link/ui/a.png");
    EXPECT_FALSE(log.sawLineContaining("refusing"));
}

// The name is joined to the folder of the file that names it, and the climb is measured from the
// resource or writable root, not from that folder. A data file may therefore reach a sibling
// folder with "..", but not leave the root.
TEST_F(FileUtilsResolution, KeepsNamesFromDataFilesInsideTheFolderOfTheFileThatNamesThem) {
    struct Row {
        const char* name;
        std::string relativeFile;
        std::string expected;
    };
    // The joined path is returned with its dots left in, as "ui/../tex/a.png" shows. A relative
    // data file is measured from its own start, so "../../x.png" beside "ui/sheet.plist" climbs
    // one level too far. A data file outside both roots, as below /opt, is not held to a root.
    const Row rows[] = {
        {"tex/a.png", _res + "ui/sheet.plist", _res + "ui/tex/a.png"},
        {"../tex/a.png", _res + "ui/sheet.plist", _res + "ui/../tex/a.png"},
        {"../../etc/passwd", _res + "ui/sheet.plist", ""},
        {"../../x.png", "ui/sheet.plist", ""},
        {"a.png", "sheet.plist", "a.png"},
        {"../../x.png", _writable + "dl/sheet.plist", ""},
        {"../x.png", "/opt/game/data/sheet.plist", "/opt/game/data/../x.png"},
        {"a..b/c.png", _writable + "dl/sheet.plist", _writable + "dl/a..b/c.png"}, // dots, no climb
        {"./tex/a.png", _writable + "dl/sheet.plist", _writable + "dl/./tex/a.png"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " in " + row.relativeFile);
        LogCapture log;
        EXPECT_EQ(_files->fullPathFromRelativeFile(row.name, row.relativeFile), row.expected);
        EXPECT_EQ(log.sawLineContaining("climbs out"), row.expected.empty());
    }
}

// Folders are looked for in the search paths like files. The "hd" resolution is set to show that
// it does not get in the way: sfx has no hd folder and is still found.
TEST_F(FileUtilsResolution, FindsDirectoriesThroughTheSearchPathsAndCachesThem) {
    std::filesystem::create_directories(_res + "fonts/hd");
    std::filesystem::create_directories(_res + "pack/sfx");
    _files->setSearchPaths({"pack"});
    _files->setSearchResolutionsOrder({"hd"});
    EXPECT_TRUE(_files->isDirectoryExist("fonts"));
    // The folder exists only below pack, so this passes only when the search path is used; the
    // final slash is accepted too.
    EXPECT_TRUE(_files->isDirectoryExist("sfx/"));
    EXPECT_FALSE(_files->isDirectoryExist("music"));
    EXPECT_TRUE(_files->isDirectoryExist(_res + "fonts"));
    EXPECT_FALSE(_files->isDirectoryExist(_res + "fonts/missing"));
}

using FileUtilsReading = FileTestFixture;

// Missing and empty files give the same result, an empty string or a null Data, so a caller that
// must tell them apart has to ask in another way.
TEST_F(FileUtilsReading, ReadsWholeFilesAndGivesEmptyResultsForMissingOnes) {
    writeFile(_res + "empty.txt", "");
    // The explicit length, 6 + 1 + 5 = 12, keeps the zero byte and what follows; a plain literal
    // would end at the zero.
    writeFile(_res + "text.txt", std::string("before\0after", 12));
    writeFile(_res + "bytes.bin", std::string("\x01\x00\x02", 3));
    std::filesystem::create_directories(_res + "folder");

    EXPECT_EQ(_files->getStringFromFile("empty.txt"), "");
    EXPECT_EQ(_files->getStringFromFile("missing.txt"), "");
    // Text reading stops at the first zero byte, so binary content has to be read as Data.
    EXPECT_EQ(_files->getStringFromFile("text.txt"), "before");
    EXPECT_TRUE(_files->getDataFromFile("empty.txt").isNull());
    EXPECT_TRUE(_files->getDataFromFile("").isNull());

    const Data bytes = _files->getDataFromFile("bytes.bin");
    ASSERT_EQ(bytes.getSize(), 3);
    EXPECT_EQ(bytes.getBytes()[1], 0);
    EXPECT_EQ(bytes.getBytes()[2], 2);

    // The size starts at -1 so that the test sees it being written, both on success and as 0 on
    // failure. The returned block belongs to the caller, who releases it with free.
    int64_t size = -1;
    unsigned char* raw = _files->getFileData("bytes.bin", "rb", &size);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(size, 3);
    std::free(raw);
    EXPECT_EQ(_files->getFileData("missing.bin", "rb", &size), nullptr);
    EXPECT_EQ(size, 0);

    LogCapture log;
    EXPECT_TRUE(_files->getDataFromFile(_res + "folder").isNull());
    EXPECT_TRUE(log.sawLineContaining("not a regular file"));
}

// A false result must also leave the buffer empty, or a caller that ignores the result would take
// the previous file's bytes for this one's. Names that lead nowhere and empty files stay silent;
// things that are not regular files are logged.
TEST_F(FileUtilsReading, ReadsNothingIntoTheCallersBufferWhereTheWholeFileReadGivesNull) {
    writeFile(_res + "empty.txt", "");
    std::filesystem::create_directories(_res + "folder");
    // A FIFO with no writer: opening it for reading the usual way would wait for good.
    ASSERT_EQ(::mkfifo((_res + "pipe").c_str(), 0600), 0);
    struct Row {
        const char* name;
        std::string filename;
        const char* logged; // null: nothing logged
    };
    const Row rows[] = {
        {"empty name", "", nullptr},
        {"missing name", "missing.json", nullptr},
        {"missing path", _res + "missing.json", nullptr},
        {"empty file", "empty.txt", nullptr},
        {"folder", _res + "folder", "not a regular file"},
        {"fifo", _res + "pipe", "not a regular file"},
        {"fifo by name", "pipe", "not a regular file"},
        {"device", "/dev/zero", "not a regular file"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Old content is put in first, as a buffer that starts empty could not show that the call
        // clears it.
        FileBuffer buffer = {'o', 'l', 'd'};
        LogCapture log;
        EXPECT_FALSE(_files->getDataIntoBuffer(row.filename, &buffer));
        EXPECT_TRUE(buffer.empty()) << "nothing of the last file is left to be taken for this one";
        const std::vector<std::string> lines = log.takeLines();
        if (row.logged) {
            // Exactly one line is wanted, so a failure is not reported again by another layer. The
            // assert also guards the access to the first line below.
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find(row.logged), std::string::npos) << lines[0];
        } else {
            EXPECT_TRUE(lines.empty());
        }
    }
    // The whole-file reads refuse the FIFO the same way, without waiting on it.
    LogCapture log;
    EXPECT_TRUE(_files->getDataFromFile(_res + "pipe").isNull());
    EXPECT_TRUE(_files->getStringFromFile(_res + "pipe").empty());
    int64_t size = -1;
    EXPECT_EQ(_files->getFileData(_res + "pipe", "rb", &size), nullptr);
    const std::vector<std::string> lines = log.takeLines();
    // One line for each of the three reads above.
    EXPECT_EQ(lines.size(), 3u);
    for (const std::string& line : lines) {
        EXPECT_NE(line.find(tessel::joinText("'", _res, "pipe' is not a regular file")), std::string::npos)
            << line;
    }
}

// The cap is inclusive: 268435456 bytes are read and 268435457 are refused. The size is checked
// ahead of the allocation, so an oversized file costs no memory.
TEST_F(FileUtilsReading, RefusesAFileAboveTheWholeFileCapBeforeReadingIt) {
    // Sparse: the size is real, the disk and the memory are not spent.
    const std::string path = _res + "huge.bin";
    writeFile(path, "");
    std::filesystem::resize_file(path, static_cast<uintmax_t>(FileUtils::kMaxWholeFileBytes) + 1);
    LogCapture log;
    EXPECT_TRUE(_files->getDataFromFile("huge.bin").isNull());
    EXPECT_TRUE(log.sawLineContaining(
        tessel::joinText("'", path, "' is 268435457 bytes, above the 268435456 bytes read whole")));
    int64_t size = -1;
    EXPECT_EQ(_files->getFileData("huge.bin", "rb", &size), nullptr);
    EXPECT_EQ(size, 0);
    FileBuffer buffer;
    EXPECT_FALSE(_files->getDataIntoBuffer("huge.bin", &buffer));
    EXPECT_EQ(buffer.capacity(), 0u) << "refused before anything was allocated";

    // One byte less lands exactly on the cap. This read does take the full 256 MiB into memory,
    // unlike the refused ones.
    std::filesystem::resize_file(path, static_cast<uintmax_t>(FileUtils::kMaxWholeFileBytes));
    const Data atTheCap = _files->getDataFromFile("huge.bin");
    EXPECT_EQ(atTheCap.getSize(), FileUtils::kMaxWholeFileBytes);
}

// A relative name that resolves to nothing gives 0, the same as an empty file. An absolute path
// skips the search, so a missing one gets as far as stat, and that failure gives -1.
TEST_F(FileUtilsReading, TellsAnUnresolvableNameFromAFailingStat) {
    writeFile(_res + "five.txt", "12345");
    EXPECT_EQ(_files->getFileSize("five.txt"), 5);
    EXPECT_EQ(_files->getFileSize(_res + "five.txt"), 5);
    EXPECT_EQ(_files->getFileSize("missing.txt"), 0);
    EXPECT_EQ(_files->getFileSize(_res + "missing.txt"), -1);
}

TEST_F(FileUtilsReading, AnswersExistenceForNamesPathsAndFolders) {
    writeFile(_res + "top.txt", "t");
    EXPECT_TRUE(_files->isFileExist("top.txt"));
    // A folder counts as existing here, so a true answer does not promise something that can be
    // read.
    EXPECT_TRUE(_files->isFileExist(_res));
    EXPECT_FALSE(_files->isFileExist(""));
    EXPECT_FALSE(_files->isFileExist(_res + "none.txt"));
    EXPECT_TRUE(_files->isAbsolutePath("/a"));
    EXPECT_FALSE(_files->isAbsolutePath(""));
    EXPECT_FALSE(_files->isAbsolutePath("a/b"));
}

// This test uses no fixture, so it takes the shared instance itself and destroys it at the end,
// leaving none behind for the next test.
TEST(FileUtilsExtension, TakesTheExtensionOfTheLastComponentOnlyInLowerCase) {
    FileUtils* files = FileUtils::getInstance();
    ASSERT_NE(files, nullptr);
    struct Row {
        const char* path;
        const char* expected;
    };
    // Only a dot after the last slash counts: "a.v2/readme" has no extension, and "dir.d/" has an
    // empty last component. With several dots the last one wins, so "pack.tar.GZ" gives ".gz".
    const Row rows[] = {
        {"Dir/File.PNG", ".png"},    {"noext", ""},          {"a.v2/readme", ""},
        {"a.v2/readme.TXT", ".txt"}, {"pack.tar.GZ", ".gz"}, {"dir.d/", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(files->getFileExtension(row.path), row.expected);
    }
    FileUtils::destroyInstance();
}

// Each ".." removes the component before it and fails when there is none left. For "a/../../b" the
// first ".." removes "a" and the second has nothing to remove, so the name is refused although it
// goes down again afterwards.
TEST(FileUtilsNormalize, AppliesDotsAndRefusesClimbingAboveTheStart) {
    struct Row {
        const char* name;
        bool ok;
        const char* expected;
    };
    // A leading slash is dropped and a final one kept. "a/.." succeeds with an empty result, so
    // success does not mean that a name is left, and "..hidden" is an ordinary name.
    const Row rows[] = {
        {"a/./b//c.png", true, "a/b/c.png"},
        {"a/../b.png", true, "b.png"},
        {"a/b/", true, "a/b/"},
        {"a/..", true, ""},
        {"../a", false, ""},
        {"a/../../b", false, ""},
        {"/lead", true, "lead"},
        {"..hidden", true, "..hidden"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string out = "unchanged";
        EXPECT_EQ(FileUtils::normalizeRelativePath(row.name, &out), row.ok);
        // The output is compared only on success; what it holds after a refusal is not fixed by
        // this test, so callers should not rely on it.
        if (row.ok) {
            EXPECT_EQ(out, row.expected);
        }
    }
}

using FileUtilsWriting = FileTestFixture;

// New content goes to a temporary beside the target, which is then renamed over it, so the target
// holds either the old or the new text in full. The folder listing shows that the temporary is
// gone.
TEST_F(FileUtilsWriting, ReplacesTheFileWholeAndLeavesNoTemporaryBehind) {
    const std::string path = _writable + "save.txt";
    ASSERT_EQ(_files->getWritablePath(), _writable);
    ASSERT_TRUE(_files->writeStringToFile("first version", path));
    // The second text is shorter than the first, so a leftover tail would show if the old file
    // were overwritten in place.
    ASSERT_TRUE(_files->writeStringToFile("second", path));
    EXPECT_EQ(readFile(path), "second");
    EXPECT_EQ(listFolder(_writable), std::vector<std::string>{"save.txt"});

    // Writing a null Data is a success that leaves an empty file, although reading that file back
    // gives null again.
    Data empty;
    ASSERT_TRUE(_files->writeDataToFile(empty, path));
    EXPECT_EQ(readFile(path), "");
}

TEST_F(FileUtilsWriting, ReportsFailuresAndKeepsTheOldFile) {
    const std::string path = _writable + "save.txt";
    ASSERT_TRUE(_files->writeStringToFile("old", path));
    std::filesystem::create_directories(_writable + "folder");

    struct Row {
        const char* name;
        std::string path;
        const char* logged;
    };
    // Each row fails at a different step: the temporary cannot be made in a missing folder, the
    // rename cannot replace a folder, and the climbing path is refused. The write does not create
    // missing parents.
    const Row rows[] = {
        {"missing folder", _writable + "none/save.txt", "cannot write"},
        {"target is a folder", _writable + "folder", "failed at rename"},
        {"climbs out of the writable folder", _writable + "../escape.txt",
         "climbs out of the writable folder"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LogCapture log;
        EXPECT_FALSE(_files->writeStringToFile("new", row.path));
        EXPECT_TRUE(log.sawLineContaining(row.logged));
    }
    EXPECT_FALSE(std::filesystem::exists(_root + "escape.txt"));
    EXPECT_TRUE(std::filesystem::is_directory(_writable + "folder"));
    EXPECT_EQ(readFile(path), "old");
    // The listing matters most for the rename row, where the temporary had already been written
    // and has to be removed again.
    EXPECT_EQ(listFolder(_writable), (std::vector<std::string>{"folder", "save.txt"}));
}

TEST_F(FileUtilsWriting, ReportsAShortWriteAsFailure) {
    const std::string path = _writable + "big.bin";
    ASSERT_TRUE(_files->writeStringToFile("old", path));

    // The file-size limit makes write() stop part way, as a full disk does.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // back afterwards.
    small.rlim_cur = 1000;
    // By default SIGXFSZ ends the process. With the signal ignored, write reports an error
    // instead, so this has to come before the limit is lowered.
    auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    LogCapture log;
    // At most 1000 of the 5000 bytes fit, so the write cannot complete. The result is kept in a
    // variable because the limit covers the whole process and is lifted before anything is
    // checked.
    const bool written = _files->writeStringToFile(std::string(5000, 'x'), path);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    EXPECT_TRUE(log.sawLineContaining("the old file is kept"));
    EXPECT_EQ(readFile(path), "old");
    EXPECT_EQ(listFolder(_writable), std::vector<std::string>{"big.bin"});
}

// Creating a folder that already exists succeeds, with or without a final slash, so callers need
// not check first. A plain file anywhere along the path makes it fail, and that file is left as it
// was.
TEST_F(FileUtilsWriting, CreatesMissingParentsAndFailsWhereAFileStands) {
    EXPECT_TRUE(_files->createDirectory(_writable + "a/b/c"));
    EXPECT_TRUE(std::filesystem::is_directory(_writable + "a/b/c"));
    EXPECT_TRUE(_files->createDirectory(_writable + "a/b/c/"));

    writeFile(_writable + "plain", "x");
    struct Row {
        const char* name;
        std::string path;
    };
    const Row rows[] = {
        {"last component is a file", _writable + "plain"},
        {"middle component is a file", _writable + "plain/sub"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LogCapture log;
        EXPECT_FALSE(_files->createDirectory(row.path));
        EXPECT_TRUE(log.sawLineContaining("is not a directory"));
    }
    EXPECT_EQ(readFile(_writable + "plain"), "x");

    // A bare name is a folder of the current directory.
    char saved[4096];
    // The current directory belongs to the whole process, so it is saved here and restored before
    // the result is checked; a failed check then cannot leave later tests in a folder that gets
    // deleted.
    ASSERT_NE(::getcwd(saved, sizeof(saved)), nullptr);
    ASSERT_EQ(::chdir(_writable.c_str()), 0);
    const bool made = _files->createDirectory("solo");
    ASSERT_EQ(::chdir(saved), 0);
    EXPECT_TRUE(made);
    EXPECT_TRUE(std::filesystem::is_directory(_writable + "solo"));
}

// The final slash is required as a sign that a folder is meant: without it nothing is deleted. A
// link inside the tree is removed as a link, so the folder it leads to keeps its files.
TEST_F(FileUtilsWriting, RemovesTreesWithoutFollowingLinksAndOnlyWithAFinalSlash) {
    writeFile(_writable + "tree/a/b.txt", "b");
    writeFile(_writable + "tree/c.txt", "c");
    writeFile(_root + "outside/keep.txt", "keep");
    std::filesystem::create_directory_symlink(_root + "outside", _writable + "tree/a/link");

    EXPECT_FALSE(_files->removeDirectory(_writable + "tree"));
    EXPECT_TRUE(std::filesystem::exists(_writable + "tree/c.txt"));

    EXPECT_TRUE(_files->removeDirectory(_writable + "tree/"));
    EXPECT_FALSE(std::filesystem::exists(_writable + "tree"));
    EXPECT_EQ(readFile(_root + "outside/keep.txt"), "keep");
    // The tree is already gone, so removing it a second time reports failure.
    EXPECT_FALSE(_files->removeDirectory(_writable + "tree/"));
}

// A write to a target also clears temporaries left for that same target. The name is the target's
// path, ".tmp.", the writer's pid and a number, and the pid decides whether the writer may still
// be at work.
TEST_F(FileUtilsWriting, RemovesTemporariesOfWritersThatAreGoneAndKeepsLiveOnes) {
    // A process that has exited: its pid names no live writer.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves at once through _exit, so it neither runs exit handlers nor flushes buffers
    // copied from the parent.
    if (child == 0) {
        ::_exit(0);
    }
    // Until it is waited for, an exited child stays as a zombie and its pid still exists; the wait
    // is what makes the pid name no process.
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const std::string path = _writable + "save.txt";
    const std::string dead = path + ".tmp." + std::to_string(child) + ".3";
    // The parent process serves as another live writer, since it is a real pid that is not this
    // process's own.
    const std::string live = path + ".tmp." + std::to_string(::getppid()) + ".0";
    const std::string mine = path + ".tmp." + std::to_string(::getpid()) + ".9";
    const std::string other = _writable + "other.txt.tmp." + std::to_string(child) + ".0";
    // The pid is dead but the last part is not a number, so the name does not fit the pattern and
    // the file must stay.
    const std::string notOurs = path + ".tmp." + std::to_string(child) + ".x";
    for (const std::string& temporary : {dead, live, mine, other, notOurs}) {
        writeFile(temporary, "half");
    }
    LogCapture log;
    ASSERT_TRUE(_files->writeStringToFile("whole", path));
    EXPECT_EQ(readFile(path), "whole");
    EXPECT_FALSE(std::filesystem::exists(dead));
    EXPECT_TRUE(
        log.sawLineContaining(tessel::joinText("removed '", dead, "', left by an interrupted write")));
    // A live writer, this process's own writes, other files' temporaries and foreign names stay.
    for (const std::string& kept : {live, mine, other, notOurs}) {
        SCOPED_TRACE(kept);
        EXPECT_TRUE(std::filesystem::exists(kept));
    }
}

// The three-part form takes a folder and two names within it, the other form two full paths.
// Renaming or removing a file that is no longer there returns false.
TEST_F(FileUtilsWriting, RenamesAndRemovesFiles) {
    writeFile(_writable + "old.txt", "o");
    EXPECT_TRUE(_files->renameFile(_writable, "old.txt", "new.txt"));
    EXPECT_EQ(readFile(_writable + "new.txt"), "o");
    EXPECT_FALSE(_files->renameFile(_writable + "old.txt", _writable + "other.txt"));
    EXPECT_TRUE(_files->removeFile(_writable + "new.txt"));
    EXPECT_FALSE(_files->removeFile(_writable + "new.txt"));

    writeFile(_writable + "kept.txt", "k");
    LogCapture log;
    // The source is fine here and only the target climbs out, so both ends of a rename have to be
    // checked. The file must still be in its old place afterwards.
    EXPECT_FALSE(_files->renameFile(_writable + "kept.txt", _writable + "../moved.txt"));
    EXPECT_FALSE(_files->removeFile(_writable + "sub/../../secret"));
    EXPECT_TRUE(log.sawLineContaining("climbs out of the writable folder"));
    EXPECT_TRUE(std::filesystem::exists(_writable + "kept.txt"));
}

} // namespace
} // namespace tessel::test
