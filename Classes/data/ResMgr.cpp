#include "data/ResMgr.h"

#include <string>

#include "base/Log.h"
#include "base/ResourceMisses.h"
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
    replaceAll(result, "\\n", "\n");
    return result;
}

void showMessageBox(const char* key) {
    popMessageBox(ResMgr::getInstance()->text(key ? key : ""));
}

void showToastTip(int n) {
    const std::string key = "toast_tip_" + std::to_string(n);
    showMessageBox(key.c_str());
}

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
