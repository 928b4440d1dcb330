// The saved game's journal: what decodes must name every file a saved game needs.
#include "world/save_store.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (auto present = DecodeSaveJournal({data, size})) {
        if (EncodeSaveJournal(*present) != std::vector<uint8_t>(data, data + size)) std::abort();
    }
    return 0;
}
