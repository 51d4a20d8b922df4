/*
 * Fills a check box from a JSON dictionary, the binary node tree or a flatbuffer table, and writes
 * that table from the editor's XML. One array ties each of the five images to its key, its XML
 * element and its loader, and all four routes follow it, by key or by position. The order of its
 * entries is therefore shared by the XML writer and the table reader, and must change in both
 * together. Selected and display state are handled here only for the XML and the table.
 */
#include "editor-support/mosaic/CheckBoxReader.h"

#include <tinyxml2.h>

#include "base/ObjectFactory.h"
#include "editor-support/mosaic/BinaryJsonNode.h"
#include "editor-support/mosaic/BinaryJsonReader.h"
#include "editor-support/mosaic/DictionaryHelper.h"
#include "editor-support/mosaic/OptionsXml.h"
#include "editor-support/mosaic/ReaderSingleton.h"
#include "editor-support/mosaic/ResourceReferenceRule.h"
#include "editor-support/mosaic/lyt_generated.h"
#include "platform/FileUtils.h"
#include "ui/CheckBox.h"

namespace mosaic {

CheckBoxReader* CheckBoxReader::getInstance() {
    return readerSingleton<CheckBoxReader>();
}

tessel::Ref* CheckBoxReader::createInstance() {
    return getInstance();
}

namespace {

using tessel::ui::CheckBox;
using tessel::ui::Widget;

// The five images in the order every input lists them, with the XML element each is written from.
struct CheckBoxImage {
    // The member name in the JSON dictionary and in the binary tree alike.
    const char* key;
    const char* xmlElement;
    // A pointer to a member of the base class, so it can be called on a CheckBox through box->*.
    void (tessel::ui::AbstractCheckButton::*load)(const std::string&, Widget::TextureResType);
};
// Positions count: createOptionsWithFlatBuffers takes written[0] to written[4] in this order, and
// setPropsWithFlatBuffers lists its references the same way. Moving an entry here alone would load
// an image into the wrong slot.
const CheckBoxImage kCheckBoxImages[] = {
    {"backGroundBoxData", "NormalBackFileData", &tessel::ui::AbstractCheckButton::loadTextureBackGround},
    {"backGroundBoxSelectedData", "PressedBackFileData",
     &tessel::ui::AbstractCheckButton::loadTextureBackGroundSelected},
    {"frontCrossData", "NodeNormalFileData", &tessel::ui::AbstractCheckButton::loadTextureFrontCross},
    {"backGroundBoxDisabledData", "DisableBackFileData",
     &tessel::ui::AbstractCheckButton::loadTextureBackGroundDisabled},
    {"frontCrossDisabledData", "NodeDisableFileData",
     &tessel::ui::AbstractCheckButton::loadTextureFrontCrossDisabled},
};

} // namespace

void CheckBoxReader::setPropsFromJsonDictionary(Widget* widget, const rapidjson::Value& options) {
    auto* box = dynamic_cast<CheckBox*>(widget);
    if (!box) {
        return;
    }
    WidgetReader::setPropsFromJsonDictionary(box, options);
    for (const CheckBoxImage& image : kCheckBoxImages) {
        const SourcedImage source = jsonImage(options, image.key);
        // An image without a path is skipped and the box keeps what it has in that slot.
        if (!source.path.empty()) {
            (box->*image.load)(source.path, source.textureType());
        }
    }
    setColorPropsFromJsonDictionary(box, options);
}

void CheckBoxReader::setPropsFromBinary(Widget* widget, BinaryJsonReader* reader, BinaryJsonNode* node) {
    auto* box = dynamic_cast<CheckBox*>(widget);
    if (!box || !reader || !node) {
        return;
    }
    // Must precede the walk, as applyBasicProperties must follow it.
    captureBasicProperties(box);
    // The value text is left unnamed because images are read from the child record itself.
    walkBinary(box, reader, node, [&](BinaryJsonNode* child, const std::string& key, const std::string&) {
        for (const CheckBoxImage& image : kCheckBoxImages) {
            if (key == image.key) {
                const SourcedImage source = binaryImage(reader, child);
                if (!source.path.empty()) {
                    (box->*image.load)(source.path, source.textureType());
                }
                // A key matches one entry at most, so the search ends here; the walk continues
                // with the next child.
                return;
            }
        }
    });
    applyBasicProperties(box);
}

flatbuffers::Offset<flatbuffers::Table>
CheckBoxReader::createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                             flatbuffers::FlatBufferBuilder* builder) {
    const auto widgetOptions = WidgetReader::createOptionsWithFlatBuffers(element, builder);
    // Defaults for missing attributes: not selected, but displayed as enabled.
    bool selected = false, displayState = true;
    if (element) {
        if (const char* text = element->Attribute("CheckedState")) {
            selected = xml::isTrue(text);
        }
        if (const char* text = element->Attribute("DisplayState")) {
            displayState = xml::isTrue(text);
        }
    }
    // All five images are written before the table builder below is created, since flatbuffers
    // does not allow another table to be built while one is open.
    const auto written = xml::writeImages(element, builder, kCheckBoxImages);
    lyt::CheckBoxOptionsBuilder table(*builder);
    table.add_widgetOptions(flatbuffers::Offset<lyt::NodeOptions>(widgetOptions.o));
    table.add_backGroundBoxData(written[0]);
    table.add_backGroundBoxSelectedData(written[1]);
    table.add_frontCrossData(written[2]);
    table.add_backGroundBoxDisabledData(written[3]);
    table.add_frontCrossDisabledData(written[4]);
    // Stored even when false: an absent field reads as selected.
    builder->ForceDefaults(true);
    table.add_selectedState(selected);
    // Switched off again right after the one field that needs it, so that the builder, which is
    // shared with the rest of the layout, goes back to leaving out default values.
    builder->ForceDefaults(false);
    table.add_displayState(displayState);
    return flatbuffers::Offset<flatbuffers::Table>(table.Finish().o);
}

void CheckBoxReader::setPropsWithFlatBuffers(tessel::Node* node, const flatbuffers::Table* options) {
    auto* box = dynamic_cast<CheckBox*>(node);
    if (!box || !options) {
        return;
    }
    const auto* table = reinterpret_cast<const lyt::CheckBoxOptions*>(options);
    // Same order as kCheckBoxImages, because the loop pairs the two by index: at i = 2,
    // frontCrossData goes to loadTextureFrontCross.
    const lyt::ResourceReference* references[5] = {
        table->backGroundBoxData(), table->backGroundBoxSelectedData(), table->frontCrossData(),
        table->backGroundBoxDisabledData(), table->frontCrossDisabledData()};
    for (size_t i = 0; i < 5; ++i) {
        // The index is captured by value, so each callback keeps its own slot.
        ResourceReferenceRule::loadWith(references[i], [box, i](const std::string& path, int type) {
            (box->*kCheckBoxImages[i].load)(path, textureTypeOf(type));
        });
    }
    box->setSelected(table->selectedState());
    // As with buttons, one flag sets both the look and whether the box reacts.
    box->setBright(table->displayState());
    box->setEnabled(table->displayState());
    WidgetReader::setPropsWithFlatBuffers(
        box, reinterpret_cast<const flatbuffers::Table*>(table->widgetOptions()));
}

// A failed create returns null; null options give a box in its default state.
tessel::Node* CheckBoxReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
    CheckBox* box = CheckBox::create();
    if (box) {
        setPropsWithFlatBuffers(box, options);
    }
    return box;
}

} // namespace mosaic
