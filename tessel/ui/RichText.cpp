/*
 * Turns styled text runs into labels in two steps: formatText collects the labels of each line in
 * _elementRenders, then formatRenderers positions them, adds them as protected children and sets
 * the content size. With ignore size a run becomes one label on a single line; otherwise
 * handleTextRenderer cuts runs to fit, with _leftSpaceWidth as the room left on the current line.
 * Changes to the runs or the flag only mark the text dirty, and the next formatText does the
 * rebuild.
 */
#include "ui/RichText.h"

#include <algorithm>
#include <new>

#include "2d/Label.h"
#include "base/StringUtils.h"
#include "platform/FileUtils.h"
#include "ui/Helper.h"

namespace tessel::ui {

namespace {
constexpr int kLabelZOrder = 1;
} // namespace

RichText* RichText::create() {
    auto* text = new (std::nothrow) RichText();
    if (text != nullptr && text->init()) {
        text->autorelease();
        return text;
    }
    delete text;
    return nullptr;
}

std::string RichText::getDescription() const {
    return "RichText";
}

void RichText::pushBackElement(RichElement* element) {
    if (element == nullptr) {
        return;
    }
    _richElements.pushBack(element);
    _formatTextDirty = true;
}

void RichText::removeElement(int index) {
    if (index < 0 || size_t(index) >= _richElements.size()) {
        return;
    }
    _richElements.erase(_richElements.begin() + index);
    _formatTextDirty = true;
}

void RichText::setIgnoreSize(bool ignore) {
    if (ignore == _ignoreSize) {
        return;
    }
    // Marked before the base call, so that a layout pass started from there would already rebuild
    // the labels for the new mode.
    _formatTextDirty = true;
    Widget::setIgnoreSize(ignore);
}

// The font name decides the kind of label: an existing file is loaded as TTF, and another name is
// taken as a system font. May return null, which callers check.
Label* RichText::makeLabel(const std::string& text, const std::string& fontName, float fontSize,
                           const ColorRGB& color, uint8_t opacity) const {
    Label* label = FileUtils::getInstance()->isFileExist(fontName)
                       ? Label::createWithTTF(text, fontName, fontSize)
                       : Label::createWithSystemFont(text, fontName, fontSize);
    if (label != nullptr) {
        label->setColor(color);
        label->setOpacity(opacity);
    }
    return label;
}

void RichText::formatText() {
    if (!_formatTextDirty) {
        return;
    }
    removeAllProtectedChildren();
    _elementRenders.clear();
    // Opens the first line before any run is read, so formatRenderers can take front() even when
    // there are no runs.
    addNewLine();
    for (RichElement* element : _richElements) {
        if (element->getType() != RichElement::Type::TEXT) {
            continue;
        }
        auto* run = static_cast<RichElementText*>(element);
        if (_ignoreSize) {
            if (Label* label = makeLabel(run->getText(), run->getFontName(), run->getFontSize(),
                                         run->getColor(), run->getOpacity())) {
                pushToContainer(label);
            }
        } else {
            handleTextRenderer(run->getText(), run->getFontName(), run->getFontSize(), run->getColor(),
                               run->getOpacity());
        }
    }
    formatRenderers();
    _formatTextDirty = false;
}

void RichText::handleTextRenderer(const std::string& text, const std::string& fontName, float fontSize,
                                  const ColorRGB& color, uint8_t opacity) {
    // One line per pass: each pass ends the run or moves at least one character to the next line.
    std::string remaining = text;
    for (;;) {
        Label* whole = makeLabel(remaining, fontName, fontSize, color, opacity);
        if (whole == nullptr) {
            return; // the font cannot make a label (logged by the label)
        }
        const float width = whole->getContentSize().width;
        // Charged before the fit is known: a negative result is the overshoot, which the share
        // below needs. addNewLine resets it for the next pass.
        _leftSpaceWidth -= width;
        if (_leftSpaceWidth >= 0.0f || remaining.empty()) {
            pushToContainer(whole);
            return;
        }
        // The share of the characters the space before this run could hold were they all equally wide.
        // A run without width (or whose width cannot be read) gives no share: one character goes first.
        const int count = StringUtils::utf8CharacterCount(remaining);
        int fitting = 1;
        if (width > 0.0f) {
            // The negative space over the width, plus one, is the part that fits. With 100 points
            // free and a run of 20 characters 250 wide, the space is now -150, so (-0.6 + 1) * 20
            // gives 8 characters.
            const float share = (_leftSpaceWidth / width + 1.0f) * float(count);
            // Taking at least one character keeps the loop moving when the line is already full. A
            // share that is not a number fails the comparison and also gives 1.
            fitting = share >= 1.0f ? int(std::min(share, float(count))) : 1;
        }
        const std::string head = Helper::getSubStringOfUTF8String(remaining, 0, size_t(fitting));
        std::string rest = Helper::getSubStringOfUTF8String(remaining, size_t(fitting), std::string::npos);
        if (head.empty() || rest.size() >= remaining.size()) {
            // Nothing could be cut off (text that is no UTF-8): it stays whole on this line.
            pushToContainer(whole);
            return;
        }
        if (Label* part = makeLabel(head, fontName, fontSize, color, opacity)) {
            pushToContainer(part);
        }
        addNewLine();
        remaining = std::move(rest);
    }
}

void RichText::addNewLine() {
    _leftSpaceWidth = _customSize.width;
    _elementRenders.emplace_back();
}

void RichText::pushToContainer(Node* renderer) {
    if (_elementRenders.empty()) {
        return;
    }
    _elementRenders.back().pushBack(renderer);
}

void RichText::formatRenderers() {
    if (_ignoreSize) {
        float width = 0.0f;
        float height = 0.0f;
        for (Node* label : _elementRenders.front()) {
            const Size& size = label->getContentSize();
            label->setAnchorPoint(Vec2::ZERO);
            label->setPositionXY(width, 0.0f);
            addProtectedChildWithZ(label, kLabelZOrder);
            width += size.width;
            height = std::max(height, size.height);
        }
        ProtectedNode::setContentSize(Size(width, height));
    } else {
        float y = _customSize.height;
        for (const RefVector<Node*>& line : _elementRenders) {
            float lineHeight = 0.0f;
            for (Node* label : line) {
                lineHeight = std::max(lineHeight, label->getContentSize().height);
            }
            y -= lineHeight + _verticalSpace;
            float x = 0.0f;
            for (Node* label : line) {
                label->setAnchorPoint(Vec2::ZERO);
                label->setPositionXY(x, y);
                addProtectedChildWithZ(label, kLabelZOrder);
                x += label->getContentSize().width;
            }
        }
    }
    // With ignore size the measured extent was stored just above and is read back here; otherwise
    // the custom size stands, however much room the lines took.
    const Size size = _ignoreSize ? _contentSize : _customSize;
    _elementRenders.clear();
    applyContentSize(size);
}

} // namespace tessel::ui
