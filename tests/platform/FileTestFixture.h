// A fresh file utilities instance over a scratch resource folder and writable folder in a temp dir.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/FileUtils.h"

namespace tessel::test {

class FileTestFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Writes the bytes, creating missing parent folders; the path is absolute.
    static void writeFile(const std::string& path, const std::string& bytes);
    /// The whole file, or an empty text when it cannot be read.
    static std::string readFile(const std::string& path);
    /// Names in the folder (not recursive), sorted.
    static std::vector<std::string> listFolder(const std::string& path);

    std::string _root;     // the scratch folder, ending in "/"
    std::string _res;      // the resource folder, ending in "/"
    std::string _writable; // the writable folder, ending in "/"
    FileUtils* _files = nullptr;

private:
    std::string _savedWritableEnv;
    bool _hadWritableEnv = false;
};

} // namespace tessel::test
