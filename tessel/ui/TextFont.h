// How the text widgets give their label a font by name: a name that is an existing file is a TrueType
// font file, any other name a system font family.
#pragma once

#include <string>

namespace tessel {
class Label;
}

namespace tessel::ui {

enum class TextFontKind { SYSTEM = 0, TTF = 1, BMFONT = 2 };

/// An existing file becomes the label's TTF font at `fontSize` (TTF); any other name its system font
/// family (SYSTEM), with a refresh requested when the label came from a TTF file. A file that is no font
/// leaves a system-font label showing the same text (the label logs the failure).
TextFontKind setLabelFontByName(Label* label, const std::string& name, float fontSize, TextFontKind previous);

/// The size of the label's TTF font or of its system font, by kind; a bitmap font keeps its glyphs.
void setLabelFontSize(Label* label, float fontSize, TextFontKind kind);

} // namespace tessel::ui
