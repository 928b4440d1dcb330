// The window's size the player left it at: a record that decodes encodes back to the same
// bytes, and its sides are ones a window can take.
#include "core/settings_file.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto decoded = DecodeWindowSize({data, size});
    if (!decoded) return 0;
    if (decoded->width < 100 || decoded->width > 16384 || decoded->height < 100 ||
        decoded->height > 16384)
        std::abort();
    const auto again = EncodeWindowSize(*decoded);
    if (again.size() != size || std::memcmp(again.data(), data, size) != 0) std::abort();
    return 0;
}
