// Addresses the game opens or calls: settings of the build. The defaults name no real
// host; a release build passes its own with -DKORVANTA_HOME_PAGE_URL=... and
// -DKORVANTA_SCORE_SERVICE_URL=...
#pragma once

#ifndef KORVANTA_HOME_PAGE_URL
#define KORVANTA_HOME_PAGE_URL "https://korvanta.invalid/"
#endif
#ifndef KORVANTA_SCORE_SERVICE_URL
#define KORVANTA_SCORE_SERVICE_URL "http://scores.korvanta.invalid"
#endif

// The maker's home page (main menu's Web item).
inline constexpr const char* kHomePageUrl = KORVANTA_HOME_PAGE_URL;
// The score service's scheme and host, without a trailing slash; its pages and requests
// are under /cgi/version.pl.
inline constexpr const char* kScoreServiceUrl = KORVANTA_SCORE_SERVICE_URL;
