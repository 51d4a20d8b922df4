/*
 * Keeps two logs for the process, one of misses and one of damaged resources. Each log pairs a
 * set, which decides whether an entry is new, with a vector that keeps the order of first sight.
 * The calls that read or change the logs reach one shared record and hold its mutex to the end, so
 * reports may come from several threads.
 */
#include "base/ResourceMisses.h"

#include <mutex>
#include <set>
#include <utility>

#include "base/TextJoin.h"

namespace tessel {
namespace {

struct Record {
    std::mutex mutex;
    std::set<std::pair<ResourceKind, std::string>> seen;
    std::vector<std::string> lines;
    // Keyed by the finished line, since a damaged kind is free text rather than an enumerator.
    std::set<std::string> damagedSeen;
    std::vector<std::string> damaged;
};

// Never destroyed: a sound loader thread may still note a miss while the program exits.
Record& record() {
    static Record* s_record = new Record();
    return *s_record;
}

} // namespace

bool ResourceMisses::note(ResourceKind kind, const std::string& name) {
    Record& r = record();
    std::lock_guard<std::mutex> lock(r.mutex);
    // The same name under another kind is a separate miss.
    if (!r.seen.emplace(kind, name).second) {
        return false;
    }
    r.lines.push_back(std::string(kindName(kind)) + ": " + name);
    return true;
}

size_t ResourceMisses::count() {
    Record& r = record();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.lines.size();
}

std::vector<std::string> ResourceMisses::lines() {
    Record& r = record();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Copied while the lock is held, so the caller's list stays fixed while other threads add
    // misses.
    return r.lines;
}

bool ResourceMisses::noteDamaged(const std::string& kind, const std::string& name) {
    Record& r = record();
    std::lock_guard<std::mutex> lock(r.mutex);
    std::string line = joinText(kind, ": ", name);
    if (!r.damagedSeen.insert(line).second) {
        return false;
    }
    // Moved only now, because the insert above needed the text for its own copy.
    r.damaged.push_back(std::move(line));
    return true;
}

std::vector<std::string> ResourceMisses::damagedLines() {
    Record& r = record();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.damaged;
}

void ResourceMisses::clear() {
    Record& r = record();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.seen.clear();
    r.lines.clear();
    r.damagedSeen.clear();
    r.damaged.clear();
}

const char* ResourceMisses::kindName(ResourceKind kind) {
    switch (kind) {
    case ResourceKind::File:
        return "file";
    case ResourceKind::SpriteFrame:
        return "sprite frame";
    case ResourceKind::Armature:
        return "armature";
    case ResourceKind::Movement:
        return "movement";
    case ResourceKind::LayoutChild:
        return "layout child";
    case ResourceKind::StringsKey:
        return "strings key";
    case ResourceKind::Sound:
        return "sound";
    }
    return "resource";
}

} // namespace tessel
