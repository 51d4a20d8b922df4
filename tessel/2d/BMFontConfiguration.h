// A bitmap font's description (".fnt", text or binary): for each character a rectangle in the page
// image, its offsets and advance, plus kerning pairs and the line height. Parsed configurations are kept
// in a process-wide cache by file name until FontFNT::purgeCachedData.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"
#include "math/Rect.h"

namespace tessel {

struct BMFontCharDef {
    uint32_t charID = 0;
    /// Pixels of the page image, y down from the top.
    Rect rect;
    int16_t xOffset = 0;
    int16_t yOffset = 0;
    int16_t xAdvance = 0;
};

struct BMFontPadding {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

class BMFontConfiguration : public Ref {
public:
    /// Longest text line read (longer lines are skipped with a log line) and longest page name.
    static constexpr size_t kMaxLineLength = 511;
    static constexpr size_t kMaxPageNameLength = 254;

    /// The cached configuration of the file name, or a new one parsed and cached; null when the file
    /// cannot be read or parsed.
    static BMFontConfiguration* loadConfigFile(const std::string& fntFile);
    /// A new autoreleased configuration of the file; null when it cannot be read or parsed.
    static BMFontConfiguration* create(const std::string& fntFile);
    /// Releases every cached configuration.
    static void purgeCache();
    static size_t getCacheCount();

    ~BMFontConfiguration() override;

    /// Reads the file through the file utilities and parses it; false (logged) on failure.
    bool parseConfigFile(const std::string& fntFile);
    /// Parses text or binary description bytes; page names resolve relative to `fntFile`. False (logged)
    /// for empty, corrupt or truncated data. Touches no GL, so it is safe to run on any bytes.
    bool parseConfigData(const unsigned char* bytes, size_t size, const std::string& fntFile);

    /// Every definition in the order read; a repeated id appears again and the later one wins.
    const std::vector<BMFontCharDef>& getCharDefinitions() const { return _fontDefs; }
    /// The last definition read for the id, or null.
    const BMFontCharDef* findCharDefinition(uint32_t id) const;
    const std::set<uint32_t>* getCharacterSet() const { return _characterSet; }
    int getCommonHeight() const { return _commonHeight; }
    const BMFontPadding& getPadding() const { return _padding; }
    /// Full path of the page image; empty when the description named none (or a refused one).
    const std::string& getAtlasName() const { return _atlasName; }
    const std::unordered_map<uint32_t, int>& getKerningPairs() const { return _kerning; }
    /// The amount stored for the pair, or 0.
    int getKerningAmount(uint32_t first, uint32_t second) const;

protected:
    BMFontConfiguration() = default;

private:
    bool parseText(const char* text, size_t size, const std::string& fntFile);
    bool parseBinary(const unsigned char* bytes, size_t size, const std::string& fntFile);
    void parseInfoArguments(const std::string& line);
    void parseCommonArguments(const std::string& line);
    void parseImageFileName(const std::string& line, const std::string& fntFile);
    void parseCharacterDefinition(const std::string& line);
    void parseKerningEntry(const std::string& line);
    void setImageName(const std::string& name, const std::string& fntFile);
    void addCharDefinition(const BMFontCharDef& definition);
    void addKerning(uint32_t first, uint32_t second, int amount);
    void clear();

    std::vector<BMFontCharDef> _fontDefs;
    std::unordered_map<uint32_t, size_t> _defIndex;
    int _commonHeight = 0;
    BMFontPadding _padding;
    std::string _atlasName;
    std::unordered_map<uint32_t, int> _kerning;
    std::set<uint32_t>* _characterSet = nullptr;
};

} // namespace tessel
