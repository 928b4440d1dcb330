// The names of numbered asset files: "data/l%d.png" with 3 gives "data/l3.png".
#pragma once

#include <cstdio>
#include <string>

template <class... Numbers> std::string NumberedName(const char* pattern, Numbers... numbers) {
    char name[64];
    std::snprintf(name, sizeof name, pattern, numbers...);
    return name;
}
