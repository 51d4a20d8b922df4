/*
 * Reads bitmap font descriptions, in text or binary form, into character definitions, kerning
 * pairs, padding, line height and a page image path, and caches them by file name. loadConfigFile
 * asks the cache first; on a miss, create reads the file and parseConfigData picks the parser from
 * the leading bytes. Both parsers store through addCharDefinition, addKerning and setImageName, so
 * the 16-bit id limit and the page name checks apply to either form. A failed parse makes create
 * return null, and nothing is cached for it.
 */
#include "2d/BMFontConfiguration.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>

#include "base/Data.h"
#include "base/Log.h"
#include "platform/FileUtils.h"

namespace tessel {

namespace {

// Holds one reference per entry.
std::map<std::string, BMFontConfiguration*>*& configurations() {
    // The pointer itself is handed out by reference, so loadConfigFile can make the map on first
    // use and purgeCache can set it back to null.
    static std::map<std::string, BMFontConfiguration*>* s_configurations = nullptr;
    return s_configurations;
}

// Finds `key` in the line from *pos and reads the number after it; *pos moves past the number, so the
// keys of one line must come in order. False when the key or its number is missing.
bool readLong(const std::string& line, const char* key, size_t* pos, long* out) {
    const size_t found = line.find(key, *pos);
    if (found == std::string::npos) {
        return false;
    }
    const char* start = line.c_str() + found + std::strlen(key);
    char* end = nullptr;
    // strtol reports overflow through errno and leaves errno alone on success, so an old ERANGE
    // would make a good number look bad.
    errno = 0;
    const long value = std::strtol(start, &end, 10);
    // end equals start when no digits follow the key. On failure neither *pos nor *out has
    // changed.
    if (end == start || errno == ERANGE) {
        return false;
    }
    *out = value;
    *pos = size_t(end - line.c_str());
    return true;
}

// The decimal counterpart of readLong, with the same rule that *pos and *out change only on
// success.
bool readFloat(const std::string& line, const char* key, size_t* pos, float* out) {
    const size_t found = line.find(key, *pos);
    if (found == std::string::npos) {
        return false;
    }
    const char* start = line.c_str() + found + std::strlen(key);
    char* end = nullptr;
    const float value = std::strtof(start, &end);
    if (end == start) {
        return false;
    }
    *out = value;
    *pos = size_t(end - line.c_str());
    return true;
}

// Clamps instead of cutting off the high bits: 40000 becomes 32767, where a plain cast would give
// a negative offset.
int16_t toInt16(long value) {
    return int16_t(std::clamp<long>(value, INT16_MIN, INT16_MAX));
}

// Low byte first, whatever the byte order of the machine: the bytes 0x2C, 0x01 give 0x012C, which
// is 300. Reading single bytes also puts no alignment demand on p.
uint16_t readU16(const unsigned char* p) {
    return uint16_t(p[0] | (p[1] << 8));
}

uint32_t readU32(const unsigned char* p) {
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Code units are 16 bits: a wider id would land on another character.
constexpr uint32_t kMaxCharID = 0xFFFF;

} // namespace

// --- Cache -----------------------------------------------------------------------------------------

BMFontConfiguration* BMFontConfiguration::loadConfigFile(const std::string& fntFile) {
    auto*& cache = configurations();
    if (cache != nullptr) {
        const auto found = cache->find(fntFile);
        if (found != cache->end()) {
            return found->second;
        }
    }
    BMFontConfiguration* configuration = create(fntFile);
    // Failures are not remembered, so the next call for the same name reads the file again.
    if (configuration == nullptr) {
        return nullptr;
    }
    if (cache == nullptr) {
        cache = new std::map<std::string, BMFontConfiguration*>();
    }
    // create returned an autoreleased object; this reference is the cache's own and keeps it alive
    // until purgeCache. Callers get no reference of their own.
    configuration->retain();
    (*cache)[fntFile] = configuration;
    return configuration;
}

BMFontConfiguration* BMFontConfiguration::create(const std::string& fntFile) {
    auto* configuration = new (std::nothrow) BMFontConfiguration();
    if (configuration == nullptr) {
        return nullptr;
    }
    if (!configuration->parseConfigFile(fntFile)) {
        delete configuration;
        return nullptr;
    }
    configuration->autorelease();
    return configuration;
}

void BMFontConfiguration::purgeCache() {
    auto*& cache = configurations();
    if (cache == nullptr) {
        return;
    }
    for (auto& entry : *cache) {
        // Drops just the cache's reference, so a configuration retained elsewhere lives on. A
        // later load of its file makes a new object.
        entry.second->release();
    }
    delete cache;
    cache = nullptr;
}

size_t BMFontConfiguration::getCacheCount() {
    const auto* cache = configurations();
    return cache != nullptr ? cache->size() : 0;
}

BMFontConfiguration::~BMFontConfiguration() {
    clear();
}

void BMFontConfiguration::clear() {
    _fontDefs.clear();
    _defIndex.clear();
    _kerning.clear();
    _atlasName.clear();
    delete _characterSet;
    _characterSet = nullptr;
}

const BMFontCharDef* BMFontConfiguration::findCharDefinition(uint32_t id) const {
    const auto found = _defIndex.find(id);
    // The pointer leads into _fontDefs, so it must not be used after the configuration is
    // destroyed or parsed again.
    return found != _defIndex.end() ? &_fontDefs[found->second] : nullptr;
}

int BMFontConfiguration::getKerningAmount(uint32_t first, uint32_t second) const {
    // The pair is packed into one key, first id in the upper 16 bits and second in the lower: 65
    // and 86 give 0x00410056. addKerning builds the same key. A pair without an entry has no
    // adjustment, hence 0.
    const auto found = _kerning.find((first << 16) | (second & 0xFFFF));
    return found != _kerning.end() ? found->second : 0;
}

// --- Reading ---------------------------------------------------------------------------------------

bool BMFontConfiguration::parseConfigFile(const std::string& fntFile) {
    const Data data = FileUtils::getInstance()->getDataFromFile(fntFile);
    if (data.isNull()) {
        log("bmfont: '%s' cannot be read", fntFile.c_str());
        return false;
    }
    return parseConfigData(data.getBytes(), size_t(data.getSize()), fntFile);
}

bool BMFontConfiguration::parseConfigData(const unsigned char* bytes, size_t size,
                                          const std::string& fntFile) {
    clear();
    if (bytes == nullptr || size == 0) {
        log("bmfont: '%s' is empty", fntFile.c_str());
        return false;
    }
    // addCharDefinition inserts into this set without a null check, so it must exist before either
    // parser runs.
    _characterSet = new (std::nothrow) std::set<uint32_t>();
    if (_characterSet == nullptr) {
        return false;
    }
    // The size test comes first so that memcmp stays inside the data. Data that does not begin
    // with these three letters is taken as text.
    const bool parsed = size >= 3 && std::memcmp(bytes, "BMF", 3) == 0
                            ? parseBinary(bytes, size, fntFile)
                            : parseText(reinterpret_cast<const char*>(bytes), size, fntFile);
    // A binary description may fail after some blocks were stored, so the definitions and pairs
    // read so far are dropped.
    if (!parsed) {
        clear();
    }
    return parsed;
}

void BMFontConfiguration::addCharDefinition(const BMFontCharDef& definition) {
    if (definition.charID > kMaxCharID) {
        log("bmfont: character id %u is beyond 16 bits; it is ignored", definition.charID);
        return;
    }
    // The size before push_back is the position the new definition will have. With a repeated id
    // both definitions stay in _fontDefs, but the lookup finds the later one.
    _defIndex[definition.charID] = _fontDefs.size();
    _fontDefs.push_back(definition);
    _characterSet->insert(definition.charID);
}

void BMFontConfiguration::addKerning(uint32_t first, uint32_t second, int amount) {
    if (first > kMaxCharID || second > kMaxCharID) {
        log("bmfont: kerning pair %u, %u is beyond 16 bits; it is ignored", first, second);
        return;
    }
    // Ids up to 16 bits keep the two halves of the key apart. A repeated pair takes the later
    // amount.
    _kerning[(first << 16) | second] = amount;
}

void BMFontConfiguration::setImageName(const std::string& name, const std::string& fntFile) {
    // A refused name leaves _atlasName as it was and does not fail the parse. Of several accepted
    // names, the last one stays.
    if (name.size() > kMaxPageNameLength) {
        log("bmfont: a page name of %zu characters in '%s' is refused", name.size(), fntFile.c_str());
        return;
    }
    // Page images lie beside the description or below it, never above it.
    std::string normalized;
    if (name.empty() || !FileUtils::normalizeRelativePath(name, &normalized) ||
        FileUtils::getInstance()->isAbsolutePath(name)) {
        log("bmfont: page image '%s' of '%s' is refused", name.c_str(), fntFile.c_str());
        return;
    }
    _atlasName = FileUtils::getInstance()->fullPathFromRelativeFile(name, fntFile);
}

bool BMFontConfiguration::parseText(const char* text, size_t size, const std::string& fntFile) {
    // Reading the first byte is allowed because parseConfigData has already turned away empty
    // data.
    if (text[0] == '\0') {
        log("bmfont: '%s' starts with a zero byte", fntFile.c_str());
        return false;
    }
    bool toldLongLine = false;
    size_t start = 0;
    while (start < size) {
        const void* feed = std::memchr(text + start, '\n', size - start);
        if (feed == nullptr) {
            break; // only lines ended by a line feed count
        }
        const size_t end = size_t(static_cast<const char*>(feed) - text);
        const size_t length = end - start;
        if (length > kMaxLineLength) {
            if (!toldLongLine) {
                toldLongLine = true;
                log("bmfont: '%s' has a line of %zu characters; lines over %zu are skipped", fntFile.c_str(),
                    length, kMaxLineLength);
            }
        } else {
            // Up to a zero byte, as a C string would end.
            const std::string line(text + start, strnlen(text + start, length));
            // rfind with position 0 tests the start of the line without searching further. The
            // order matters near the end: "chars count=95" also starts with "char", so without the
            // earlier "chars c" branch it would be added as a character with default values. Lines
            // with other beginnings are passed over.
            if (line.rfind("info face", 0) == 0) {
                parseInfoArguments(line);
            } else if (line.rfind("common lineHeight", 0) == 0) {
                parseCommonArguments(line);
            } else if (line.rfind("page id", 0) == 0) {
                parseImageFileName(line, fntFile);
            } else if (line.rfind("chars c", 0) == 0) {
                // The character count: the definitions themselves say it.
            } else if (line.rfind("char", 0) == 0) {
                parseCharacterDefinition(line);
            } else if (line.rfind("kerning first", 0) == 0) {
                parseKerningEntry(line);
            }
        }
        start = end + 1;
    }
    return true;
}

void BMFontConfiguration::parseInfoArguments(const std::string& line) {
    const size_t found = line.find("padding=");
    if (found == std::string::npos) {
        return;
    }
    int top = 0, right = 0, bottom = 0, left = 0;
    // The text lists top, right, bottom, left, while the struct is filled left first:
    // "padding=1,2,3,4" is stored as {4, 1, 2, 3}. The 8 skips "padding=" itself, and with fewer
    // than four numbers the padding stays unchanged.
    if (std::sscanf(line.c_str() + found + 8, "%d,%d,%d,%d", &top, &right, &bottom, &left) == 4) {
        _padding = BMFontPadding{left, top, right, bottom};
    }
}

void BMFontConfiguration::parseCommonArguments(const std::string& line) {
    size_t pos = 0;
    long value = 0;
    if (readLong(line, "lineHeight=", &pos, &value)) {
        _commonHeight = int(std::clamp<long>(value, INT_MIN, INT_MAX));
    }
    // scaleW, scaleH and pages are not needed: the page texture knows its size.
}

void BMFontConfiguration::parseImageFileName(const std::string& line, const std::string& fntFile) {
    // The name is what stands between the first two quotation marks, so file="font.png" gives
    // font.png. Without a closing mark the line is ignored.
    const size_t open = line.find('"');
    if (open == std::string::npos) {
        return;
    }
    const size_t close = line.find('"', open + 1);
    if (close == std::string::npos) {
        return;
    }
    setImageName(line.substr(open + 1, close - open - 1), fntFile);
}

void BMFontConfiguration::parseCharacterDefinition(const std::string& line) {
    BMFontCharDef definition;
    size_t pos = 0;
    long value = 0;
    float number = 0.0f;
    // The loop runs once and exists so that break can leave it. Keys are read in file order, each
    // search starting after the previous number; at the first missing key the remaining fields
    // keep their defaults and the definition is still added.
    do {
        if (!readLong(line, "id=", &pos, &value)) {
            break;
        }
        // Where long has 64 bits, a larger id would wrap around in the cast and name another
        // character. Ids that fit 32 bits but not 16 are left to addCharDefinition.
        if (value < 0 || uint64_t(value) > UINT32_MAX) {
            log("bmfont: character id %ld is out of range; it is ignored", value);
            return;
        }
        definition.charID = uint32_t(value);
        if (!readFloat(line, "x=", &pos, &number)) {
            break;
        }
        definition.rect.origin.x = number;
        if (!readFloat(line, "y=", &pos, &number)) {
            break;
        }
        definition.rect.origin.y = number;
        if (!readFloat(line, "width=", &pos, &number)) {
            break;
        }
        definition.rect.size.width = number;
        if (!readFloat(line, "height=", &pos, &number)) {
            break;
        }
        definition.rect.size.height = number;
        if (!readLong(line, "xoffset=", &pos, &value)) {
            break;
        }
        definition.xOffset = toInt16(value);
        if (!readLong(line, "yoffset=", &pos, &value)) {
            break;
        }
        definition.yOffset = toInt16(value);
        if (readLong(line, "xadvance=", &pos, &value)) {
            definition.xAdvance = toInt16(value);
        }
    } while (false);
    addCharDefinition(definition);
}

void BMFontConfiguration::parseKerningEntry(const std::string& line) {
    size_t pos = 0;
    long first = 0, second = 0, amount = 0;
    // The chain stops at the first key that is missing, and numbers not read stay 0.
    readLong(line, "first=", &pos, &first) && readLong(line, "second=", &pos, &second) &&
        readLong(line, "amount=", &pos, &amount);
    // Checked before the casts below, which would turn -1 into 4294967295.
    if (first < 0 || second < 0) {
        log("bmfont: kerning pair %ld, %ld is out of range; it is ignored", first, second);
        return;
    }
    addKerning(uint32_t(first), uint32_t(second), int(std::clamp<long>(amount, INT_MIN, INT_MAX)));
}

bool BMFontConfiguration::parseBinary(const unsigned char* bytes, size_t size, const std::string& fntFile) {
    // "BMF" and the format version, then blocks of type (1 byte), size (4 bytes) and data.
    if (size < 4) {
        log("bmfont: '%s' is cut short in its header", fntFile.c_str());
        return false;
    }
    // Starts behind the three letters and the version byte, whose value is not looked at.
    size_t pos = 4;
    while (pos < size) {
        // Type and size take 5 bytes together, so fewer bytes left cannot hold a block header.
        if (size - pos < 5) {
            log("bmfont: '%s' ends inside a block header", fntFile.c_str());
            return false;
        }
        const unsigned char type = bytes[pos];
        const uint32_t blockSize = readU32(bytes + pos + 1);
        pos += 5;
        // Compared with the bytes that remain, because pos + blockSize could wrap around where
        // size_t has 32 bits.
        if (blockSize > size - pos) {
            log("bmfont: a block of %u bytes in '%s' runs past the end of the data", blockSize,
                fntFile.c_str());
            return false;
        }
        const unsigned char* block = bytes + pos;
        switch (type) {
        case 1:
            // Byte 10 is the last one read, so 11 are needed; a shorter block leaves the padding
            // alone. Bytes 7 to 10 hold top, right, bottom, left, the order of the text form.
            if (blockSize >= 11) {
                _padding = BMFontPadding{block[10], block[7], block[8], block[9]};
            }
            break;
        case 2:
            if (blockSize >= 2) {
                _commonHeight = readU16(block);
            }
            break;
        case 3: {
            // Takes the name up to the first zero byte, and the block size bounds the search when
            // there is none. Further names in the block are not read.
            const size_t length = strnlen(reinterpret_cast<const char*>(block), blockSize);
            setImageName(std::string(reinterpret_cast<const char*>(block), length), fntFile);
            break;
        }
        case 4:
            // Records are 20 bytes long, and an incomplete one at the end is skipped: a block of
            // 50 bytes yields two definitions and leaves 10 bytes unread.
            for (size_t i = 0; i + 20 <= blockSize; i += 20) {
                const unsigned char* record = block + i;
                BMFontCharDef definition;
                definition.charID = readU32(record);
                definition.rect =
                    Rect(readU16(record + 4), readU16(record + 6), readU16(record + 8), readU16(record + 10));
                // Offsets and advance are signed: 0xFFFE is read as 65534 and becomes -2.
                definition.xOffset = int16_t(readU16(record + 12));
                definition.yOffset = int16_t(readU16(record + 14));
                definition.xAdvance = int16_t(readU16(record + 16));
                addCharDefinition(definition);
            }
            break;
        case 5:
            // The same scheme with records of 10 bytes: two 32-bit ids and a signed 16-bit amount.
            for (size_t i = 0; i + 10 <= blockSize; i += 10) {
                const unsigned char* record = block + i;
                addKerning(readU32(record), readU32(record + 4) & 0xFFFF, int16_t(readU16(record + 8)));
            }
            break;
        default:
            break;
        }
        // Moves on by the declared size, not by what was read, so unknown block types and surplus
        // bytes are stepped over and the next header is found.
        pos += blockSize;
    }
    return true;
}

} // namespace tessel
