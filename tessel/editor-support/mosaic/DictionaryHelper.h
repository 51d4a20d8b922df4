// Getters over rapidjson values with defaults, for the readers of JSON layouts. Every getter checks the
// value's type and any index first: a layout holding a text where a number belongs reads as the default.
#pragma once

#include <rapidjson/document.h>

namespace mosaic {

class DictionaryHelper {
public:
    /// The stateless singleton, made on first use.
    static DictionaryHelper* getInstance();

    /// The member (a null value when root is not an object or lacks it).
    const rapidjson::Value& getSubDictionary(const rapidjson::Value& root, const char* key);
    /// Element idx of the array member; a null value when there is no such element.
    const rapidjson::Value& getSubDictionaryFromArray(const rapidjson::Value& root, const char* key, int idx);
    const rapidjson::Value& getSubDictionaryFromArrayAt(const rapidjson::Value& root, const char* key,
                                                        int idx) {
        return getSubDictionaryFromArray(root, key, idx);
    }
    /// Element idx of an array value; a null value when there is no such element.
    const rapidjson::Value& getSubDictionaryAt(const rapidjson::Value& array, int idx);

    /// The member as a 32-bit integer (an integral double is truncated) when it is a number; else def.
    int getIntValue(const rapidjson::Value& root, const char* key, int def = 0);
    /// The member's number as float when it is a number; else def.
    float getFloatValue(const rapidjson::Value& root, const char* key, float def = 0.0f);
    /// True exactly when the member is the JSON value true; def when it is absent or null.
    bool getBooleanValue(const rapidjson::Value& root, const char* key, bool def = false);
    /// The member's characters when it is a string; else def (which may be null).
    const char* getStringValue(const rapidjson::Value& root, const char* key, const char* def = nullptr);
    /// The element count of the array member; else def.
    int getArrayCount(const rapidjson::Value& root, const char* key, int def = 0);
    /// Element idx of the array member as float when it is a number; else def.
    float getFloatValueFromArray(const rapidjson::Value& root, const char* key, int idx, float def = 0.0f);
    /// Element idx of the array member when it is a string; else def.
    const char* getStringValueFromArray(const rapidjson::Value& root, const char* key, int idx,
                                        const char* def = nullptr);

    bool isNotNull(const rapidjson::Value& value) const { return !value.IsNull(); }
    /// The value is an object that has the member.
    bool hasMember(const rapidjson::Value& root, const char* key) const;
    /// The value is an array and idx is not negative and below its size.
    bool checkIndexExist(const rapidjson::Value& value, int idx) const;

private:
    DictionaryHelper() = default;
    // The member when usable (root an object, member present and not null); else null.
    static const rapidjson::Value* usableMember(const rapidjson::Value& root, const char* key);
    static const rapidjson::Value* element(const rapidjson::Value& root, const char* key, int idx);
};

} // namespace mosaic
