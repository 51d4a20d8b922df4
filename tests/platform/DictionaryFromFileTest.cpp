/*
 * Loads XML property lists into the reference-counted container classes and checks the type and
 * text of each value, then what an unreadable file gives. The fixture counts live Ref objects
 * before a test and again after emptying the current pool, so a test that keeps a reference
 * without releasing it fails.
 */
#include <gtest/gtest.h>

#include "FileTestFixture.h"
#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "base/__Array.h"
#include "base/__Dictionary.h"
#include "base/__String.h"

namespace tessel::test {
namespace {

class DictionaryFromFile : public FileTestFixture {
protected:
    void SetUp() override {
        FileTestFixture::SetUp();
        // Taken after the base set-up, so objects created there are not counted as leaks.
        _liveAtStart = Ref::getLiveObjectCount();
    }
    void TearDown() override {
        // Must come before the count: autoreleased dictionaries stay alive until the pool lets go
        // of them.
        PoolManager::getInstance()->getCurrentPool()->clear();
        EXPECT_EQ(Ref::getLiveObjectCount(), _liveAtStart) << "Ref objects leaked by this test";
        FileTestFixture::TearDown();
    }

    // A missing key or a value of another type gives the marker text, so the comparison fails with
    // a readable message instead of a null dereference.
    static std::string textAt(__Dictionary* dictionary, const std::string& key) {
        auto* string = dynamic_cast<__String*>(dictionary->objectForKey(key));
        return string ? string->getString() : "<not a __String>";
    }

private:
    long _liveAtStart = 0;
};

TEST_F(DictionaryFromFile, LoadsAPropertyListAsStringsArraysAndDictionaries) {
    writeFile(_res + "strings.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>title</key><string>Furnace</string>
  <key>level</key><integer>12</integer>
  <key>rate</key><real>2.5</real>
  <key>shown</key><true/>
  <key>tabs</key><array><string>bag</string><integer>3</integer><dict><key>k</key><false/></dict></array>
  <key>shop</key><dict><key>price</key><integer>-40</integer></dict>
</dict></plist>)");

    __Dictionary* dictionary = __Dictionary::createWithContentsOfFile("strings.plist");
    ASSERT_NE(dictionary, nullptr);
    EXPECT_EQ(dictionary->count(), 6);
    EXPECT_EQ(textAt(dictionary, "title"), "Furnace");
    EXPECT_EQ(textAt(dictionary, "level"), "12");
    // Reals are stored as text with sixteen decimals, not as written in the file.
    EXPECT_EQ(textAt(dictionary, "rate"), "2.5000000000000000");
    EXPECT_EQ(textAt(dictionary, "shown"), "true");

    auto* tabs = dynamic_cast<__Array*>(dictionary->objectForKey("tabs"));
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(dynamic_cast<__String*>(tabs->getObjectAtIndex(1))->getString(), "3");
    auto* inner = dynamic_cast<__Dictionary*>(tabs->getObjectAtIndex(2));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(textAt(inner, "k"), "false");

    auto* shop = dynamic_cast<__Dictionary*>(dictionary->objectForKey("shop"));
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(textAt(shop, "price"), "-40");
    EXPECT_EQ(dictionary->getReferenceCount(), 1u) << "held only by the pool";
}

TEST_F(DictionaryFromFile, GivesAnEmptyDictionaryForAFileThatCannotBeRead) {
    __Dictionary* missing = __Dictionary::createWithContentsOfFile("missing.plist");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->count(), 0);

    __Dictionary* owned = __Dictionary::newWithContentsOfFile("missing.plist");
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(owned->getReferenceCount(), 1u);
    // The new... variant hands its one reference to the caller, not to the pool; without this
    // release TearDown would report a leak.
    owned->release();
}

} // namespace
} // namespace tessel::test
