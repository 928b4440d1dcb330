// The controls file: a record that decodes encodes back to the same bytes. Bytes past one
// record are rebinding steps (action, slot, key) played on what was read, or on the
// defaults; after each the bindings must still be a record the reader takes back.
#include "core/controls.h"

#include <cstdlib>
#include <cstring>

namespace {

void MustRoundTrip(const TControls& c) {
    const auto bytes = EncodeControls(c);
    const auto again = DecodeControls(bytes);
    if (bytes.size() != kControlsSize || !again || !(*again == c)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t head = size < kControlsSize ? size : kControlsSize;
    auto read = DecodeControls({data, head});
    if (read) {
        // A record of this version encodes back to its own bytes; an older, shorter one is
        // read into this version's, which must round-trip.
        if (head == kControlsSize &&
            std::memcmp(EncodeControls(*read).data(), data, kControlsSize) != 0)
            std::abort();
        MustRoundTrip(*read);
    }
    TControls c = read ? *read : DefaultControls();
    for (size_t at = head; at + 3 <= size; at += 3) {
        const TControls before = c;
        const auto action = ControlAction(data[at] % (caCount + 1));
        const int slot = data[at + 1] % (kKeysPerAction + 1);
        if (!BindKey(c, action, slot, data[at + 2]) && !(c == before)) std::abort();
        MustRoundTrip(c);
    }
    return 0;
}
