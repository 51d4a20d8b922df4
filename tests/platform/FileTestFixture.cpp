/*
 * Gives each test a scratch folder under /tmp, points the Linux file utilities at a resource root
 * and a writable path inside it, and puts the process back afterwards. The environment variable
 * and the resource root are set before the shared instance is made anew, so it starts with them.
 * The static helpers use the standard library directly, so tests can check the disk without the
 * code under test.
 */
#include "FileTestFixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/linux/LinuxFileUtils.h"

namespace tessel::test {

void FileTestFixture::SetUp() {
    char pattern[] = "/tmp/tessel-files-XXXXXX";
    // mkdtemp replaces the X's in place, so the pattern must be a writable array and holds the
    // real folder name afterwards.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    _root = std::string(pattern) + "/";
    _res = _root + "res/";
    _writable = _root + "writable/";
    std::filesystem::create_directories(_res);

    // The value is copied because setenv may invalidate getenv's pointer; the flag tells a
    // variable set to empty from an unset one.
    if (const char* saved = std::getenv(LinuxFileUtils::kWritablePathEnv)) {
        _hadWritableEnv = true;
        _savedWritableEnv = saved;
    }
    ::setenv(LinuxFileUtils::kWritablePathEnv, _writable.c_str(), 1);
    LinuxFileUtils::setResourceRoot(_res);
    FileUtils::destroyInstance();
    _files = FileUtils::getInstance();
    ASSERT_NE(_files, nullptr);
}

void FileTestFixture::TearDown() {
    FileUtils::destroyInstance();
    LinuxFileUtils::setResourceRoot("");
    if (_hadWritableEnv) {
        ::setenv(LinuxFileUtils::kWritablePathEnv, _savedWritableEnv.c_str(), 1);
    } else {
        ::unsetenv(LinuxFileUtils::kWritablePathEnv);
    }
    std::error_code ignored;
    // Owner access is restored first, since a folder without it would stop remove_all from
    // emptying it.
    std::filesystem::permissions(_root, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(_root, ignored);
}

void FileTestFixture::writeFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << "cannot write fixture " << path;
}

std::string FileTestFixture::readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> FileTestFixture::listFolder(const std::string& path) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(path, ignored)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace tessel::test
