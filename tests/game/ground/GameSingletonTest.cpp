// The game's singleton helper: one instance on first use, and one reset that drops every instance, the
// last made first, so that the next use starts fresh.
#include "ground/GameSingleton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Filled by the destructors, so a test can still read the order once the objects are gone.
std::vector<std::string> s_destroyed;

class FirstMgr : public GameSingleton<FirstMgr> {
public:
    int value = 0;
    ~FirstMgr() { s_destroyed.push_back("first"); }

private:
    // The base makes the instance and needs this to reach the private constructor; SecondMgr's
    // implicit one is public.
    friend class GameSingleton<FirstMgr>;
    FirstMgr() = default;
};

class SecondMgr : public GameSingleton<SecondMgr> {
public:
    int value = 0;
    ~SecondMgr() { s_destroyed.push_back("second"); }
};

class GameSingletonTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Reset comes before the clear, since any instance dropped here adds its name to the list.
        GameSingletons::resetAll();
        s_destroyed.clear();
    }
    void TearDown() override { GameSingletons::resetAll(); }
};

TEST_F(GameSingletonTest, OneInstanceUntilTheResetDropsEveryOneLastMadeFirst) {
    EXPECT_FALSE(FirstMgr::hasInstance());
    // SecondMgr is made first, so last made first must give "first", then "second".
    SecondMgr::getInstance()->value = 2;
    FirstMgr::getInstance()->value = 1;
    EXPECT_EQ(FirstMgr::getInstance(), FirstMgr::getInstance());
    EXPECT_EQ(GameSingletons::liveCount(), 2);
    GameSingletons::resetAll();
    EXPECT_EQ(s_destroyed, (std::vector<std::string>{"first", "second"}));
    EXPECT_FALSE(FirstMgr::hasInstance());
    EXPECT_FALSE(SecondMgr::hasInstance());
    EXPECT_EQ(GameSingletons::liveCount(), 0);
    // The old instance held 1, so 0 shows a new object.
    EXPECT_EQ(FirstMgr::getInstance()->value, 0) << "a fresh instance after the reset";
}

TEST_F(GameSingletonTest, AnInstanceDestroyedOnItsOwnIsNotDestroyedAgainByTheReset) {
    FirstMgr::getInstance();
    SecondMgr::getInstance();
    FirstMgr::destroyInstance();
    // With no instance left, the repeated call must not log a second "first".
    FirstMgr::destroyInstance();
    EXPECT_EQ(s_destroyed, (std::vector<std::string>{"first"}));
    EXPECT_EQ(GameSingletons::liveCount(), 1);
    GameSingletons::resetAll();
    // The reset adds only "second", as FirstMgr is already gone.
    EXPECT_EQ(s_destroyed, (std::vector<std::string>{"first", "second"}));
}

} // namespace
