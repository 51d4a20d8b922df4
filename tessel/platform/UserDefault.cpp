/*
 * Keeps key-value settings in memory and saves them as one text file, while moving values over
 * from an older XML file as they are asked for. The constructor works out both paths and loads the
 * store. A getter looks in the legacy file first; a value found there is stored, flushed and
 * removed from the XML, and otherwise the stored value or the default answers. Setters drop the
 * legacy entry, change the map and mark it dirty, so nothing reaches the store file until flush()
 * runs, at the latest in the destructor. A store that cannot be read whole is renamed aside, and
 * the settings start empty.
 */
#include "platform/UserDefault.h"

#include <tinyxml2.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string_view>
#include <vector>

#include "base/Base64.h"
#include "base/Log.h"
#include "base/TextJoin.h"
#include "base/Utils.h"
#include "platform/FileUtils.h"

// The defaults file is text, one record a line:
//   tessel-user-defaults 1
//   <kind> <key> <value>        kind: b bool (0/1), i int, f float, d double, s string, x data (hex)
//   end <record count>
// Keys and strings escape bytes up to the blank, DEL and "%" as %XX, so a line always splits at its
// first two blanks. The trailing count tells a cut-off file from a whole one.

namespace tessel {

// Both are shared by the whole class. The path stays empty until the first instance is
// constructed.
UserDefault* UserDefault::s_instance = nullptr;
std::string UserDefault::s_legacyFilePath;

namespace {

// loadStore compares the first line with this text exactly, so changing it makes existing files
// count as unusable.
constexpr const char* kStoreHeader = "tessel-user-defaults 1";
constexpr const char* kHexDigits = "0123456789ABCDEF";

// "a b%" becomes "a%20b%25". Line feeds are escaped too, so one record can never spread over two
// lines.
void appendEscaped(std::string* out, const std::string& text) {
    for (const char c : text) {
        // As a signed char, a UTF-8 byte of 0x80 or more would be negative, pass the test below
        // and index kHexDigits out of range.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F || byte == '%') {
            out->push_back('%');
            out->push_back(kHexDigits[byte >> 4]);
            out->push_back(kHexDigits[byte & 0x0F]);
        } else {
            out->push_back(c);
        }
    }
}

// Takes lower-case digits as well, although flush() writes upper-case ones. -1 marks any other
// character.
int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// Reverses appendEscaped. On false, `out` holds the part decoded so far, so callers must drop it.
bool unescape(std::string_view text, std::string* out) {
    out->clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out->push_back(text[i]);
            continue;
        }
        // Both digits must be there: "%41" passes at i = 0 because 2 < 3, while "%4" is refused.
        if (i + 2 >= text.size()) {
            return false;
        }
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0) {
            return false;
        }
        out->push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return true;
}

// to_chars ignores the locale and writes the shortest text that reads back as the same number:
// 0.1f becomes "0.1". 64 characters hold any number type used here.
template <typename T> void appendNumber(std::string* out, T value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    out->append(buffer, result.ptr);
}

// The whole field has to be the number. "12x" leaves a rest and an empty field gives an error;
// both are refused, as is a value out of T's range.
template <typename T> bool parseNumber(std::string_view text, T* out) {
    const auto result = std::from_chars(text.data(), text.data() + text.size(), *out);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// Float to int as a number's intValue would, without the undefined behaviour of an out-of-range cast.
int clampToInt(double value) {
    // NaN needs its own case, since it fails both comparisons below and would reach the cast. In
    // range, the cast drops the fraction: 2.9 gives 2 and -2.9 gives -2.
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= 2147483647.0) {
        return std::numeric_limits<int>::max();
    }
    if (value <= -2147483648.0) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

// Lenient, unlike parseNumber: "12abc" gives 12 and "abc" gives 0. strtoll stops at the limits of
// long long and the result is then held to those of int, so "99999999999" gives 2147483647.
int parseLegacyInt(const char* text) {
    const long long value = std::strtoll(text, nullptr, 10);
    return value > std::numeric_limits<int>::max()   ? std::numeric_limits<int>::max()
           : value < std::numeric_limits<int>::min() ? std::numeric_limits<int>::min()
                                                     : static_cast<int>(value);
}

// The number a stored value stands for, when it is one.
bool numberOf(const std::variant<bool, int, float, double, std::string, Data>& value, double* out) {
    // Lets the numeric getters read each other's types. Strings and data give false and leave
    // `out` alone, so those getters return their default.
    if (const bool* b = std::get_if<bool>(&value)) {
        *out = *b ? 1.0 : 0.0;
    } else if (const int* i = std::get_if<int>(&value)) {
        *out = *i;
    } else if (const float* f = std::get_if<float>(&value)) {
        *out = *f;
    } else if (const double* d = std::get_if<double>(&value)) {
        *out = *d;
    } else {
        return false;
    }
    return true;
}

} // namespace

// --- Instance --------------------------------------------------------------------------------------------

UserDefault* UserDefault::getInstance() {
    // Created, and the store loaded, on first use. Null when memory is exhausted.
    if (s_instance == nullptr) {
        s_instance = new (std::nothrow) UserDefault();
    }
    return s_instance;
}

// The destructor flushes, so pending changes are written here. A later getInstance() builds a new
// instance from the files.
void UserDefault::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

const std::string& UserDefault::getXMLFilePath() {
    return s_legacyFilePath;
}

UserDefault::UserDefault() {
    // Without file utilities the folder is empty, and both paths are bare file names.
    FileUtils* files = FileUtils::getInstance();
    const std::string folder = files != nullptr ? files->getWritablePath() : std::string();
    s_legacyFilePath = folder + kLegacyFileName;
    _storePath = folder + kStoreFileName;
    loadStore();
}

// flush() needs FileUtils, so the instance has to be destroyed while that is still available;
// otherwise the pending changes are not written.
UserDefault::~UserDefault() {
    flush();
}

// --- The defaults file -----------------------------------------------------------------------------------

void UserDefault::loadStore() {
    // No store file is the normal first start, not an error: the settings are simply empty.
    FileUtils* files = FileUtils::getInstance();
    if (files == nullptr || !files->isFileExist(_storePath)) {
        return;
    }
    // The size is checked before the file is read, so an oversized one is never loaded into
    // memory. flush() keeps to the same limit.
    const int64_t storeBytes = files->getFileSize(_storePath);
    if (storeBytes > kMaxStoreBytes) {
        const std::string reason =
            tessel::joinText("it is ", storeBytes, " bytes, above the limit of ", kMaxStoreBytes);
        keepBadStoreAside(reason.c_str());
        return;
    }
    const Data data = files->getDataFromFile(_storePath);
    if (data.isNull()) {
        keepBadStoreAside("it cannot be read or is empty");
        return;
    }
    const std::string_view text(reinterpret_cast<const char*>(data.getBytes()),
                                static_cast<size_t>(data.getSize()));

    // Records gather in a local map that replaces _values only after the whole file has passed, so
    // a damaged file never leaves half of its settings behind.
    std::map<std::string, StoredValue> values;
    size_t lineNumber = 0;
    size_t position = 0;
    bool sawEnd = false;
    const char* problem = nullptr;
    while (position < text.size() && problem == nullptr) {
        const size_t lineEnd = text.find('\n', position);
        // flush() ends every line with a line feed, so a last line without one means the file was
        // cut.
        if (lineEnd == std::string_view::npos) {
            problem = "its last line is cut off";
            break;
        }
        const std::string_view line = text.substr(position, lineEnd - position);
        position = lineEnd + 1;
        ++lineNumber;
        if (sawEnd) {
            problem = "there is text after its end line";
            break;
        }
        if (lineNumber == 1) {
            if (line != kStoreHeader) {
                problem = "its header is not 'tessel-user-defaults 1'";
            }
            continue;
        }
        // Cannot be mistaken for a record, whose first blank comes right after the one-letter
        // kind. The count is compared with the number of distinct keys, so a key that appears
        // twice makes the file unusable. An empty store reads "end 0".
        if (line.substr(0, 4) == "end ") {
            size_t count = 0;
            if (!parseNumber(line.substr(4), &count) || count != values.size()) {
                problem = "its record count does not match";
            }
            sawEnd = true;
            continue;
        }
        // In "s user%20name a%25b" the blanks are at 1 and 13, so the key is the 11 characters
        // from 2 and the value starts at 14. A string that is empty still has its second blank,
        // and its field is simply empty.
        const size_t firstBlank = line.find(' ');
        const size_t secondBlank =
            firstBlank == std::string_view::npos ? firstBlank : line.find(' ', firstBlank + 1);
        if (secondBlank == std::string_view::npos || firstBlank != 1) {
            problem = "a record is malformed";
            break;
        }
        std::string key;
        if (!unescape(line.substr(2, secondBlank - 2), &key)) {
            problem = "a key is malformed";
            break;
        }
        const std::string_view field = line.substr(secondBlank + 1);
        StoredValue value;
        bool ok = false;
        switch (line[0]) {
        case 'b':
            // The comparison yields a bool, which picks the bool alternative of the variant; `ok`
            // has already refused anything but 0 and 1.
            ok = field == "0" || field == "1";
            value = field == "1";
            break;
        case 'i': {
            int number = 0;
            ok = parseNumber(field, &number);
            value = number;
            break;
        }
        case 'f': {
            float number = 0;
            ok = parseNumber(field, &number);
            value = number;
            break;
        }
        case 'd': {
            double number = 0;
            ok = parseNumber(field, &number);
            value = number;
            break;
        }
        case 's': {
            std::string string;
            ok = unescape(field, &string);
            value = std::move(string);
            break;
        }
        case 'x': {
            // Two digits make a byte, so an odd length is refused. This also keeps field[i + 1] in
            // range.
            ok = field.size() % 2 == 0;
            std::vector<unsigned char> bytes;
            for (size_t i = 0; ok && i < field.size(); i += 2) {
                const int high = hexValue(field[i]);
                const int low = hexValue(field[i + 1]);
                ok = high >= 0 && low >= 0;
                bytes.push_back(static_cast<unsigned char>(high * 16 + low));
            }
            Data bytesData;
            bytesData.copy(bytes.data(), static_cast<int64_t>(bytes.size()));
            value = std::move(bytesData);
            break;
        }
        // An unknown kind leaves `ok` false and makes the whole file unusable.
        default:
            break;
        }
        if (!ok) {
            problem = "a value is malformed";
            break;
        }
        values[key] = std::move(value);
    }
    // Catches a file cut exactly between two lines, where every line that remains is well formed.
    if (problem == nullptr && !sawEnd) {
        problem = "its end line is missing";
    }
    if (problem != nullptr) {
        const std::string reason = std::string(problem) + " at line " + std::to_string(lineNumber);
        keepBadStoreAside(reason.c_str());
        return;
    }
    _values = std::move(values);
}

// Moves the unusable store out of the way so that the next flush() does not overwrite it. True
// when it was moved. Callers have already checked that the file utilities exist.
bool UserDefault::keepBadStoreAside(const char* reason) {
    FileUtils* files = FileUtils::getInstance();
    // Tries ".bad", then ".bad.1" up to ".bad.99", and takes the first free name so that earlier
    // copies are kept. A failed rename ends the search at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string aside = _storePath + ".bad";
        if (attempt > 0) {
            aside += '.';
            aside += std::to_string(attempt);
        }
        if (files->isFileExist(aside)) {
            continue;
        }
        if (files->renameFile(_storePath, aside)) {
            log("userdefault: defaults file '%s' is unusable (%s); kept as '%s', starting empty",
                _storePath.c_str(), reason, aside.c_str());
            return true;
        }
        break;
    }
    log("userdefault: defaults file '%s' is unusable (%s) and cannot be moved aside; starting empty and "
        "leaving "
        "it untouched",
        _storePath.c_str(), reason);
    // From here on flush() refuses to write, because the damaged file still sits at the store
    // path. Nothing below sets this back, so changes live only in memory.
    _storeWritable = false;
    return false;
}

void UserDefault::flush() {
    // Without changes the file is not touched, which makes repeated calls cheap.
    if (!_dirty) {
        return;
    }
    if (!_storeWritable) {
        log("userdefault: not writing '%s': it holds a damaged defaults file that could not be moved aside",
            _storePath.c_str());
        return;
    }
    std::string text = kStoreHeader;
    text += '\n';
    for (const auto& [key, value] : _values) {
        std::string field;
        // Already right for strings, so their branch below sets only the field.
        char kind = 's';
        if (const bool* b = std::get_if<bool>(&value)) {
            kind = 'b';
            field.push_back(*b ? '1' : '0');
        } else if (const int* i = std::get_if<int>(&value)) {
            kind = 'i';
            appendNumber(&field, *i);
        } else if (const float* f = std::get_if<float>(&value)) {
            kind = 'f';
            appendNumber(&field, *f);
        } else if (const double* d = std::get_if<double>(&value)) {
            kind = 'd';
            appendNumber(&field, *d);
        } else if (const std::string* s = std::get_if<std::string>(&value)) {
            appendEscaped(&field, *s);
        } else {
            // Data is the one alternative left. Each byte becomes two hex digits, the high half
            // first: 0x0A is written as "0A".
            kind = 'x';
            const Data& bytes = std::get<Data>(value);
            for (int64_t n = 0; n < bytes.getSize(); ++n) {
                field.push_back(kHexDigits[bytes.getBytes()[n] >> 4]);
                field.push_back(kHexDigits[bytes.getBytes()[n] & 0x0F]);
            }
        }
        text += kind;
        text += ' ';
        appendEscaped(&text, key);
        text += ' ';
        text += field;
        text += '\n';
    }
    // The count goes last, so a file that lost its tail cannot pass loadStore.
    text += "end ";
    appendNumber(&text, _values.size());
    text += '\n';
    // loadStore would set a larger file aside as unusable, so the previous one is left in place
    // instead.
    if (static_cast<int64_t>(text.size()) > kMaxStoreBytes) {
        log("userdefault: not writing '%s': the defaults are %zu bytes, above the limit of %lld; the "
            "changes stay pending",
            _storePath.c_str(), text.size(), static_cast<long long>(kMaxStoreBytes));
        return;
    }
    FileUtils* files = FileUtils::getInstance();
    // writeStringToFile writes a temporary file, fsyncs it and renames it over the old one.
    if (files != nullptr && files->writeStringToFile(text, _storePath)) {
        // Cleared only after a successful write; after a failure the next flush() tries again with
        // the whole map.
        _dirty = false;
    } else {
        log("userdefault: could not write '%s'; the changes stay pending", _storePath.c_str());
    }
}

// Replaces a value of any earlier type under the key. It changes memory only, and the key must not
// be null.
void UserDefault::storeValue(const char* key, StoredValue value) {
    _values[key] = std::move(value);
    _dirty = true;
}

// Null for a null or unknown key. The pointer leads into the map, so it is good only until that
// entry is changed or erased.
const UserDefault::StoredValue* UserDefault::findValue(const char* key) const {
    if (key == nullptr) {
        return nullptr;
    }
    const auto found = _values.find(key);
    return found == _values.end() ? nullptr : &found->second;
}

// Only a key that was really there marks the store dirty. The flush runs either way and so also
// writes changes pending from earlier setters.
void UserDefault::deleteValueForKey(const char* key) {
    if (key != nullptr && _values.erase(key) > 0) {
        _dirty = true;
    }
    flush();
}

// --- The legacy file -------------------------------------------------------------------------------------

tinyxml2::XMLElement* UserDefault::getXMLNodeForKey(const char* key, tinyxml2::XMLDocument** outDocument) {
    *outDocument = nullptr;
    // While the legacy file exists, every lookup that gets past this test reads and parses it
    // anew.
    FileUtils* files = FileUtils::getInstance();
    if (key == nullptr || files == nullptr || !files->isFileExist(s_legacyFilePath)) {
        return nullptr;
    }
    // Entities are resolved and whitespace inside values is kept. On a match the document passes
    // to the caller, who must free it; the other exits delete it here.
    auto* document = new tinyxml2::XMLDocument(true, tinyxml2::PRESERVE_WHITESPACE);
    const std::string text = files->getStringFromFile(s_legacyFilePath);
    if (text.empty()) {
        log("userdefault: can not read xml file '%s'", s_legacyFilePath.c_str());
        delete document;
        return nullptr;
    }
    // The result needs no check: tinyxml2 empties the document on a parse error, so the root is
    // null below.
    document->Parse(text.c_str(), text.size());
    tinyxml2::XMLElement* root = document->RootElement();
    if (root == nullptr) {
        log("userdefault: read root node error in '%s'", s_legacyFilePath.c_str());
        delete document;
        return nullptr;
    }
    tinyxml2::XMLElement* entry = root->FirstChildElement();
    if (entry == nullptr) {
        // Every entry has been migrated: the file has done its job.
        std::remove(s_legacyFilePath.c_str());
        delete document;
        return nullptr;
    }
    // The element's name is the key. With duplicates the first one wins, and a later call finds
    // the next once the first has been removed.
    for (; entry != nullptr; entry = entry->NextSiblingElement()) {
        if (std::strcmp(entry->Name(), key) == 0) {
            *outDocument = document;
            return entry;
        }
    }
    delete document;
    return nullptr;
}

// Takes over the document and frees it in every case; two null pointers are fine and do nothing.
// The node and any text taken from it are invalid afterwards.
void UserDefault::deleteNodeByKey(tinyxml2::XMLDocument* document, tinyxml2::XMLElement* node) {
    if (document != nullptr && node != nullptr) {
        node->Parent()->DeleteChild(node);
        tinyxml2::XMLPrinter printer(nullptr, false);
        document->Print(&printer);
        // Atomic, so a crash while rewriting cannot lose the entries not migrated yet.
        FileUtils* files = FileUtils::getInstance();
        // CStrSize() counts the terminating zero, which must not end up in the file.
        if (files == nullptr || !files->writeStringToFile(std::string(printer.CStr(), printer.CStrSize() - 1),
                                                          s_legacyFilePath)) {
            log("userdefault: could not rewrite '%s'", s_legacyFilePath.c_str());
        }
    }
    delete document;
}

const char* UserDefault::legacyTextForKey(const char* key, tinyxml2::XMLDocument** outDocument,
                                          tinyxml2::XMLElement** outNode) {
    *outNode = getXMLNodeForKey(key, outDocument);
    // On a miss getXMLNodeForKey has freed the document and left outDocument null, so the caller
    // has nothing to clean up.
    if (*outNode == nullptr) {
        return nullptr;
    }
    const tinyxml2::XMLNode* first = (*outNode)->FirstChild();
    // An empty element carries no value. It is dropped from the legacy file, and the outputs are
    // cleared because the document they pointed to is gone; the getter then asks the store.
    if (first == nullptr) {
        deleteNodeByKey(*outDocument, *outNode);
        *outDocument = nullptr;
        *outNode = nullptr;
        return nullptr;
    }
    // The text belongs to the document, so a getter has to convert or copy it before
    // finishMigration frees that.
    return first->Value();
}

void UserDefault::finishMigration(tinyxml2::XMLDocument* document, tinyxml2::XMLElement* node) {
    // The value reaches the defaults file before it leaves the legacy one, so a crash in between keeps it.
    flush();
    deleteNodeByKey(document, node);
}

// Without a matching entry both pointers are null and deleteNodeByKey does nothing.
void UserDefault::removeLegacyEntry(const char* key) {
    tinyxml2::XMLDocument* document = nullptr;
    tinyxml2::XMLElement* node = getXMLNodeForKey(key, &document);
    deleteNodeByKey(document, node);
}

// --- Getters ---------------------------------------------------------------------------------------------

bool UserDefault::getBoolForKey(const char* key, bool defaultValue) {
    tinyxml2::XMLDocument* document = nullptr;
    tinyxml2::XMLElement* node = nullptr;
    if (const char* text = legacyTextForKey(key, &document, &node)) {
        // Only the exact text "true" counts as true; "1" or "True" gives false.
        const bool value = std::strcmp(text, "true") == 0;
        storeValue(key, value);
        finishMigration(document, node);
        return value;
    }
    double number = 0;
    const StoredValue* stored = findValue(key);
    // Any stored number but zero is true, so 0.5 is too. A null key also ends here with the
    // default, since both lookups answer null for it.
    return stored != nullptr && numberOf(*stored, &number) ? number != 0.0 : defaultValue;
}

int UserDefault::getIntegerForKey(const char* key, int defaultValue) {
    tinyxml2::XMLDocument* document = nullptr;
    tinyxml2::XMLElement* node = nullptr;
    if (const char* text = legacyTextForKey(key, &document, &node)) {
        const int value = parseLegacyInt(text);
        storeValue(key, value);
        finishMigration(document, node);
        return value;
    }
    double number = 0;
    const StoredValue* stored = findValue(key);
    // A stored double of 2.9 reads as 2 and one of 1e10 as 2147483647; a string that looks like a
    // number is not converted.
    return stored != nullptr && numberOf(*stored, &number) ? clampToInt(number) : defaultValue;
}

float UserDefault::getFloatForKey(const char* key, float defaultValue) {
    tinyxml2::XMLDocument* document = nullptr;
    tinyxml2::XMLElement* node = nullptr;
    if (const char* text = legacyTextForKey(key, &document, &node)) {
        // Stored as a float, so flush() writes it as kind f.
        const auto value = static_cast<float>(truncatedAtof(text));
        storeValue(key, value);
        finishMigration(document, node);
        return value;
    }
    double number = 0;
    const StoredValue* stored = findValue(key);
    // A stored double is narrowed, so digits beyond float precision are lost in the result but
    // stay in the store.
    return stored != nullptr && numberOf(*stored, &number) ? static_cast<float>(number) : defaultValue;
}

double UserDefault::getDoubleForKey(const char* key, double defaultValue) {
    tinyxml2::XMLDocument* document = nullptr;
    tinyxml2::XMLElement* node = nullptr;
    if (const char* text = legacyTextForKey(key, &document, &node)) {
        const double value = truncatedAtof(text);
        storeValue(key, value);
        finishMigration(document, node);
        return value;
    }
    double number = 0;
    const StoredValue* stored = findValue(key);
    // Bools, ints and floats widen to double without loss.
    return stored != nullptr && numberOf(*stored, &number) ? number : defaultValue;
}

std::string UserDefault::getStringForKey(const char* key, const std::string& defaultValue) {
    tinyxml2::XMLDocument* document = nullptr;
    tinyxml2::XMLElement* node = nullptr;
    if (const char* text = legacyTextForKey(key, &document, &node)) {
        // A copy, because finishMigration frees the document that holds the text.
        std::string value = text;
        storeValue(key, value);
        finishMigration(document, node);
        return value;
    }
    const StoredValue* stored = findValue(key);
    // Only a stored string answers. A number under the same key is not turned into text and gives
    // the default.
    const std::string* string = stored != nullptr ? std::get_if<std::string>(stored) : nullptr;
    return string != nullptr ? *string : defaultValue;
}

Data UserDefault::getDataForKey(const char* key, const Data& defaultValue) {
    tinyxml2::XMLDocument* document = nullptr;
    tinyxml2::XMLElement* node = nullptr;
    if (const char* text = legacyTextForKey(key, &document, &node)) {
        unsigned char* bytes = nullptr;
        const int size = base64DecodeAlloc(reinterpret_cast<const unsigned char*>(text),
                                           static_cast<unsigned int>(std::strlen(text)), &bytes);
        // A decoded size of 0 counts as a failure as well. On success the buffer is handed to
        // `value` and is not freed here.
        if (size > 0 && bytes != nullptr) {
            Data value;
            value.fastSet(bytes, size);
            storeValue(key, value);
            finishMigration(document, node);
            return value;
        }
        std::free(bytes);
        // Not base64: the entry stays in the legacy file, the store answers.
        log("userdefault: legacy value of '%s' is not base64; left in '%s'", key, s_legacyFilePath.c_str());
        // finishMigration was not called on this path, so the document is still this method's to
        // free.
        delete document;
    }
    const StoredValue* stored = findValue(key);
    // No conversion here either: a string stored under the key gives the default.
    const Data* bytes = stored != nullptr ? std::get_if<Data>(stored) : nullptr;
    return bytes != nullptr ? *bytes : defaultValue;
}

// --- Setters ---------------------------------------------------------------------------------------------

void UserDefault::setBoolForKey(const char* key, bool value) {
    if (key != nullptr) {
        // Getters ask the legacy file first, so an entry left there would hide the new value and
        // then overwrite it. The same holds for the other setters.
        removeLegacyEntry(key);
        storeValue(key, value);
    }
}

void UserDefault::setIntegerForKey(const char* key, int value) {
    // A null key is ignored without a log line.
    if (key != nullptr) {
        removeLegacyEntry(key);
        storeValue(key, value);
    }
}

void UserDefault::setFloatForKey(const char* key, float value) {
    if (key != nullptr) {
        removeLegacyEntry(key);
        storeValue(key, value);
    }
}

void UserDefault::setDoubleForKey(const char* key, double value) {
    if (key != nullptr) {
        // The type given here decides the kind in the file, and replaces that of an earlier value
        // under the key.
        removeLegacyEntry(key);
        storeValue(key, value);
    }
}

void UserDefault::setStringForKey(const char* key, const std::string& value) {
    if (key != nullptr) {
        removeLegacyEntry(key);
        // The string is stored raw; escaping happens only when flush() writes it.
        storeValue(key, value);
    }
}

void UserDefault::setDataForKey(const char* key, const Data& value) {
    if (key != nullptr) {
        removeLegacyEntry(key);
        // Held as bytes in memory and turned into hex by flush(), so it takes twice its size in
        // the file and counts as such against the limit.
        storeValue(key, value);
    }
}

} // namespace tessel
