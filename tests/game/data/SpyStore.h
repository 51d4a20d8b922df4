// A store in memory that counts what the save data asks of it and can be told to fail.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "storage/KeyValueStore.h"

// Keeps its rows in a map so that tests can inspect them directly. A write lands in `rows` at
// once, or in `pending` after begin; commit then merges the pending rows and rollback drops them.
// The flags make opens, reads or writes fail, while the counters and `written` record the calls.
class SpyStore final : public KeyValueStore {
public:
    bool open(const std::string&) override {
        isOpenNow = true;
        ++opens;
        // A refused open still counts and leaves isOpen true; only isUsable tells the difference.
        return !refuseOpen;
    }
    bool isOpen() const override { return isOpenNow; }
    bool isUsable() const override { return isOpenNow && !refuseOpen; }
    void close() override {
        isOpenNow = false;
        ++closes;
    }
    QxReadResult readItem(const std::string& key, std::string& outValue) override {
        if (!isUsable() || failReads) {
            return QxReadResult::Failed;
        }
        // Looks in committed rows only, so a value written inside a transaction is not found until
        // commit.
        const auto row = rows.find(key);
        if (row == rows.end()) {
            return QxReadResult::Absent;
        }
        outValue = row->second;
        return QxReadResult::Found;
    }
    bool setItem(const std::string& key, const std::string& value) override {
        if (!isUsable() || failWrites) {
            return false;
        }
        // Lists accepted writes in call order, repeats included, and keeps them after a rollback.
        written.push_back(key);
        (inTransaction ? pending : rows)[key] = value;
        return true;
    }
    bool begin(bool) override {
        inTransaction = true;
        pending.clear();
        return isUsable();
    }
    bool commit() override {
        for (const auto& [key, value] : pending) {
            rows[key] = value;
        }
        pending.clear();
        inTransaction = false;
        return isUsable();
    }
    void rollback() override {
        pending.clear();
        inTransaction = false;
    }

    std::map<std::string, std::string> rows;
    std::map<std::string, std::string> pending;
    std::vector<std::string> written;
    bool isOpenNow = false;
    bool inTransaction = false;
    bool refuseOpen = false;
    bool failReads = false;
    bool failWrites = false;
    int opens = 0;
    int closes = 0;
};
