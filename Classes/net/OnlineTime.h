// The server clock's reading: the Date header of a page's reply (or the device clock when no page is
// set), turned into the online-time string "year-dayOfYear-hour-minute-second" in local time. The fetch
// blocks for up to kOnlineTimeTimeoutSeconds: never on the main thread.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

/// The bound on one fetch of the server clock: connecting, and the whole reply.
inline constexpr int kOnlineTimeTimeoutSeconds = 2;

/// The instant of an HTTP Date header ("Sun, 06 Nov 2016 08:49:37 GMT"): its first 5 and last 4
/// characters dropped, the rest read as "dd MMM yyyy HH:mm:ss" in GMT with English month names.
/// Nothing for a header of another form. Any thread.
std::optional<std::time_t> parseHttpDate(const std::string& header);

/// The instant as "yyyy-MM-dd-HH-mm-ss" in the device's time zone.
std::string formatLocalDateTime(std::time_t instant);

/// The server's date and time as "yyyy-MM-dd-HH-mm-ss" in local time, from the Date header of a GET
/// of the clock page; empty on any failure (no page reply in time, no or an unusable Date header, an
/// address refused). With no clock page set, the device clock. Logs the reply's status and Date only.
/// Blocks: worker threads only.
std::string getOnlineTime();

/// getOnlineTime as the online-time string "%d-%d-%d-%d-%d" (year, day of year, hour, minute, second),
/// or "error" when there is no time. Blocks: worker threads only.
std::string getOnlineTimeString();
