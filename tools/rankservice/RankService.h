// The service's routes: "/gamerank/updaterole" and "/gamerank/settle" on the ranking server,
// "/gamecode/checkCode" on the gift-code server, "/clock" (no content) on both, each reply with a Date
// header of the service's clock. An account is the player's only credential: the service answers only
// accounts it gave, and keeps what they report within what the game can reach.
#pragma once

#include <cstddef>

#include "GiftCodeDatabase.h"
#include "HttpServer.h"
#include "RankDatabase.h"
#include "RateLimiter.h"
#include "RunBounds.h"
#include "ServiceClock.h"

/// The largest request body taken; a larger one is answered 413.
inline constexpr size_t kMaxRequestBytes = 16 * 1024;
/// The longest nickname kept, in bytes.
inline constexpr size_t kMaxNickBytes = 64;
/// Places listed per ranking.
inline constexpr int kTopPlaces = 30;

/// What a player's game sends at most: an update on each return to the menu or the endless screen and
/// each change of name; a code typed now and then. An address may hold several players.
inline constexpr RateLimiter::Rule kUpdatesPerAccount{20, 3.0};
inline constexpr RateLimiter::Rule kUpdatesPerAddress{60, 1.0};
inline constexpr RateLimiter::Rule kCodeChecksPerAccount{5, 20.0};
inline constexpr RateLimiter::Rule kCodeChecksPerAddress{20, 5.0};

/// The server settings of both ports.
HttpServerSettings serviceServerSettings();

/// Adds the ranking routes to the server.
void addRankRoutes(HttpServer& server, RankDatabase& database, const ServiceClock& clock,
                   const RunBounds& bounds);
/// Adds the gift-code route to the server.
void addGiftRoutes(HttpServer& server, GiftCodeDatabase& database, const ServiceClock& clock);
