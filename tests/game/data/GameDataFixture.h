// Game-data tests: a scratch bundle (resource root) and writable folder, a strings table, and fresh
// ParamMgr, ResMgr and save data for each test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/TableSet.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

class GameDataTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Writes a file into the bundle as it is.
    void writeBundleFile(const std::string& name, const std::string& bytes);
    /// Writes the strings table from key/text pairs.
    void writeStrings(const std::vector<std::pair<std::string, std::string>>& texts);
    /// Whether a line logged since the last call holds every one of the texts (the lines are consumed).
    bool loggedLineWith(const std::vector<std::string>& texts);

    tessel::test::TempFolder _scratch{"game-data"};
    std::string _bundle;   // ends in "/"
    std::string _writable; // ends in "/"
    tessel::test::LogCapture _log;
};
