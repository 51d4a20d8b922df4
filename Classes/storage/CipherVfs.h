// An SQLite VFS over another one (the default unless told otherwise) that keeps the main database's
// pages encrypted with the page cipher and the journal and the write-ahead log with its stream cipher;
// other files pass through unchanged. A name held by anything but a regular file is neither opened nor
// deleted. Each instance carries one key and registers under a name of its own, so a
// connection opened with that name is bound to that key.
#pragma once

#include <memory>
#include <string>

#include "storage/PageCipher.h"

struct sqlite3_vfs;

class CipherVfs {
public:
    /// Registers the VFS over `base` (the default VFS when null). Check isRegistered.
    CipherVfs(const PageCipher::Block& key, sqlite3_vfs* base = nullptr);
    /// Unregisters it; every connection opened through it must be closed before.
    ~CipherVfs();
    CipherVfs(const CipherVfs&) = delete;
    CipherVfs& operator=(const CipherVfs&) = delete;

    bool isRegistered() const { return _registered; }
    /// The name to pass to sqlite3_open_v2.
    const char* name() const { return _name.c_str(); }

    /// The cipher the files of this VFS share (one connection, one thread at a time).
    PageCipher& cipher() { return _cipher; }
    sqlite3_vfs* base() const { return _base; }

private:
    std::string _name;
    PageCipher _cipher;
    sqlite3_vfs* _base = nullptr;
    std::unique_ptr<sqlite3_vfs> _vfs;
    bool _registered = false;
};
