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

// The maker's home page (main menu's Web item).
inline constexpr const char* kHomePageUrl = KORVANTA_HOME_PAGE_URL;
// The score service's scheme and host, without a trailing slash; its pages and requests
// are under /cgi/version.pl.
inline constexpr const char* kScoreServiceUrl = KORVANTA_SCORE_SERVICE_URL;
