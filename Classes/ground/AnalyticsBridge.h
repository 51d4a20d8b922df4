// The game's usage reports. No analytics service is reached from this build: each report appends one
// line to "analytics.log" in the writable folder, and nothing leaves the machine. Fields are separated
// by tabs; control characters in a text become blanks, so that a report is always one line. Main thread.
#pragma once

#include <string>

namespace AnalyticsBridge {

inline constexpr const char* kLogFile = "analytics.log";

/// "event <id> <label>"
void event(const std::string& eventId, const std::string& label);
/// "buy <item> <amount> <price>": a purchase made with game currency.
void buy(const std::string& item, int amount, double price);
/// "use <item> <amount> <price>": a game item used.
void use(const std::string& item, int amount, double price);
/// "page_begin <name>" and "page_end <name>": the marks of a page view.
void beginPage(const std::string& name);
void endPage(const std::string& name);

} // namespace AnalyticsBridge
