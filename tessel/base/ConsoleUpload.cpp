#include "base/ConsoleUpload.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include "base/Base64.h"
#include "base/Log.h"

namespace tessel {

namespace {

// Longest file name an upload takes, in bytes.
constexpr size_t kMaxNameBytes = 511;

const char kInvalidName[] = "upload: invalid file name!\n";
const char kCannotCreate[] = "can't create file!\n";
const char kInvalidData[] = "upload: invalid data!\n";
const char kTooLarge[] = "upload: file too large!\n";

// The fixed upload replies carry their terminating zero byte on the wire.
std::string withZero(const char* text) {
    return std::string(text, std::strlen(text) + 1);
}

bool isForbiddenNameByte(char c) {
    const unsigned char byte = static_cast<unsigned char>(c);
    return std::strchr(":/\\?%*<>\"|\r\n\t", c) != nullptr || byte < 0x20 || byte == 0x7f;
}

} // namespace

ConsoleUpload::ConsoleUpload(std::string directory, size_t maxBytes)
    : _directory(std::move(directory)), _maxBytes(maxBytes),
      // Base64 of the largest upload, and some.
      _discardLimit(maxBytes / 3 * 4 + 4096) {}

ConsoleUpload::~ConsoleUpload() {
    if (_phase != Phase::Done) {
        removeFile();
    }
}

size_t ConsoleUpload::feed(const char* bytes, size_t length) {
    size_t used = 0;
    while (used < length && _phase != Phase::Done) {
        const char byte = bytes[used++];
        ++_receivedBytes;
        switch (_phase) {
        case Phase::Name:
            takeNameByte(byte);
            break;
        case Phase::Data:
            takeDataByte(byte);
            break;
        case Phase::Discard:
            if (byte == '\n') {
                _phase = Phase::Done;
            } else if (++_discarded > _discardLimit) {
                // Too long to skip: the client goes, so its data never reads as commands.
                _dropsClient = true;
                _phase = Phase::Done;
            }
            break;
        case Phase::Done:
            break;
        }
    }
    return used;
}

void ConsoleUpload::takeNameByte(char byte) {
    if (byte != ' ' && !isForbiddenNameByte(byte) && _name.size() < kMaxNameBytes) {
        _name.push_back(byte);
        return;
    }
    // Nothing that could leave the upload folder or hide in it: no path separators, no name starting
    // with a dot ("." and ".." among them).
    if (byte != ' ' || _name.empty() || _name[0] == '.') {
        refuse(kInvalidName, byte == '\n');
        return;
    }
    openFile();
}

void ConsoleUpload::openFile() {
    if (_directory.empty()) {
        log("console: upload of '%s' refused: no writable folder", _name.c_str());
        refuse(kCannotCreate, false);
        return;
    }
    std::error_code error;
    std::filesystem::create_directories(_directory, error);
    const std::string path = _directory + _name;
    // "x": an existing file (or a link planted under the name) is never replaced or followed.
    _file = std::fopen(path.c_str(), "wbx");
    if (!_file) {
        log("console: upload of '%s' refused: %s", _name.c_str(),
            errno == EEXIST ? "a file of that name exists" : std::strerror(errno));
        refuse(kCannotCreate, false);
        return;
    }
    _path = path;
    _phase = Phase::Data;
}

void ConsoleUpload::takeDataByte(char byte) {
    if (byte == '\n') {
        finishData();
        return;
    }
    _group[_groupLength++] = static_cast<unsigned char>(byte);
    if (_groupLength < sizeof(_group)) {
        return;
    }
    _groupLength = 0;
    unsigned char* decoded = nullptr;
    const int decodedLength = base64DecodeAlloc(_group, sizeof(_group), &decoded);
    if (decodedLength <= 0) {
        std::free(decoded);
        log("console: upload of '%s' refused: the data is not base64", _name.c_str());
        refuse(kInvalidData, false);
        return;
    }
    const auto size = static_cast<size_t>(decodedLength);
    if (_written + size > _maxBytes) {
        std::free(decoded);
        log("console: upload of '%s' refused: larger than %zu bytes", _name.c_str(), _maxBytes);
        removeFile();
        _reply = withZero(kTooLarge);
        // What is left of it is far too long to skip: the connection goes.
        _dropsClient = true;
        _phase = Phase::Done;
        return;
    }
    const size_t stored = std::fwrite(decoded, 1, size, _file);
    std::free(decoded);
    if (stored != size) {
        log("console: upload of '%s' failed: %s", _name.c_str(), std::strerror(errno));
        refuse(kCannotCreate, false);
        return;
    }
    _written += stored;
}

void ConsoleUpload::finishData() {
    // Base64 comes in whole groups: a broken last group would lose bytes without a word. A carriage
    // return before the line feed is not data.
    for (size_t i = 0; i < _groupLength; ++i) {
        if (_group[i] != '\r') {
            log("console: upload of '%s' refused: the data is not base64", _name.c_str());
            refuse(kInvalidData, true);
            return;
        }
    }
    FILE* file = std::exchange(_file, nullptr);
    if (std::fclose(file) != 0) {
        log("console: upload of '%s' failed: %s", _name.c_str(), std::strerror(errno));
        refuse(kCannotCreate, true);
        return;
    }
    _phase = Phase::Done;
    log("console: uploaded '%s' (%zu bytes)", _name.c_str(), _written);
}

void ConsoleUpload::refuse(const char* reply, bool lineEnded) {
    removeFile();
    _reply = withZero(reply);
    // The rest of a refused line is data, never commands.
    _phase = lineEnded ? Phase::Done : Phase::Discard;
}

void ConsoleUpload::abandon(const char* why) {
    if (_phase == Phase::Done) {
        return;
    }
    const bool hadFile = _file != nullptr;
    removeFile();
    _phase = Phase::Done;
    if (hadFile) {
        log("console: upload of '%s' %s after %zu bytes; the partial file is removed", _name.c_str(), why,
            _receivedBytes);
    } else {
        log("console: upload %s after %zu bytes", why, _receivedBytes);
    }
}

void ConsoleUpload::removeFile() {
    if (_file) {
        std::fclose(_file);
        _file = nullptr;
    }
    if (!_path.empty()) {
        std::remove(_path.c_str());
        _path.clear();
    }
}

} // namespace tessel
