// The creation idiom: an object whose init works is handed to the current pool; one whose init fails is
// deleted, whichever of the two helpers made it.
#include "base/Create.h"

#include <gtest/gtest.h>

#include <string>

#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "base/Ref.h"

namespace tessel {
namespace {

class Widgetish : public Ref {
public:
    bool init(int size, const std::string& name) {
        _size = size;
        _name = name;
        return size > 0;
    }
    int size() const { return _size; }
    const std::string& name() const { return _name; }

private:
    int _size = 0;
    std::string _name;
};

// Its constructor is out of reach: only its own create function makes it.
class Guarded : public Ref {
public:
    static Guarded* create(bool works) {
        return autoreleasedOrNull(new (std::nothrow) Guarded(),
                                  [&](Guarded& made) { return made.init(works); });
    }

private:
    Guarded() = default;
    bool init(bool works) { return works; }
};

TEST(Create, AnInitThatWorksGivesAnAutoreleasedObjectAndOneThatFailsGivesNullAndNoObject) {
    AutoreleasePool* pool = PoolManager::getInstance()->getCurrentPool();
    pool->clear();
    const long liveBefore = Ref::getLiveObjectCount();
    struct Row {
        const char* name;
        int size;
        bool made;
    };
    const Row rows[] = {
        {"init works", 3, true}, {"init fails", 0, false}, {"init fails on a negative", -1, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Widgetish* object = createAutoreleased<Widgetish>(row.size, std::string("w"));
        EXPECT_EQ(object != nullptr, row.made);
        if (object) {
            EXPECT_EQ(object->size(), row.size);
            EXPECT_EQ(object->name(), "w");
            EXPECT_EQ(object->getReferenceCount(), 1u);
            EXPECT_TRUE(pool->contains(object));
        }
        EXPECT_EQ(Ref::getLiveObjectCount(), liveBefore + (row.made ? 1 : 0));
        pool->clear();
        EXPECT_EQ(Ref::getLiveObjectCount(), liveBefore);
    }

    Guarded* guarded = Guarded::create(true);
    ASSERT_NE(guarded, nullptr);
    EXPECT_TRUE(pool->contains(guarded));
    EXPECT_EQ(Guarded::create(false), nullptr);
    EXPECT_EQ(Ref::getLiveObjectCount(), liveBefore + 1);
    pool->clear();
    EXPECT_EQ(Ref::getLiveObjectCount(), liveBefore);
}

} // namespace
} // namespace tessel
