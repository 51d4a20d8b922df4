/*
 * Looks up members and array elements in rapidjson values and falls back to a default where the
 * type or index does not fit. The keyed getters go through usableMember, those for array elements
 * through element as well, and then test the type they need. Returned references and strings point
 * into the caller's document, to the shared null value or to the caller's default, so they are
 * valid only as long as their source.
 */
#include "editor-support/mosaic/DictionaryHelper.h"

#include <climits>
#include <new>

namespace mosaic {

namespace {
// Returned by reference where nothing was found, so it has to outlive the call; a caller can tell
// it by IsNull.
const rapidjson::Value s_null;

// Converts a number to int; the value must already be known to be a number, as getIntValue checks.
// 7.9 gives 7, while 3000000000 is above INT_MAX and gives def.
int toInt32(const rapidjson::Value& value, int def) {
    if (value.IsInt()) {
        return value.GetInt();
    }
    // Outside int32 (or not integral in storage): convert by value when it fits, else keep the default.
    const double number = value.GetDouble();
    // Casting an out-of-range double to int is undefined behaviour, so the range is tested first.
    // Both limits are exact as doubles.
    if (number >= double(INT_MIN) && number <= double(INT_MAX)) {
        return static_cast<int>(number);
    }
    return def;
}
} // namespace

DictionaryHelper* DictionaryHelper::getInstance() {
    static DictionaryHelper* s_instance = new (std::nothrow) DictionaryHelper();
    return s_instance;
}

// A member that is JSON null counts as absent here, so the getters give their default for it.
const rapidjson::Value* DictionaryHelper::usableMember(const rapidjson::Value& root, const char* key) {
    if (!key || !root.IsObject()) {
        return nullptr;
    }
    const auto it = root.FindMember(key);
    if (it == root.MemberEnd() || it->value.IsNull()) {
        return nullptr;
    }
    return &it->value;
}

const rapidjson::Value* DictionaryHelper::element(const rapidjson::Value& root, const char* key, int idx) {
    const rapidjson::Value* array = usableMember(root, key);
    // A negative idx is refused before the cast to the unsigned SizeType, where -1 would become a
    // huge index.
    if (!array || !array->IsArray() || idx < 0 || static_cast<rapidjson::SizeType>(idx) >= array->Size()) {
        return nullptr;
    }
    const rapidjson::Value& item = (*array)[static_cast<rapidjson::SizeType>(idx)];
    return item.IsNull() ? nullptr : &item;
}

const rapidjson::Value& DictionaryHelper::getSubDictionary(const rapidjson::Value& root, const char* key) {
    const rapidjson::Value* member = usableMember(root, key);
    return member ? *member : s_null;
}

const rapidjson::Value& DictionaryHelper::getSubDictionaryFromArray(const rapidjson::Value& root,
                                                                    const char* key, int idx) {
    const rapidjson::Value* item = element(root, key, idx);
    return item ? *item : s_null;
}

const rapidjson::Value& DictionaryHelper::getSubDictionaryAt(const rapidjson::Value& array, int idx) {
    return checkIndexExist(array, idx) ? array[static_cast<rapidjson::SizeType>(idx)] : s_null;
}

int DictionaryHelper::getIntValue(const rapidjson::Value& root, const char* key, int def) {
    const rapidjson::Value* member = usableMember(root, key);
    return member && member->IsNumber() ? toInt32(*member, def) : def;
}

float DictionaryHelper::getFloatValue(const rapidjson::Value& root, const char* key, float def) {
    const rapidjson::Value* member = usableMember(root, key);
    return member && member->IsNumber() ? static_cast<float>(member->GetDouble()) : def;
}

bool DictionaryHelper::getBooleanValue(const rapidjson::Value& root, const char* key, bool def) {
    const rapidjson::Value* member = usableMember(root, key);
    // A present member of another type, such as the number 1 or the text "true", reads as false,
    // not as def.
    return member ? member->IsTrue() : def;
}

const char* DictionaryHelper::getStringValue(const rapidjson::Value& root, const char* key, const char* def) {
    const rapidjson::Value* member = usableMember(root, key);
    return member && member->IsString() ? member->GetString() : def;
}

int DictionaryHelper::getArrayCount(const rapidjson::Value& root, const char* key, int def) {
    const rapidjson::Value* member = usableMember(root, key);
    return member && member->IsArray() ? static_cast<int>(member->Size()) : def;
}

float DictionaryHelper::getFloatValueFromArray(const rapidjson::Value& root, const char* key, int idx,
                                               float def) {
    const rapidjson::Value* item = element(root, key, idx);
    return item && item->IsNumber() ? static_cast<float>(item->GetDouble()) : def;
}

const char* DictionaryHelper::getStringValueFromArray(const rapidjson::Value& root, const char* key, int idx,
                                                      const char* def) {
    const rapidjson::Value* item = element(root, key, idx);
    return item && item->IsString() ? item->GetString() : def;
}

bool DictionaryHelper::hasMember(const rapidjson::Value& root, const char* key) const {
    // Unlike usableMember, this counts a member holding null as present, so a true result does not
    // mean that the getters find a value.
    return key && root.IsObject() && root.HasMember(key);
}

bool DictionaryHelper::checkIndexExist(const rapidjson::Value& value, int idx) const {
    return value.IsArray() && idx >= 0 && static_cast<rapidjson::SizeType>(idx) < value.Size();
}

} // namespace mosaic
