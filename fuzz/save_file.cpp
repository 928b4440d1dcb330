// One file of the saved game (SAVE_FILE, its index) beside the smallest whole set of the
// others: the checks LoadGame makes before it touches the world.
#include "save_input.h"
#include "world/savegame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const SaveFileSet smallest = SmallestSaveFiles();
    SaveFileSet files = smallest;
    files[SAVE_FILE] = std::vector<uint8_t>(data, data + size);
    SavedGameReadable(files);
    return 0;
}
