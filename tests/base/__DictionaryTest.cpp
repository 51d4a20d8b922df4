/*
 * Exercises the reference-counted dictionary through its public calls, with plain counted objects,
 * strings and arrays as values. The checks follow ownership closely: each insertion, replacement,
 * removal, clone and conversion is judged by the reference counts it leaves as well as by what a
 * lookup returns. Objects obtained from create() are left to the autorelease pool, while those
 * made with new, or by newWithValueMap, carry a reference that the test must give up itself. The
 * first insertion fixes whether keys are strings or integers, so no test mixes the two kinds when
 * inserting into one dictionary.
 */
#include "base/__Dictionary.h"

#include <gtest/gtest.h>

#include "base/DataVisitor.h"
#include "base/TextJoin.h"
#include "base/__Array.h"
#include "base/__String.h"
#include "support/TesselTest.h"

namespace tessel {
namespace {

// A bare counted object with no clone support, so it shows both plain retain counts and what
// clone() does with a value it cannot copy.
class StoredRef : public Ref {};

using LegacyDictionary = test::TesselTest;

TEST_F(LegacyDictionary, RetainsWhatItHoldsAndReleasesAReplacedObjectOnce) {
    __Dictionary* dictionary = __Dictionary::create();
    EXPECT_EQ(dictionary->objectForKey("any"), nullptr) << "never had an insertion";

    // Each object starts at 1, the test's own reference, so a count of 2 below means that the
    // dictionary holds one more.
    auto* first = new StoredRef();
    auto* second = new StoredRef();
    dictionary->setObject(first, "hero");
    dictionary->setObject(first, "hero");
    EXPECT_EQ(first->getReferenceCount(), 2u) << "setting the same object again changes nothing";

    // Replacement retains the new object and releases the old one: first goes from 2 to 1 and
    // second from 1 to 2, while the entry count stays at 1.
    dictionary->setObject(second, "hero");
    EXPECT_EQ(first->getReferenceCount(), 1u);
    EXPECT_EQ(second->getReferenceCount(), 2u);
    EXPECT_EQ(dictionary->objectForKey("hero"), second);
    EXPECT_EQ(dictionary->count(), 1);

    dictionary->removeObjectForKey("hero");
    EXPECT_EQ(second->getReferenceCount(), 1u);
    EXPECT_EQ(dictionary->objectForKey("hero"), nullptr);
    // Removal has already dropped the dictionary's reference, so these calls give up the last one
    // on each object.
    first->release();
    second->release();
}

TEST_F(LegacyDictionary, KeepsLongKeysWhole) {
    // Two keys that share their last 256 characters must stay two entries.
    const std::string tail(300, 'k');
    __Dictionary* dictionary = __Dictionary::create();
    dictionary->setObject(__String::create("a"), tessel::joinText("a", tail));
    dictionary->setObject(__String::create("b"), tessel::joinText("b", tail));
    EXPECT_EQ(dictionary->count(), 2);
    EXPECT_EQ(static_cast<__String*>(dictionary->objectForKey(tessel::joinText("a", tail)))->getString(),
              "a");
    EXPECT_EQ(static_cast<__String*>(dictionary->objectForKey(tessel::joinText("b", tail)))->getString(),
              "b");
    // The shared tail is 300 characters and the stored keys are 301, so a lookup that matched on
    // the ending alone would wrongly find an entry here.
    EXPECT_EQ(dictionary->objectForKey(tail), nullptr);
    // An empty string is a key like the others, not a sign of a missing key.
    dictionary->setObject(__String::create("empty"), "");
    EXPECT_EQ(static_cast<__String*>(dictionary->objectForKey(""))->getString(), "empty");
}

TEST_F(LegacyDictionary, KeysByIntegerOnceTheFirstKeyIsAnInteger) {
    __Dictionary* dictionary = __Dictionary::create();
    dictionary->setObject(__String::create("seven"), intptr_t{7});
    dictionary->setObject(__String::create("minus"), intptr_t{-1});
    EXPECT_EQ(static_cast<__String*>(dictionary->objectForKey(intptr_t{7}))->getString(), "seven");
    EXPECT_EQ(dictionary->objectForKey(intptr_t{8}), nullptr);
    // A text key finds nothing in an integer dictionary, even when its digits spell a stored
    // number.
    EXPECT_EQ(dictionary->objectForKey("7"), nullptr);
    dictionary->removeAllObjects();
    EXPECT_EQ(dictionary->count(), 0);
    dictionary->setObject(__String::create("again"), intptr_t{7});
    EXPECT_EQ(dictionary->count(), 1) << "the key kind survives emptying";
}

TEST_F(LegacyDictionary, ClonesClonableObjectsInInsertionOrderAndSkipsTheRest) {
    __Dictionary* dictionary = __Dictionary::create();
    __Array* inner = __Array::create();
    inner->addObject(__String::create("x"));
    inner->addObject(new StoredRef());
    // Adding the object raised its count to 2. Releasing the creation reference leaves the array
    // as its sole owner.
    inner->getObjectAtIndex(1)->release();
    inner->addObject(__String::create("y"));
    dictionary->setObject(__String::create("1"), "one");
    dictionary->setObject(new StoredRef(), "plain");
    dictionary->objectForKey("plain")->release();
    dictionary->setObject(inner, "list");

    __Dictionary* copy = dictionary->clone();
    ASSERT_NE(copy, dictionary);
    // Of "one", "plain" and "list", the plain object cannot be cloned, so its entry is left out
    // rather than shared or stored as null.
    EXPECT_EQ(copy->count(), 2);
    EXPECT_EQ(copy->objectForKey("plain"), nullptr);
    auto* copiedString = static_cast<__String*>(copy->objectForKey("one"));
    EXPECT_NE(copiedString, dictionary->objectForKey("one"));
    EXPECT_EQ(copiedString->getString(), "1");
    EXPECT_EQ(copiedString->getReferenceCount(), 2u) << "the dictionary plus the pool";

    auto* copiedList = static_cast<__Array*>(copy->objectForKey("list"));
    ASSERT_NE(copiedList, inner);
    // The clone goes deep and the same skipping applies inside the list: x, object, y becomes x,
    // y, so "y" moves from index 2 to index 1.
    ASSERT_EQ(copiedList->count(), 2);
    EXPECT_EQ(static_cast<__String*>(copiedList->getObjectAtIndex(1))->getString(), "y");
}

TEST_F(LegacyDictionary, ConvertsAValueMapAsAPropertyListIsLoaded) {
    ValueMap nested{{"deep", Value(false)}};
    ValueMap map{{"int", Value(12)},
                 {"real", Value(0.5)},
                 {"flag", Value(true)},
                 {"none", Value()},
                 {"list", Value(ValueVector{Value("a"), Value(ValueVector{Value(1)})})},
                 {"map", Value(nested)}};
    // The result is not autoreleased: the caller holds the single reference and must release it,
    // as the last line of this test does.
    __Dictionary* dictionary = __Dictionary::newWithValueMap(map);
    EXPECT_EQ(dictionary->getReferenceCount(), 1u);
    EXPECT_EQ(dictionary->count(), 6);

    struct Row {
        const char* key;
        const char* text;
    };
    // Scalars all become strings: a real is written with fixed, zero-padded decimals, a boolean as
    // a word, and a null value as an empty string that still keeps its entry.
    const Row rows[] = {{"int", "12"}, {"real", "0.5000000000000000"}, {"flag", "true"}, {"none", ""}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        // The checked cast proves which class the conversion chose, which a static cast would take
        // for granted.
        auto* text = dynamic_cast<__String*>(dictionary->objectForKey(row.key));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->getString(), row.text);
        EXPECT_EQ(text->getReferenceCount(), 1u) << "owned by the dictionary alone";
    }
    auto* list = dynamic_cast<__Array*>(dictionary->objectForKey("list"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    EXPECT_NE(dynamic_cast<__Array*>(list->getObjectAtIndex(1)), nullptr);
    auto* inner = dynamic_cast<__Dictionary*>(dictionary->objectForKey("map"));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(static_cast<__String*>(inner->objectForKey("deep"))->getString(), "false");
    dictionary->release();
}

TEST_F(LegacyDictionary, SendsEachKindToItsVisitorOperation) {
    // Each override adds its own letter, so the final text shows both which overload was reached
    // and in what order. A string, an array and a dictionary give "sad".
    struct Recorder : DataVisitor {
        std::string seen;
        void visit(const __String*) override { seen += "s"; }
        void visit(const __Array*) override { seen += "a"; }
        void visit(const __Dictionary*) override { seen += "d"; }
    } recorder;
    __String::create("x")->acceptVisitor(recorder);
    __Array::create()->acceptVisitor(recorder);
    __Dictionary::create()->acceptVisitor(recorder);
    EXPECT_EQ(recorder.seen, "sad");
}

} // namespace
} // namespace tessel
