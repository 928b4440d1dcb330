// The restart record: a record that decodes must encode back to the same bytes.
#include "core/settings_file.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto record = DecodeRestartRecord({data, size});
    if (record) {
        auto again = EncodeRestartRecord(*record);
        if (again.size() != size || std::memcmp(again.data(), data, size) != 0) std::abort();
    }
    return 0;
}
