// The engine's small key/value settings store (bool, integer, float, double, string and byte data under
// UTF-8 keys), kept in a defaults file of our own under the writable folder, plus the one-time migration
// of the legacy "UserDefault.xml" that older versions wrote, key by key as keys are read.
#pragma once

#include <map>
#include <string>
#include <variant>

#include "base/Data.h"

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
} // namespace tinyxml2

namespace tessel {

class UserDefault {
public:
    /// The defaults file, in the writable folder.
    static constexpr const char* kStoreFileName = "UserDefaults.store";
    /// The legacy settings file, in the writable folder (this host's stand-in for the caches folder).
    static constexpr const char* kLegacyFileName = "UserDefault.xml";
    /// The largest defaults file read or written. Settings are a few kilobytes; a larger file is not
    /// ours and is kept aside unread, and a store grown past it is not written (the old file stays).
    static constexpr int64_t kMaxStoreBytes = 4LL * 1024 * 1024;

    /// The instance, made on first use: the file paths are computed and the defaults file is read then.
    /// A defaults file that cannot be read or parsed is logged, kept aside under a ".bad" name, and the
    /// store starts empty. Main thread only.
    static UserDefault* getInstance();

    /// Writes unsaved changes (as the platform's store would before the process ends), deletes the
    /// instance and clears the pointer.
    static void destroyInstance();

    /// The full path of the legacy file this instance migrates from.
    static const std::string& getXMLFilePath();

    /// The full path of the defaults file of this instance.
    const std::string& getStorePath() const { return _storePath; }

    // Getters: a value still in the legacy file is moved into the store (and flushed) first. A stored
    // number answers every number getter (converted as a number would be); a stored string or data
    // answers only its own getter; anything else, and an absent or null key, gives the default.
    virtual bool getBoolForKey(const char* key, bool defaultValue = false);
    virtual int getIntegerForKey(const char* key, int defaultValue = 0);
    virtual float getFloatForKey(const char* key, float defaultValue = 0.0f);
    virtual double getDoubleForKey(const char* key, double defaultValue = 0.0);
    virtual std::string getStringForKey(const char* key, const std::string& defaultValue = std::string());
    virtual Data getDataForKey(const char* key, const Data& defaultValue = Data::Null);

    // Setters: remove the key's legacy entry (so it cannot come back), then store the value. They do not
    // write the file: call flush when the value must reach storage. A null key is ignored.
    virtual void setBoolForKey(const char* key, bool value);
    virtual void setIntegerForKey(const char* key, int value);
    virtual void setFloatForKey(const char* key, float value);
    virtual void setDoubleForKey(const char* key, double value);
    virtual void setStringForKey(const char* key, const std::string& value);
    virtual void setDataForKey(const char* key, const Data& value);

    /// Writes the store when it changed: a temporary file, fsync, then a rename over the old file, so a
    /// crash leaves the old or the new file whole. A failure is logged and the changes stay pending.
    virtual void flush();

    /// Removes the key from the store, then flushes.
    virtual void deleteValueForKey(const char* key);

    virtual ~UserDefault();

    UserDefault(const UserDefault&) = delete;
    UserDefault& operator=(const UserDefault&) = delete;

private:
    using StoredValue = std::variant<bool, int, float, double, std::string, Data>;

    UserDefault();

    void loadStore();
    /// Moves an unreadable defaults file aside; false when it could not be moved.
    bool keepBadStoreAside(const char* reason);
    void storeValue(const char* key, StoredValue value);
    const StoredValue* findValue(const char* key) const;

    /// The legacy entry for the key, with its document in *outDocument (the caller deletes it); null when
    /// there is no key, no file or no such entry. Deletes a legacy file whose root has no entries.
    tinyxml2::XMLElement* getXMLNodeForKey(const char* key, tinyxml2::XMLDocument** outDocument);
    /// Deletes the entry from its document and saves the document; deletes the document in every case.
    void deleteNodeByKey(tinyxml2::XMLDocument* document, tinyxml2::XMLElement* node);
    /// The legacy entry's text, or null; an entry without text is removed and null returned. Either way
    /// *outDocument/*outNode are what the migration needs to finish (both null when there is nothing).
    const char* legacyTextForKey(const char* key, tinyxml2::XMLDocument** outDocument,
                                 tinyxml2::XMLElement** outNode);
    /// After a value has been migrated: flush, then remove the entry from the legacy file.
    void finishMigration(tinyxml2::XMLDocument* document, tinyxml2::XMLElement* node);
    void removeLegacyEntry(const char* key);

    static UserDefault* s_instance;
    static std::string s_legacyFilePath;

    std::string _storePath;
    std::map<std::string, StoredValue> _values;
    bool _dirty = false;
    // False when a bad defaults file could not be moved aside: it is then never overwritten.
    bool _storeWritable = true;
};

} // namespace tessel
