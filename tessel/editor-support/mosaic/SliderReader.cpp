/*
 * Fills sliders from JSON, binary JSON nodes or a SliderOptions table, and writes that table from
 * the editor's XML. One array pairs each image's keys with the slider method that loads it, and
 * all four paths use it. The paths differ in when they set percent and length: JSON sets them as
 * it goes, the binary path holds them back until its walk is over, and the table path sets the
 * percent last.
 */
#include "editor-support/mosaic/SliderReader.h"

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
#include "ui/Slider.h"

namespace mosaic {

SliderReader* SliderReader::getInstance() {
    return readerSingleton<SliderReader>();
}

tessel::Ref* SliderReader::createInstance() {
    return getInstance();
}

namespace {

using tessel::ui::Slider;
using tessel::ui::Widget;

// One image slot of the slider. The position in kSliderImages matters as well as the content: the
// writer's written[0] to written[4] and the table reader's references use the same indices, and
// JSON expects the bar at index 0. Reordering or adding a row means changing all of these.
struct SliderImage {
    // Looked up in JSON options and compared with the keys of binary nodes.
    const char* key;
    // The child element that holds the image in the editor's XML.
    const char* xmlElement;
    // Called on the slider being filled, with the image's path and its texture type.
    void (Slider::*load)(const std::string&, Widget::TextureResType);
};
// In the order the table applies them; JSON loads the bar first and the others after the length.
const SliderImage kSliderImages[] = {
    {"barFileNameData", "BackGroundData", &Slider::loadBarTexture},
    {"ballNormalData", "BallNormalData", &Slider::loadSlidBallTextureNormal},
    {"ballPressedData", "BallPressedData", &Slider::loadSlidBallTexturePressed},
    {"ballDisabledData", "BallDisabledData", &Slider::loadSlidBallTextureDisabled},
    {"progressBarData", "ProgressBarData", &Slider::loadProgressBarTexture},
};

} // namespace

void SliderReader::setPropsFromJsonDictionary(Widget* widget, const rapidjson::Value& options) {
    auto* slider = dynamic_cast<Slider*>(widget);
    if (!slider) {
        return;
    }
    WidgetReader::setPropsFromJsonDictionary(slider, options);
    DictionaryHelper* json = DictionaryHelper::getInstance();
    // Kept in a local because the image loop needs it again to decide whether "length" applies.
    const bool scale9 = json->getBooleanValue(options, "scale9Enable");
    slider->setScale9Enabled(scale9);
    slider->setPercent(json->getIntValue(options, "percent"));
    for (size_t i = 0; i < 5; ++i) {
        const SourcedImage source = jsonImage(options, kSliderImages[i].key);
        // An empty path skips the load, so the slider keeps the texture it had.
        if (!source.path.empty()) {
            (slider->*kSliderImages[i].load)(source.path, source.textureType());
        }
        // The length is set right after the bar's turn and before the balls and the progress bar,
        // even if no bar image was named. Only the width changes: with scale9Enable and no
        // "length", a slider 20 high becomes 290 by 20.
        if (i == 0 && scale9) {
            slider->setContentSize(tessel::Size(json->getFloatValue(options, "length", 290.0f),
                                                slider->getContentSize().height));
        }
    }
    setColorPropsFromJsonDictionary(slider, options);
}

void SliderReader::setPropsFromBinary(Widget* widget, BinaryJsonReader* reader, BinaryJsonNode* node) {
    auto* slider = dynamic_cast<Slider*>(widget);
    if (!slider || !reader || !node) {
        return;
    }
    captureBasicProperties(slider);
    // Starts from the slider's present value, so a node without "percent" keeps it.
    int percent = slider->getPercent();
    // Unlike JSON's 290, a missing length counts as 0 here, so a nine-slice slider then ends with
    // width 0.
    float length = 0;
    // Percent and length are only noted during the walk, since keys arrive in the node's order and
    // "length" may come before "scale9Enable". Images are loaded as they are met.
    walkBinary(slider, reader, node,
               [&](BinaryJsonNode* child, const std::string& key, const std::string& value) {
                   if (key == "scale9Enable") {
                       slider->setScale9Enabled(toBool(value));
                   } else if (key == "percent") {
                       percent = toInt(value);
                   } else if (key == "length") {
                       length = toFloat(value);
                   } else {
                       for (const SliderImage& image : kSliderImages) {
                           if (key == image.key) {
                               const SourcedImage source = binaryImage(reader, child);
                               if (!source.path.empty()) {
                                   (slider->*image.load)(source.path, source.textureType());
                               }
                           }
                       }
                   }
               });
    // Asks the slider, not the file, so a nine-slice flag set before this call counts too.
    if (slider->isScale9Enabled()) {
        slider->setContentSize(tessel::Size(length, slider->getContentSize().height));
    }
    slider->setPercent(percent);
    applyBasicProperties(slider);
}

flatbuffers::Offset<flatbuffers::Table>
SliderReader::createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                           flatbuffers::FlatBufferBuilder* builder) {
    // The common options and the five images must be written before the table builder starts
    // below, because FlatBuffers doesn't allow another table to be built while one is open.
    const auto widgetOptions = WidgetReader::createOptionsWithFlatBuffers(element, builder);
    int percent = 0;
    bool displayState = true;
    if (element) {
        percent = xml::intAttribute(element, "PercentInfo", 0);
        // A slider without the attribute is on; only a text that is present can turn it off.
        if (const char* text = element->Attribute("DisplayState")) {
            displayState = xml::isTrue(text);
        }
    }
    // The offsets come back in kSliderImages order, which the numbered add calls below rely on.
    const auto written = xml::writeImages(element, builder, kSliderImages);
    lyt::SliderOptionsBuilder table(*builder);
    table.add_widgetOptions(flatbuffers::Offset<lyt::NodeOptions>(widgetOptions.o));
    table.add_barFileNameData(written[0]);
    table.add_ballNormalData(written[1]);
    table.add_ballPressedData(written[2]);
    table.add_ballDisabledData(written[3]);
    table.add_progressBarData(written[4]);
    // Stored even when it equals the default: an absent field reads as 50.
    builder->ForceDefaults(true);
    table.add_percent(percent);
    // Turned off again at once: the setting belongs to the shared builder, and left on it would
    // make later tables store their default-valued fields too.
    builder->ForceDefaults(false);
    table.add_displayState(displayState);
    return flatbuffers::Offset<flatbuffers::Table>(table.Finish().o);
}

void SliderReader::setPropsWithFlatBuffers(tessel::Node* node, const flatbuffers::Table* options) {
    auto* slider = dynamic_cast<Slider*>(node);
    if (!slider || !options) {
        return;
    }
    const auto* table = reinterpret_cast<const lyt::SliderOptions*>(options);
    // Listed in kSliderImages order, so that index i picks both the reference and its loader.
    const lyt::ResourceReference* references[5] = {table->barFileNameData(), table->ballNormalData(),
                                                   table->ballPressedData(), table->ballDisabledData(),
                                                   table->progressBarData()};
    for (size_t i = 0; i < 5; ++i) {
        // A reference that doesn't resolve makes no call, and that slot keeps its texture.
        ResourceReferenceRule::loadWith(references[i], [slider, i](const std::string& path, int type) {
            (slider->*kSliderImages[i].load)(path, textureTypeOf(type));
        });
    }
    // One stored flag drives both the look and the input state. The common options follow, so a
    // value they set for either would win.
    slider->setBright(table->displayState());
    slider->setEnabled(table->displayState());
    WidgetReader::setPropsWithFlatBuffers(
        slider, reinterpret_cast<const flatbuffers::Table*>(table->widgetOptions()));
    // After the size: the ball is placed along the final bar length.
    slider->setPercent(table->percent());
}

tessel::Node* SliderReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
    // Null options give a slider with its defaults; a failed creation returns null.
    Slider* slider = Slider::create();
    if (slider) {
        setPropsWithFlatBuffers(slider, options);
    }
    return slider;
}

} // namespace mosaic
