// Addresses the game opens or calls: settings of the build. The home page's default names
// no real host; the score service's is the korvanta-scores server's own default address.
// A release build passes its own with -DKORVANTA_HOME_PAGE_URL=... and
// -DKORVANTA_SCORE_SERVICE_URL=... (a cache variable of the CMake build).
#pragma once

#ifndef KORVANTA_HOME_PAGE_URL
#define KORVANTA_HOME_PAGE_URL "https://korvanta.invalid/"
#endif
#ifndef KORVANTA_SCORE_SERVICE_URL
#define KORVANTA_SCORE_SERVICE_URL "http://127.0.0.1:8642"
#endif

// The maker's home page: what a restart record of an earlier copy asks for with its
// OpenHomePage byte. The main menu's Web item and the table's View both open the world
// page of the score service the game sends to (scores::WorldPageUrl of Screens' service).
inline constexpr const char* kHomePageUrl = KORVANTA_HOME_PAGE_URL;
// The score service's scheme and host, without a trailing slash; its pages and requests
// are under /cgi/version.pl. A run may name another (--score-service).
inline constexpr const char* kScoreServiceUrl = KORVANTA_SCORE_SERVICE_URL;
