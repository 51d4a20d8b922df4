/*
 * Links widgets, their class names and the names of their readers, and creates widgets and readers
 * through the object factory. Class names pass through mapWidgetClassName first, so older names
 * reach the current class, while a live widget is looked up by its dynamic type in kTypeReaders.
 * Either way gives a reader name that createReaderByName can take.
 */
#include "editor-support/mosaic/WidgetPropertiesReader.h"

#include "base/ObjectFactory.h"
#include "editor-support/mosaic/LytVerifier.h"
#include "editor-support/mosaic/WidgetReaderProtocol.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ImageView.h"
#include "ui/Layout.h"
#include "ui/ListView.h"
#include "ui/LoadingBar.h"
#include "ui/PageView.h"
#include "ui/ScrollView.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "ui/TextAtlas.h"
#include "ui/TextBMFont.h"
#include "ui/TextField.h"

namespace mosaic {

namespace {

using tessel::ui::Widget;

// The cast also accepts derived classes, which is why the order of kTypeReaders matters. Its
// instances serve as plain function pointers in that table.
template <class Type> bool is(Widget* widget) {
    return dynamic_cast<Type*>(widget) != nullptr;
}

struct TypeReader {
    bool (*matches)(Widget*);
    const char* readerName;
};

// First match wins: a class is tested before the classes it derives from.
const TypeReader kTypeReaders[] = {
    {&is<tessel::ui::Button>, "ButtonReader"},         {&is<tessel::ui::CheckBox>, "CheckBoxReader"},
    {&is<tessel::ui::ImageView>, "ImageViewReader"},   {&is<tessel::ui::TextAtlas>, "TextAtlasReader"},
    {&is<tessel::ui::TextBMFont>, "TextBMFontReader"}, {&is<tessel::ui::Text>, "TextReader"},
    {&is<tessel::ui::LoadingBar>, "LoadingBarReader"}, {&is<tessel::ui::Slider>, "SliderReader"},
    {&is<tessel::ui::TextField>, "TextFieldReader"},   {&is<tessel::ui::ListView>, "ListViewReader"},
    {&is<tessel::ui::PageView>, "PageViewReader"},     {&is<tessel::ui::ScrollView>, "ScrollViewReader"},
    {&is<tessel::ui::Layout>, "LayoutReader"},
};

} // namespace

WidgetPropertiesReader::WidgetPropertiesReader() = default;

WidgetPropertiesReader::~WidgetPropertiesReader() = default;

std::string WidgetPropertiesReader::mapWidgetClassName(const std::string& name) {
    // The same table the layout loader maps its class names with.
    return LytVerifier::mapLegacyClassName(name);
}

std::string WidgetPropertiesReader::getReaderName(const std::string& name) {
    // The mapping comes before the suffix: a name that maps to "Text" gives "TextReader".
    return mapWidgetClassName(name) + "Reader";
}

std::string WidgetPropertiesReader::getReaderNameForWidget(Widget* widget) {
    if (widget == nullptr) {
        return std::string();
    }
    for (const TypeReader& entry : kTypeReaders) {
        if (entry.matches(widget)) {
            return entry.readerName;
        }
    }
    // A class outside the table gets the common reader, but one derived from a listed class, say
    // Button, has already matched that entry.
    return "WidgetReader";
}

Widget* WidgetPropertiesReader::createWidgetByClassName(const std::string& name) {
    // An object that is not a Widget gives null.
    return dynamic_cast<Widget*>(
        tessel::ObjectFactory::getInstance()->createObject(mapWidgetClassName(name)));
}

WidgetReaderProtocol* WidgetPropertiesReader::createReaderByName(const std::string& name) {
    // The name is not mapped here, so it must be a full reader name. The text readers' creation
    // functions return their singleton, so the result may be shared.
    return dynamic_cast<WidgetReaderProtocol*>(tessel::ObjectFactory::getInstance()->createObject(name));
}

} // namespace mosaic
