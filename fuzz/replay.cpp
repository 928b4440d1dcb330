// Input recordings: a recording that parses prints back to text that parses to the same
// events.
#include "core/input_recording.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto parsed = ParseRecording({reinterpret_cast<const char*>(data), size});
    if (!parsed.error.empty()) return 0;
    auto again = ParseRecording(FormatRecording(parsed.events));
    if (!again.error.empty() || again.events != parsed.events) std::abort();
    return 0;
}
