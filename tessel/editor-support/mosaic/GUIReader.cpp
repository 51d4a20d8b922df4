/*
 * Registers the built-in widget classes with the object factory and keeps state shared by the
 * layout readers. The first getInstance call builds the singleton, whose constructor walks a table
 * of names and creation functions; the names are not registered from here until then. Design sizes
 * are kept in one value map, two entries per file, and custom handlers in two maps searched with
 * the same class name.
 */
#include "editor-support/mosaic/GUIReader.h"

#include <new>

#include "base/ObjectFactory.h"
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

// Each widget's create returns its own pointer type; this wrapper converts it to Ref*, so that all
// of them fit the factory's one function pointer type.
template <class Widget> tessel::Ref* makeWidget() {
    return Widget::create();
}

struct FactoryName {
    const char* name;
    tessel::ObjectFactory::Instance create;
};

// The widget classes documents name, in registration order.
const FactoryName kWidgetClasses[] = {
    {"Button", &makeWidget<tessel::ui::Button>},         {"CheckBox", &makeWidget<tessel::ui::CheckBox>},
    {"ImageView", &makeWidget<tessel::ui::ImageView>},   {"Text", &makeWidget<tessel::ui::Text>},
    {"TextAtlas", &makeWidget<tessel::ui::TextAtlas>},   {"TextBMFont", &makeWidget<tessel::ui::TextBMFont>},
    {"LoadingBar", &makeWidget<tessel::ui::LoadingBar>}, {"Slider", &makeWidget<tessel::ui::Slider>},
    {"TextField", &makeWidget<tessel::ui::TextField>},   {"Layout", &makeWidget<tessel::ui::Layout>},
    {"ListView", &makeWidget<tessel::ui::ListView>},     {"PageView", &makeWidget<tessel::ui::PageView>},
    {"ScrollView", &makeWidget<tessel::ui::ScrollView>},
};

} // namespace

GUIReader* GUIReader::getInstance() {
    static GUIReader* s_instance = new (std::nothrow) GUIReader();
    return s_instance;
}

GUIReader::GUIReader() {
    // The widget classes documents name resolve once this reader exists, whatever else the program links
    // (a name already registered keeps its entry). Their readers come from the layout loader's table.
    tessel::ObjectFactory* factory = tessel::ObjectFactory::getInstance();
    for (const FactoryName& widgetClass : kWidgetClasses) {
        factory->registerType(tessel::ObjectFactory::TypeEntry(widgetClass.name, widgetClass.create));
    }
}

void GUIReader::storeDesignSize(const std::string& fileName, const tessel::Size& size) {
    // A 960 by 640 size for "a.json" is kept as "a.jsonwidth" 960 and "a.jsonheight" 640; storing
    // the file again overwrites both.
    _designSizes[fileName + "width"] = tessel::Value(size.width);
    _designSizes[fileName + "height"] = tessel::Value(size.height);
}

tessel::Size GUIReader::getDesignSize(const std::string& fileName) const {
    // Looked up with find, since operator[] would insert entries and cannot be used on a const
    // map.
    const auto width = _designSizes.find(fileName + "width");
    const auto height = _designSizes.find(fileName + "height");
    return tessel::Size(width == _designSizes.end() ? 0.0f : width->second.asFloat(),
                        height == _designSizes.end() ? 0.0f : height->second.asFloat());
}

bool GUIReader::findCustomHandler(const std::string& className, tessel::Ref** outObject,
                                  CustomPropertyHandler* outMethod) const {
    const auto object = _customHandlerObjects.find(className);
    const auto method = _customHandlerMethods.find(className);
    // Object and method are needed together to make the call, so one without the other counts as
    // not found; the out parameters are then left untouched.
    if (object == _customHandlerObjects.end() || method == _customHandlerMethods.end()) {
        return false;
    }
    *outObject = object->second;
    *outMethod = method->second;
    return true;
}

} // namespace mosaic
