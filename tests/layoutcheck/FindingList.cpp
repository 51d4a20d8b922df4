/*
 * Reads lists of known findings, matches findings against them and sorts a run's findings into
 * those a list holds and those none does. A list's text goes line by line through trimming and
 * splitting into entries, and the first bad line ends the reading. Ratchet::of then tries every
 * finding on every entry of both lists, since it must also know which entries matched nothing. In
 * the other direction, listLinesOf turns findings into text in the lists' own format.
 */
#include "layoutcheck/FindingList.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "base/TextJoin.h"

namespace tessel::layoutcheck {

namespace {

// Carriage returns count as blanks, so a list with Windows line ends reads the same. A text of
// blanks alone gives an empty string.
std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Gives one to five fields, each trimmed. "a | * | opaque | p/q | why | and more" gives five, the
// last being "why | and more".
std::vector<std::string> fieldsOf(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    // The reason is the last field and may hold " | " itself: only the first four bars split.
    for (int i = 0; i < 4; ++i) {
        const size_t bar = line.find(" | ", start);
        if (bar == std::string::npos) {
            break;
        }
        fields.push_back(trimmed(line.substr(start, bar - start)));
        start = bar + 3;
    }
    fields.push_back(trimmed(line.substr(start)));
    return fields;
}

// "*" matches any run of characters; every other character itself (node paths hold "[1]").
bool globMatches(const std::string& pattern, const std::string& text) {
    // Walks both strings once and, on a mismatch, goes back to the latest star only. "a*c" on
    // "abcc": the star first takes nothing, then "b", then, as a "c" is left over, "bc", and the
    // last "c" matches.
    size_t p = 0;
    size_t t = 0;
    size_t star = std::string::npos;
    size_t resume = 0;
    while (t < text.size()) {
        // Tested before the plain comparison, so that a star in the pattern stays a wildcard even
        // where the text holds a star.
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::string::npos) {
            // The latest star takes one more character and the rest of the pattern is tried again
            // from there. Earlier stars need no second try: whatever they could take, the latest
            // can take too.
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    // The text is used up, so what is left of the pattern may only be stars, which match an empty
    // run.
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

} // namespace

bool ListEntry::matches(const Finding& finding) const {
    return rule == finding.rule && globMatches(screen, finding.screen) && globMatches(save, finding.save) &&
           globMatches(path, finding.path);
}

std::string ListEntry::text() const {
    std::string line = joinText(screen, " | ", save, " | ", ruleName(rule), " | ", path);
    return reason.empty() ? line : joinText(line, " | ", reason);
}

bool FindingList::read(const std::string& path, bool reasonsRequired, std::string* outError) {
    std::ifstream in(path);
    if (!in) {
        *outError = joinText(path, ": cannot be read");
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str(), path, reasonsRequired, outError);
}

bool FindingList::parse(const std::string& text, const std::string& name, bool reasonsRequired,
                        std::string* outError) {
    // The old entries go first, so after an error the list holds just the entries above the bad
    // line.
    _entries.clear();
    std::istringstream lines(text);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        // Counted before blank and comment lines are skipped, so that messages and entries give
        // the line's place in the whole text.
        ++number;
        const std::string content = trimmed(line);
        // Only a "#" at the start makes a comment; further along it belongs to its field.
        if (content.empty() || content[0] == '#') {
            continue;
        }
        const std::vector<std::string> fields = fieldsOf(content);
        ListEntry entry;
        entry.line = number;
        // An empty rule field is not tested here: ruleOfName knows no empty name and refuses it
        // below.
        if (fields.size() < 4 || fields[0].empty() || fields[1].empty() || fields[3].empty()) {
            *outError =
                joinText(name, ":", number, ": not \"screen | save | rule | path | reason\": ", content);
            return false;
        }
        if (!ruleOfName(fields[2], &entry.rule)) {
            *outError = joinText(name, ":", number, ": no rule '", fields[2], "'");
            return false;
        }
        entry.screen = fields[0];
        entry.save = fields[1];
        entry.path = fields[3];
        entry.reason = fields.size() > 4 ? fields[4] : "";
        if (reasonsRequired && entry.reason.empty()) {
            *outError = joinText(name, ":", number, ": an allowed finding needs its reason: ", content);
            return false;
        }
        _entries.push_back(std::move(entry));
    }
    return true;
}

// The pointer leads into the list's own entries, so it holds only until the list is parsed again
// or destroyed.
const ListEntry* FindingList::match(const Finding& finding) const {
    for (const ListEntry& entry : _entries) {
        if (entry.matches(finding)) {
            return &entry;
        }
    }
    return nullptr;
}

Ratchet Ratchet::of(const std::vector<Finding>& findings, const FindingList& allowed,
                    const FindingList& pending) {
    Ratchet ratchet;
    std::vector<bool> pendingUsed(pending.entries().size(), false);
    std::vector<bool> allowedUsed(allowed.entries().size(), false);
    for (const Finding& finding : findings) {
        bool held = false;
        for (size_t i = 0; i < allowed.entries().size(); ++i) {
            if (allowed.entries()[i].matches(finding)) {
                // The loop goes on after a match, in both lists, so that every entry that covers
                // the finding counts as used. Stopping at the first would report an overlapping
                // entry as mended or unused.
                allowedUsed[i] = true;
                held = true;
            }
        }
        for (size_t i = 0; i < pending.entries().size(); ++i) {
            if (pending.entries()[i].matches(finding)) {
                pendingUsed[i] = true;
                held = true;
            }
        }
        if (!held) {
            ratchet.unexpected.push_back(finding);
        }
    }
    for (size_t i = 0; i < pending.entries().size(); ++i) {
        if (!pendingUsed[i]) {
            ratchet.mended.push_back(pending.entries()[i]);
        }
    }
    for (size_t i = 0; i < allowed.entries().size(); ++i) {
        if (!allowedUsed[i]) {
            ratchet.unusedAllowed.push_back(allowed.entries()[i]);
        }
    }
    return ratchet;
}

std::string listLinesOf(const std::vector<Finding>& findings) {
    std::vector<std::string> lines;
    lines.reserve(findings.size());
    for (const Finding& finding : findings) {
        lines.push_back(finding.key());
    }
    // Sorting brings equal keys together, which the removal of duplicates needs. Findings that
    // differ only in their detail become one line.
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}

} // namespace tessel::layoutcheck
