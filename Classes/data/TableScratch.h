// Memory that one table reader after another reuses: the file's text and the first block of the parsed
// document. Loading the tables asks the heap for a few hundred kilobytes per table; handed back at once,
// glibc returns them to the kernel, and taking them again costs a page fault per page and a TLB flush on
// every core, several times the parse itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/FileBuffer.h"

class TableScratch {
public:
    /// Files larger than this are read into memory of their own, so that a garbage file in the bundle
    /// does not stay held by the scratch.
    static constexpr size_t kMaxTextBytes = 1024 * 1024;
    /// The largest document block kept.
    static constexpr size_t kMaxPoolBytes = 4 * 1024 * 1024;

    TableScratch() = default;
    TableScratch(const TableScratch&) = delete;
    TableScratch& operator=(const TableScratch&) = delete;

    /// Whether a reader holds it now; a reader made meanwhile (a nested table) uses memory of its own.
    bool isHeld() const { return _held; }

private:
    friend class TableReader;

    /// Replaces the block with one of at least `bytes` (at most kMaxPoolBytes).
    void growPool(size_t bytes);

    tessel::FileBuffer _text;
    std::unique_ptr<uint64_t[]> _pool; // rapidjson wants its blocks 8-aligned
    size_t _poolBytes = 0;
    bool _held = false;
};
