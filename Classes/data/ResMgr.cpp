/*
 * Loads the text dictionary on the first getInstance and serves each lookup from it. text is the
 * common path: getString and showMessageBox go through it, and showToastTip reaches it through
 * showMessageBox, so a missing key gives an empty text in each case. The two format functions
 * stand apart and share no state; they put numbers into texts by hand.
 */
#include "data/ResMgr.h"

#include <string>

#include "base/Log.h"
#include "base/ResourceMisses.h"
#include "base/TextJoin.h"
#include "base/Value.h"
#include "base/__Dictionary.h"
#include "base/__String.h"
#include "data/TextUtils.h"
#include "ground/PlatformBridge.h"
#include "platform/FileUtils.h"

using tessel::log;

namespace {

ResMgr* s_instance = nullptr;

} // namespace

ResMgr* ResMgr::getInstance() {
    if (!s_instance) {
        s_instance = new ResMgr();
        s_instance->loadStrings();
    }
    return s_instance;
}

void ResMgr::destroyInstance() {
    if (s_instance) {
        s_instance->release();
        s_instance = nullptr;
    }
}

ResMgr::~ResMgr() {
    if (_strings) {
        _strings->release();
    }
    if (_spare) {
        _spare->release();
    }
}

void ResMgr::loadStrings() {
    // A reload drops the old dictionary before the file is looked at, so a failed read leaves an
    // empty table, not the previous texts.
    if (_strings) {
        _strings->release();
    }
    _strings = tessel::__Dictionary::create();
    _strings->retain();
    tessel::FileUtils* files = tessel::FileUtils::getInstance();
    if (!files || !files->isFileExist(kStringsFile)) {
        log("strings: '%s' is missing; every text is empty", kStringsFile);
        return;
    }
    const tessel::ValueMap map = files->getValueMapFromFile(kStringsFile);
    if (map.empty()) {
        log("strings: '%s' holds no texts (unreadable, or not a dictionary)", kStringsFile);
        return;
    }
    for (const auto& [key, value] : map) {
        if (value.getType() != tessel::Value::Type::STRING) {
            log("strings: key '%s' of '%s' is not a string; left out", key.c_str(), kStringsFile);
            continue;
        }
        _strings->setObject(tessel::__String::create(value.asString()), key);
    }
}

tessel::__String* ResMgr::getString(const char* key) {
    return tessel::__String::create(text(key ? key : ""));
}

std::string ResMgr::text(const std::string& key) {
    const auto* stored =
        _strings ? dynamic_cast<const tessel::__String*>(_strings->objectForKey(key)) : nullptr;
    if (!stored) {
        // The empty key is no lookup; any other that is absent is logged once, and counted.
        if (!key.empty() && tessel::ResourceMisses::note(tessel::ResourceKind::StringsKey, key)) {
            log("strings: no text for the key '%s'", key.c_str());
        }
        return std::string();
    }
    std::string result = stored->getString();
    // The table writes a line break as two characters, a backslash and an n. The change is made on
    // a copy, so the stored text stays as loaded.
    replaceAll(result, "\\n", "\n");
    return result;
}

void showMessageBox(const char* key) {
    popMessageBox(ResMgr::getInstance()->text(key ? key : ""));
}

void showToastTip(int n) {
    const std::string key = tessel::joinText("toast_tip_", n);
    showMessageBox(key.c_str());
}

// Each "%d" gets the same value: "%d of %d, 50%%" with 3 gives "3 of 3, 50%". A "%" at the very
// end fails the length test and is copied.
std::string formatTextWithInt(const std::string& format, int value) {
    std::string result;
    result.reserve(format.size() + 8);
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 'd') {
            result += std::to_string(value);
            ++i;
        } else if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '%') {
            result += '%';
            ++i;
        } else {
            result += format[i];
        }
    }
    return result;
}

std::string formatTextWithInts(const std::string& format, std::initializer_list<int> values) {
    std::string result;
    result.reserve(format.size() + 8 * values.size());
    const int* next = values.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            result += format[i];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            result += '%';
            ++i;
            continue;
        }
        size_t at = i + 1;
        const bool zeros = at < format.size() && format[at] == '0';
        at += zeros ? 1 : 0;
        int width = 0;
        const size_t digitsStart = at;
        // Reads at most two width digits; a third is left where the 'd' must stand, so the check
        // below refuses the text.
        while (at < format.size() && at - digitsStart < 2 && format[at] >= '0' && format[at] <= '9') {
            width = width * 10 + (format[at] - '0');
            ++at;
        }
        // Also keeps next from being read past the last value. Returning format drops what was
        // filled in so far, so no half-filled text gets out.
        if (at >= format.size() || format[at] != 'd' || next == values.end()) {
            return format;
        }
        std::string number = std::to_string(*next++);
        const bool negative = !number.empty() && number[0] == '-';
        // The sign counts towards the width. With -42, "%05d" lacks 2 places and puts zeros after
        // the sign, "-0042", while "%5d" puts two spaces before it.
        const size_t padding =
            static_cast<size_t>(width) > number.size() ? static_cast<size_t>(width) - number.size() : 0;
        if (zeros) {
            number.insert(negative ? 1 : 0, padding, '0');
        } else {
            number.insert(0, padding, ' ');
        }
        result += number;
        // Leaves i on the 'd'; the loop's own step moves past it.
        i = at;
    }
    return next == values.end() ? result : format;
}
