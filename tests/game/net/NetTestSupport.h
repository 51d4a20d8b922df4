// The online tests' ground: frames run as the main loop runs them, a clock set by the test, and the
// settings the client and the clock read, restored afterwards.
#pragma once

#include <functional>
#include <string>

#include "data/GameDataFixture.h"
#include "net/NetSettings.h"

namespace net_test {

/// An account as the service gives them (32 hex digits), for the tests that set or look for one.
inline constexpr const char* kTestAccount = "0123456789abcdef0123456789abcdef";

/// Runs scheduler frames of 1/60 s until `done` answers true or the wall-clock bound passes; whether
/// it did.
bool runFramesUntil(const std::function<bool()>& done, double maxSeconds = 8.0);

/// A fetch's result as the clock's source gives it.
std::string onlineTime(int year, int dayOfYear, int hour, int minute, int second);

/// Makes the clock (fetching from the given source) and waits for its fetch; whether it became valid.
bool setClock(const std::string& onlineTimeText);

} // namespace net_test

/// Game data with the clock and the online settings reset around each test: no address is set, and
/// the clock's source answers "error" until a test installs its own.
class NetTest : public GameDataTest {
protected:
    void SetUp() override;
    void TearDown() override;
};
