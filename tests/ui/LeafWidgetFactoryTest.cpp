// Each leaf widget can be made by its class name, as the layout loader makes them from a file.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "LeafWidgetTest.h"
#include "base/ObjectFactory.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ImageView.h"
#include "ui/LoadingBar.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "ui/TextAtlas.h"
#include "ui/TextBMFont.h"
#include "ui/TextField.h"

namespace tessel::test {
namespace {

using LeafWidgetFactory = LeafWidgetTest;

// Asks the object factory for leaf widgets by name and checks the class and the description of
// what comes back. Each table row carries its own instance of this check, so one loop can test for
// different types. A null object counts as the wrong class.
template <typename T> bool isA(Ref* object) {
    return dynamic_cast<T*>(object) != nullptr;
}

TEST_F(LeafWidgetFactory, EveryLeafWidgetIsMadeByItsClassName) {
    struct Row {
        const char* className;
        const char* description;
        std::function<bool(Ref*)> rightClass;
    };
    // The description need not equal the class name: Text calls itself Label, so the two are kept
    // in separate columns.
    const Row rows[] = {
        {"Button", "Button", isA<ui::Button>},
        {"CheckBox", "CheckBox", isA<ui::CheckBox>},
        {"Slider", "Slider", isA<ui::Slider>},
        {"Text", "Label", isA<ui::Text>},
        {"TextBMFont", "TextBMFont", isA<ui::TextBMFont>},
        {"TextAtlas", "TextAtlas", isA<ui::TextAtlas>},
        {"ImageView", "ImageView", isA<ui::ImageView>},
        {"LoadingBar", "LoadingBar", isA<ui::LoadingBar>},
        {"TextField", "TextField", isA<ui::TextField>},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.className);
        Ref* made = ObjectFactory::getInstance()->createObject(row.className);
        // A null result must stop the test here, because the description is read through the
        // pointer below.
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(row.rightClass(made));
        // The factory returns the common base, which is cast down to reach the description; this
        // holds only while the table names nothing but widgets.
        EXPECT_EQ(static_cast<ui::Widget*>(made)->getDescription(), row.description);
    }
    EXPECT_EQ(ObjectFactory::getInstance()->createObject("RichText"), nullptr) << "made in code only";
}

} // namespace
} // namespace tessel::test
