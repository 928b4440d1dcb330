// The high-score file: a table that decodes encodes back to the file's first 160 bytes, and
// every name it shows is exactly as long as its length byte says.
#include "scores/records_file.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto table = DecodeHighScores({data, size});
    if (!table) return 0;
    auto again = EncodeHighScores(*table);
    if (std::memcmp(again.data(), data, again.size()) != 0) std::abort();
    for (const THighScoreEntry& e : *table)
        if (e.NameText().size() != e.NameLength) std::abort();
    return 0;
}
