// The runs a rich text is made of: an element with its colour and opacity, and the text run with its
// font.
#pragma once

#include <cstdint>
#include <string>

#include "base/Ref.h"
#include "base/Types.h"

namespace tessel::ui {

class RichElement : public Ref {
public:
    enum class Type { TEXT = 0 };

    ~RichElement() override = default;

    Type getType() const { return _type; }
    /// The caller's identifier; the layout does not use it.
    int getTag() const { return _tag; }
    const ColorRGB& getColor() const { return _color; }
    uint8_t getOpacity() const { return _opacity; }

protected:
    RichElement(Type type, int tag, const ColorRGB& color, uint8_t opacity)
        : _type(type), _tag(tag), _color(color), _opacity(opacity) {}

private:
    Type _type;
    int _tag;
    ColorRGB _color;
    uint8_t _opacity;
};

class RichElementText : public RichElement {
public:
    /// A new autoreleased run; `fontName` is a TTF file when that file exists, else a system font.
    /// Null when out of memory.
    static RichElementText* create(int tag, const ColorRGB& color, uint8_t opacity, const std::string& text,
                                   const std::string& fontName, float fontSize);

    const std::string& getText() const { return _text; }
    const std::string& getFontName() const { return _fontName; }
    float getFontSize() const { return _fontSize; }

private:
    RichElementText(int tag, const ColorRGB& color, uint8_t opacity, const std::string& text,
                    const std::string& fontName, float fontSize)
        : RichElement(Type::TEXT, tag, color, opacity), _text(text), _fontName(fontName),
          _fontSize(fontSize) {}

    std::string _text;
    std::string _fontName;
    float _fontSize;
};

} // namespace tessel::ui
