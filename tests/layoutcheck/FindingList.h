// A list of findings kept in the repository, one a line: "screen | save | rule | path | reason" ("#"
// starts a comment). The allow-list holds what is right as the screen is meant to be laid out, each with
// its reason; the pending list the known defects still to mend. Screen, save and path may hold "*",
// which matches any run of characters ("*" alone: any save).
#pragma once

#include <string>
#include <vector>

#include "layoutcheck/Finding.h"

namespace tessel::layoutcheck {

struct ListEntry {
    std::string screen;
    std::string save;
    Rule rule = Rule::Opens;
    std::string path;
    std::string reason;
    /// The line of the list it came from.
    int line = 0;

    bool matches(const Finding& finding) const;
    /// The entry as its line.
    std::string text() const;
};

class FindingList {
public:
    /// Reads the list; false (with the line and what is wrong in `outError`) for a malformed line, an
    /// unknown rule, or, when `reasonsRequired`, an entry without its reason. A missing file is an error.
    bool read(const std::string& path, bool reasonsRequired, std::string* outError);
    /// The same from text (the name is for the messages).
    bool parse(const std::string& text, const std::string& name, bool reasonsRequired, std::string* outError);

    const std::vector<ListEntry>& entries() const { return _entries; }
    /// The first entry the finding matches, or null.
    const ListEntry* match(const Finding& finding) const;

private:
    std::vector<ListEntry> _entries;
};

/// Findings against the two lists: what neither holds, and the pending entries that nothing matches
/// any more (mended: the entry goes, so the list only shrinks).
struct Ratchet {
    std::vector<Finding> unexpected;
    std::vector<ListEntry> mended;
    /// Allowed entries that matched nothing (reported, not failed: a screen may be out of this run).
    std::vector<ListEntry> unusedAllowed;

    static Ratchet of(const std::vector<Finding>& findings, const FindingList& allowed,
                      const FindingList& pending);
};

/// The findings as list lines (sorted, no reason), for a person to copy into the pending list.
std::string listLinesOf(const std::vector<Finding>& findings);

} // namespace tessel::layoutcheck
