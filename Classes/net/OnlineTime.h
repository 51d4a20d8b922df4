// The server clock's reading: the Date header of a page's reply (or the device clock when no page is
// set), turned into the online-time string "year-dayOfYear-hour-minute-second" in local time. The fetch
// blocks for up to kOnlineTimeTimeoutSeconds: never on the main thread.
#pragma once

#include <string>

/// The bound on one fetch of the server clock: connecting, and the whole reply.
inline constexpr int kOnlineTimeTimeoutSeconds = 2;

/// The server's date and time as "yyyy-MM-dd-HH-mm-ss" in local time, from the Date header of a GET
/// of the clock page (its first reply's head only: no redirect is followed, no body read); empty on any
/// failure (no page reply in time, no or an unusable Date header, an
/// address refused). With no clock page set, the device clock. Logs the reply's status and Date only.
/// Blocks while it asks the page: worker threads only then.
std::string getOnlineTime();

/// getOnlineTime as the online-time string "%d-%d-%d-%d-%d" (year, day of year, hour, minute, second),
/// or "error" when there is no time. Blocks while it asks a clock page: worker threads only then.
std::string getOnlineTimeString();

/// Whether getOnlineTime asks a clock page. Without one it reads the device clock, which answers at once
/// and may be read on any thread.
bool onlineTimeAsksAPage();
