// The widget-layout reader's registrations, in a program of its own: the reader registers the widget
// classes and no reader; the widget readers resolve once the layout loader's table is registered, the
// one way readers are registered.
#include "editor-support/mosaic/GUIReader.h"

#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "2d/SpriteTestSupport.h"
#include "base/ObjectFactory.h"
#include "base/Ref.h"
#include "base/TextJoin.h"
#include "editor-support/LytLoader.h"
#include "editor-support/mosaic/WidgetReaderProtocol.h"

namespace mosaic {
namespace {

// The object's class by its dynamic type, so that the test names no reader class and links none in.
std::string classOf(tessel::Ref* object) {
    if (object == nullptr) {
        return "(null)";
    }
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(typeid(*object).name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? name.get() : typeid(*object).name();
}

const char* const kReaderNames[] = {
    "ButtonReader",    "CheckBoxReader",   "SliderReader",     "ImageViewReader", "LoadingBarReader",
    "TextAtlasReader", "TextReader",       "TextBMFontReader", "TextFieldReader", "LayoutReader",
    "PageViewReader",  "ScrollViewReader", "ListViewReader",
};

// Widgets draw with shader programs: the GL fixture of the sprite tests.
class GUIReaderTest : public tessel::test::SpriteSceneTest {
protected:
    // The reader and the widget readers are singletons for the run: made before the leak count starts.
    static void SetUpTestSuite() {
        SpriteSceneTest::SetUpTestSuite();
        GUIReader::getInstance();
        tessel::LytLoader::registerEngineReaders();
        for (const char* name : kReaderNames) {
            tessel::ObjectFactory::getInstance()->createObject(name);
        }
    }
};

// First in the file: nothing has registered the loader's table yet when the test runs alone (as CTest
// runs it) or first.
TEST(GUIReaderRegistration, TheReaderRegistersNoReaderAndTheLoadersTableRegistersThemAll) {
    ASSERT_NE(GUIReader::getInstance(), nullptr);
    tessel::ObjectFactory* factory = tessel::ObjectFactory::getInstance();
    for (const char* name : kReaderNames) {
        SCOPED_TRACE(name);
        EXPECT_EQ(factory->createObject(name), nullptr) << "registered by someone other than the loader";
    }
    tessel::LytLoader::registerEngineReaders();
    for (const char* name : kReaderNames) {
        SCOPED_TRACE(name);
        EXPECT_NE(factory->createObject(name), nullptr);
    }
}

TEST_F(GUIReaderTest, EveryWidgetReaderNameResolvesToThatReadersSingleton) {
    ASSERT_NE(GUIReader::getInstance(), nullptr);
    tessel::ObjectFactory* factory = tessel::ObjectFactory::getInstance();
    for (const char* name : kReaderNames) {
        SCOPED_TRACE(name);
        tessel::Ref* reader = factory->createObject(name);
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(classOf(reader), tessel::joinText("mosaic::", name));
        EXPECT_NE(dynamic_cast<WidgetReaderProtocol*>(reader), nullptr);
        EXPECT_EQ(factory->createObject(name), reader) << "a reader is one instance for the run";
    }
}

TEST_F(GUIReaderTest, AFreshReaderMakesEveryWidgetClassNameANewWidgetOfThatClass) {
    ASSERT_NE(GUIReader::getInstance(), nullptr);
    const struct {
        const char* name;
        const char* widgetClass;
    } rows[] = {
        {"Button", "tessel::ui::Button"},         {"CheckBox", "tessel::ui::CheckBox"},
        {"ImageView", "tessel::ui::ImageView"},   {"Text", "tessel::ui::Text"},
        {"TextAtlas", "tessel::ui::TextAtlas"},   {"TextBMFont", "tessel::ui::TextBMFont"},
        {"LoadingBar", "tessel::ui::LoadingBar"}, {"Slider", "tessel::ui::Slider"},
        {"TextField", "tessel::ui::TextField"},   {"Layout", "tessel::ui::Layout"},
        {"ListView", "tessel::ui::ListView"},     {"PageView", "tessel::ui::PageView"},
        {"ScrollView", "tessel::ui::ScrollView"},
    };
    tessel::ObjectFactory* factory = tessel::ObjectFactory::getInstance();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        tessel::Ref* widget = factory->createObject(row.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(classOf(widget), row.widgetClass);
        EXPECT_NE(factory->createObject(row.name), widget) << "each call makes a new widget";
    }
}

} // namespace
} // namespace mosaic
