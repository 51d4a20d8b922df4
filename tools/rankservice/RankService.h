// The HTTP side of the service: "/gamerank/updaterole" and "/gamerank/settle" on the ranking server,
// "/gamecode/checkCode" on the gift-code server, "/clock" (no content) on both, each reply with a Date
// header of the service's clock.
#pragma once

#include <httplib.h>

#include "RankDatabase.h"
#include "ServiceClock.h"

/// The largest request body taken; a larger one is answered 413.
inline constexpr size_t kMaxRequestBytes = 16 * 1024;
/// The longest nickname kept, in bytes.
inline constexpr size_t kMaxNickBytes = 64;
/// Places listed per ranking.
inline constexpr int kTopPlaces = 30;

/// Adds the ranking routes to the server.
void addRankRoutes(httplib::Server& server, RankDatabase& database, const ServiceClock& clock);
/// Adds the gift-code route to the server.
void addGiftRoutes(httplib::Server& server, RankDatabase& database, const ServiceClock& clock);
