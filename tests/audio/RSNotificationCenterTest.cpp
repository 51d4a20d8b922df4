/*
 * Checks that a post calls the observers of one name in the order they were added, and that
 * removal works for one name or for every name at once.
 */
#include "audio/RSNotificationCenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Resonar {
namespace {

TEST(NotificationCenter, CallsTheObserversOfTheNameInOrderAndForgetsRemovedOnes) {
    RSNotificationCenter center;
    std::vector<std::string> calls;
    int first = 0;
    int second = 0;
    center.addObserver(&first, "a", [&] { calls.push_back("first a"); });
    center.addObserver(&second, "a", [&] {
        calls.push_back("second a");
        // Changes made during a post apply to the next one.
        center.removeObserver(&first);
    });
    center.addObserver(&first, "b", [&] { calls.push_back("first b"); });
    center.postNotification("a");
    // The post before this one removed the first observer without giving a name, so its "b" entry
    // went too and this post calls nobody.
    center.postNotification("b");
    center.postNotification("a");
    EXPECT_EQ(calls, (std::vector<std::string>{"first a", "second a", "second a"}));
    EXPECT_EQ(center.observerCount("a"), 1);
    center.removeObserver(&second, "a");
    EXPECT_EQ(center.observerCount("a"), 0);
}

} // namespace
} // namespace Resonar
