// The console's upload command as it arrives: "upload NAME BASE64\n" read in whatever pieces the socket
// gives, the data decoded into a file of the upload folder as it comes. A file is kept only when its
// line ended and every group decoded; anything else removes it.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace tessel {

class ConsoleUpload {
public:
    /// Stores into `directory` (ending in "/"; empty refuses every upload) at most maxBytes decoded bytes.
    ConsoleUpload(std::string directory, size_t maxBytes);
    /// Removes a file whose upload did not finish.
    ~ConsoleUpload();
    ConsoleUpload(const ConsoleUpload&) = delete;
    ConsoleUpload& operator=(const ConsoleUpload&) = delete;

    /// Takes the bytes after "upload "; returns how many belong to the upload's line (the rest are the
    /// client's next lines).
    size_t feed(const char* bytes, size_t length);

    /// Whether the line has been read to its end (stored, refused, or the client must go).
    bool isDone() const { return _phase == Phase::Done; }
    /// Whether the client must be dropped: what is left of its line is too long to skip.
    bool dropsClient() const { return _dropsClient; }
    /// The reply owed to the client (with its terminating zero byte), cleared by the call.
    std::string takeReply() { return std::move(_reply); }
    /// Bytes of the line taken so far.
    size_t receivedBytes() const { return _receivedBytes; }

    /// The client left, or stopped sending in time, before the line ended: removes the file, logs why.
    void abandon(const char* why);

private:
    enum class Phase { Name, Data, Discard, Done };

    void takeNameByte(char byte);
    void openFile();
    void takeDataByte(char byte);
    void finishData();
    /// Replies, removes the file, then skips the rest of the line (or drops the client).
    void refuse(const char* reply, bool lineEnded);
    void removeFile();

    const std::string _directory;
    const size_t _maxBytes;
    Phase _phase = Phase::Name;
    std::string _name;
    bool _nameTooLong = false;
    std::string _path;
    FILE* _file = nullptr;
    unsigned char _group[4] = {0, 0, 0, 0};
    size_t _groupLength = 0;
    size_t _written = 0;
    size_t _receivedBytes = 0;
    size_t _discardLimit = 0;
    size_t _discarded = 0;
    bool _dropsClient = false;
    std::string _reply;
};

} // namespace tessel
