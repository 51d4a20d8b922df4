/*
 * Chooses between a TTF file and a system font for a label and reports the choice as a kind. The
 * caller keeps that kind and passes it back, since it decides which of the label's two size
 * settings a later size change must use.
 */
#include "ui/TextFont.h"

#include "2d/Label.h"
#include "platform/FileUtils.h"

namespace tessel::ui {

TextFontKind setLabelFontByName(Label* label, const std::string& name, float fontSize,
                                TextFontKind previous) {
    if (FileUtils::getInstance()->isFileExist(name)) {
        // Starts from the label's present configuration, so that settings other than file and size
        // carry over.
        TTFConfig config = label->getTTFConfig();
        config.fontFilePath = name;
        config.fontSize = fontSize;
        // A failed font resets the label to an empty system-font label: give it its text back.
        const std::string text = label->getString();
        if (label->setTTFConfig(config)) {
            return TextFontKind::TTF;
        }
        label->setString(text);
        // Reporting SYSTEM here matches the label's state after the failure, so later sizes go to
        // the system font.
        return TextFontKind::SYSTEM;
    }
    label->setSystemFontName(name);
    if (previous == TextFontKind::TTF) {
        label->requestSystemFontRefresh();
    }
    return TextFontKind::SYSTEM;
}

void setLabelFontSize(Label* label, float fontSize, TextFontKind kind) {
    switch (kind) {
    case TextFontKind::TTF: {
        TTFConfig config = label->getTTFConfig();
        config.fontSize = fontSize;
        label->setTTFConfig(config);
        break;
    }
    case TextFontKind::SYSTEM:
        label->setSystemFontSize(fontSize);
        break;
    case TextFontKind::BMFONT:
        break;
    }
}

} // namespace tessel::ui
