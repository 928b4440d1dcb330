// The playing-time readers of WAV and Ogg Vorbis sounds.
#include "engine/readers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::wavDurationMs({data, size});
    engine::oggDurationMs({data, size});
    return 0;
}
