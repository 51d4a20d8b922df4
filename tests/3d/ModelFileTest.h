// Scratch resource folders holding generated model files, with the log captured.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FileTestFixture.h"
#include "support/LogCapture.h"

namespace tessel::test {

class ModelFileTest : public FileTestFixture {
protected:
    /// Writes the bytes as "models/<name>" under the resource folder; returns the relative name.
    std::string putModel(const std::string& name, const std::vector<uint8_t>& bytes);
    std::string putModel(const std::string& name, const std::string& text);

    /// Whether a line was logged naming both texts (for example the file and the section); consumes the
    /// lines.
    bool loggedWith(const std::string& first, const std::string& second);

    LogCapture _log;
};

} // namespace tessel::test
