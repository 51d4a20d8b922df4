/*
 * Fills ImageView widgets from three kinds of source, a JSON dictionary, a binary tree and a
 * flatbuffers table, and builds that table from an XML element. In the JSON and binary paths the
 * common widget options go first and the image and nine-slice settings follow; the table path
 * loads the image before the common options. Size and cap insets come after the nine-slice switch
 * is known, because both depend on it. The XML writer and the table setter are two ends of one
 * format, so a field changed in one must change in the other.
 */
#include "editor-support/mosaic/ImageViewReader.h"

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
#include "ui/ImageView.h"

namespace mosaic {

ImageViewReader* ImageViewReader::getInstance() {
    return readerSingleton<ImageViewReader>();
}

tessel::Ref* ImageViewReader::createInstance() {
    return getInstance();
}

namespace {

using tessel::ui::ImageView;
using tessel::ui::Widget;

} // namespace

// A null widget and a widget of another type both make the cast yield null, and the call then
// changes nothing.
void ImageViewReader::setPropsFromJsonDictionary(Widget* widget, const rapidjson::Value& options) {
    auto* image = dynamic_cast<ImageView*>(widget);
    if (!image) {
        return;
    }
    // The common keys go first, so the nine-slice size set below replaces any size they gave.
    WidgetReader::setPropsFromJsonDictionary(image, options);
    DictionaryHelper* json = DictionaryHelper::getInstance();
    // An empty path skips the load and the widget keeps the texture it had.
    if (const SourcedImage source = jsonImage(options, "fileNameData"); !source.path.empty()) {
        image->loadTexture(source.path, source.textureType());
    }
    const bool scale9 = json->getBooleanValue(options, "scale9Enable");
    image->setScale9Enabled(scale9);
    if (scale9) {
        // Each side defaults on its own: scale9Width 200 with no scale9Height gives 200 x 80. With
        // the switch off, neither the size nor the inset keys are read.
        image->setContentSize(tessel::Size(json->getFloatValue(options, "scale9Width", 80.0f),
                                           json->getFloatValue(options, "scale9Height", 80.0f)));
        image->setCapInsets(tessel::Rect(json->getFloatValue(options, "capInsetsX"),
                                         json->getFloatValue(options, "capInsetsY"),
                                         json->getFloatValue(options, "capInsetsWidth", 1.0f),
                                         json->getFloatValue(options, "capInsetsHeight", 1.0f)));
    }
    setColorPropsFromJsonDictionary(image, options);
}

void ImageViewReader::setPropsFromBinary(Widget* widget, BinaryJsonReader* reader, BinaryJsonNode* node) {
    auto* image = dynamic_cast<ImageView*>(widget);
    if (!image || !reader || !node) {
        return;
    }
    WidgetReader::setPropsFromBinary(image, reader, node);
    captureBasicProperties(image);
    // The insets arrive as four separate keys, so they are collected here and set once after the
    // walk.
    tessel::Rect insets;
    walkBinary(image, reader, node,
               [&](BinaryJsonNode* child, const std::string& key, const std::string& value) {
                   if (key == "scale9Enable") {
                       image->setScale9Enabled(toBool(value));
                   } else if (key == "fileNameData") {
                       // The image is described by a nested node, so the child is handed on
                       // instead of the text value.
                       if (const SourcedImage source = binaryImage(reader, child); !source.path.empty()) {
                           image->loadTexture(source.path, source.textureType());
                       }
                   } else if (key == "scale9Width") {
                       // Each key replaces one side and keeps the other, so their order does not
                       // matter: from 100 x 50, a width of 200 gives 200 x 50, and a height of 90
                       // then gives 200 x 90.
                       image->setContentSize(tessel::Size(toFloat(value), image->getContentSize().height));
                   } else if (key == "scale9Height") {
                       image->setContentSize(tessel::Size(image->getContentSize().width, toFloat(value)));
                   } else if (key == "capInsetsX") {
                       insets.origin.x = toFloat(value);
                   } else if (key == "capInsetsY") {
                       insets.origin.y = toFloat(value);
                   } else if (key == "capInsetsWidth") {
                       insets.size.width = toFloat(value);
                   } else if (key == "capInsetsHeight") {
                       insets.size.height = toFloat(value);
                   }
               });
    // The switch is read back from the widget after the walk, so scale9Enable may come before or
    // after the inset keys, and a widget that was already nine-slice gets the insets even without
    // that key.
    if (image->isScale9Enabled()) {
        image->setCapInsets(insets);
    }
    // Has to stay after the walk, as the closing step to captureBasicProperties.
    applyBasicProperties(image);
}

// A flatbuffers table cannot be started while another is being built, so the common options and
// the resource are finished first and only their offsets go into the final table.
flatbuffers::Offset<flatbuffers::Table>
ImageViewReader::createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                              flatbuffers::FlatBufferBuilder* builder) {
    const auto widgetOptions = WidgetReader::createOptionsWithFlatBuffers(element, builder);
    bool scale9 = false;
    // The insets and size are flatbuffers structs, copied into the table by the create call, so
    // locals passed by address are enough.
    lyt::CapInsets insets(0, 0, 0, 0);
    lyt::FloatPair scale9Size(0, 0);
    xml::Resource file;
    if (element) {
        scale9 = xml::isTrue(element->Attribute("Scale9Enable"));
        insets = lyt::CapInsets(xml::floatAttribute(element, "Scale9OriginX", 0),
                                xml::floatAttribute(element, "Scale9OriginY", 0),
                                xml::floatAttribute(element, "Scale9Width", 0),
                                xml::floatAttribute(element, "Scale9Height", 0));
        for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child;
             child = child->NextSiblingElement()) {
            const std::string name = child->Name();
            // The switch is an attribute read before this loop, so the child order does not
            // matter. With it off, the nine-slice size stays 0 x 0 and the setter uses the common
            // size.
            if (name == "Size" && scale9) {
                scale9Size =
                    lyt::FloatPair(xml::floatAttribute(child, "X", 0), xml::floatAttribute(child, "Y", 0));
            } else if (name == "FileData") {
                // If FileData occurs more than once, the last one is written, though noteSheet
                // runs for each.
                file = xml::readResource(child, true);
                xml::noteSheet(builder, file);
            }
        }
    }
    const auto fileData = xml::writeResource(builder, file);
    // The offset is rewrapped as a plain Table to fit the shared virtual signature; the setter
    // casts it back.
    return flatbuffers::Offset<flatbuffers::Table>(
        lyt::CreateImageViewOptions(*builder, flatbuffers::Offset<lyt::NodeOptions>(widgetOptions.o),
                                    fileData, &insets, &scale9Size, scale9)
            .o);
}

void ImageViewReader::setPropsWithFlatBuffers(tessel::Node* node, const flatbuffers::Table* options) {
    auto* image = dynamic_cast<ImageView*>(node);
    if (!image || !options) {
        return;
    }
    // The cast is unchecked: options must be an ImageViewOptions table.
    const auto* table = reinterpret_cast<const lyt::ImageViewOptions*>(options);
    // The image loads ahead of every size call below, so the size from the table is set last.
    ResourceReferenceRule::loadWith(table->fileNameData(), [image](const std::string& path, int type) {
        image->loadTexture(path, textureTypeOf(type));
    });
    const bool scale9 = table->scale9Enable();
    image->setScale9Enabled(scale9);
    const lyt::NodeOptions* widgetOptions = table->widgetOptions();
    WidgetReader::setPropsWithFlatBuffers(image, reinterpret_cast<const flatbuffers::Table*>(widgetOptions));
    if (scale9) {
        // Cleared after the common options, so nothing set there can turn these flags back on
        // before the size is applied.
        image->setUnifySizeEnabled(false);
        image->setIgnoreSize(false);
        // The size first, then the insets: the insets are checked against the final size.
        if (const lyt::FloatPair* size = table->scale9Size()) {
            image->setContentSize(tessel::Size(size->x(), size->y()));
        }
        if (const lyt::CapInsets* insets = table->capInsets()) {
            image->setCapInsets(tessel::Rect(insets->x(), insets->y(), insets->width(), insets->height()));
        }
    } else if (widgetOptions && widgetOptions->size()) {
        // Without nine-slice the common size is applied again, after the image and common options.
        // A table without that size leaves the widget's size alone.
        image->setContentSize(tessel::Size(widgetOptions->size()->x(), widgetOptions->size()->y()));
    }
}

tessel::Node* ImageViewReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
    ImageView* image = ImageView::create();
    if (image) {
        // Null options make the setter return early, so the result is then an untouched new image
        // view.
        setPropsWithFlatBuffers(image, options);
    }
    return image;
}

} // namespace mosaic
