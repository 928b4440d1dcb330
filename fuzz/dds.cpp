// DDS pictures: an image that parses has exactly its width times its height of pixels.
#include "engine/readers.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto image = engine::parseDds({data, size});
    if (!image.value) return 0;
    const auto& i = *image.value;
    if (i.width <= 0 || i.height <= 0 || i.argb.size() != size_t(i.width) * size_t(i.height))
        std::abort();
    return 0;
}
