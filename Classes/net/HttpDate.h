// The HTTP Date header read as an instant, and an instant written as the clock's local date text.
#pragma once

#include <ctime>
#include <optional>
#include <string>

/// The instant of an HTTP Date header ("Sun, 06 Nov 2016 08:49:37 GMT"): its first 5 and last 4
/// characters dropped, the rest read as "dd MMM yyyy HH:mm:ss" in GMT with English month names.
/// Nothing for a header of another form. Any thread.
std::optional<std::time_t> parseHttpDate(const std::string& header);

/// The instant as "yyyy-MM-dd-HH-mm-ss" in the device's time zone.
std::string formatLocalDateTime(std::time_t instant);
